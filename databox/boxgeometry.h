#pragma once
// Where the header and the value controls of a box stand, and how large the box is,
// for each kind and header position. Everything in twips; half twips are kept.

namespace boxgeometry {

inline constexpr double Gap = 100;   // between header and value, and between list and edit line
inline constexpr double Frame = 60;  // how much the picture frame exceeds the picture
inline constexpr double StartLineHeight = 285;  // the edit line of a box never laid out as a phrase

struct Rect {
    double left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The box as it stands: the layout starts from it, so what a step does not set stays.
struct Layout {
    Rect Hed, Fras, Tex, Lis, Border, Pic;
    double width = 0, height = 0;
    // Which controls show; the header always does.
    bool showFras = false, showTex = false, showLis = false, showBorder = false;
};

struct Input {
    int kind = 0;
    int headPose = 1;
    double length = 0, tall = 0;
    double headWidth = 0, headHeight = 0;  // the header label as it sized itself
    double pictureWidth = 0, pictureHeight = 0;  // the picture's natural size, 0 when none
    // The height the list took when given `tall`; negative means it took exactly that.
    double listHeight = -1;
};

// A picture box whose value names no readable picture shows an empty frame in place of the
// picture, with a short text saying which file it looks for; the frame is sized as a picture
// would be: the text and a margin round it, and never less than an inch wide and three
// quarters of an inch high. A fixed-size picture box keeps its own size.
inline constexpr double EmptyMargin = 120;
inline constexpr double EmptyMinWidth = 1440;
inline constexpr double EmptyMinHeight = 1080;
// A longer file name is cut in the middle to this width.
inline constexpr double EmptyTextWidth = 2880;
struct Size {
    double width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};
Size emptyFrame(double textWidth, double textHeight);

// The larger of two widths, each rounded to whole twips first.
double Larger(double a, double b);

// Lays out `before` for `in`; the header never stands outside the box. With Autosize
// false the box keeps its size. Kinds other than 0..4 return `before` unchanged; a header
// position outside 1..12 sizes the controls and sets visibility but moves nothing and
// keeps the box's size.
Layout layOut(const Layout& before, const Input& in, bool Autosize);

} // namespace boxgeometry
