#include "databox/boxgeometry.h"

#include "databox/boxkind.h"

#include <algorithm>
#include <cmath>

namespace boxgeometry {

namespace {

using namespace box;

// The value block: the control beside the header (for a list, the list with its edit line).
struct Block {
    double width = 0;       // Vw
    double height = 0;      // block height
    double mainHeight = 0;  // Vh, the header aligns against it beside the value
};

Block blockOf(const Layout& l, int kind)
{
    switch (kind) {
    case KindPhrase: return {l.Fras.width, l.Fras.height, l.Fras.height};
    case KindText: return {l.Tex.width, l.Tex.height, l.Tex.height};
    case KindPicture: return {l.Border.width, l.Border.height, l.Border.height};
    default: return {l.Lis.width, l.Lis.height + Gap + l.Fras.height, l.Lis.height};
    }
}

void placeBlock(Layout& l, int kind, double left, double top)
{
    switch (kind) {
    case KindPhrase: l.Fras.left = left; l.Fras.top = top; break;
    case KindText: l.Tex.left = left; l.Tex.top = top; break;
    case KindPicture: l.Border.left = left; l.Border.top = top; break;
    default:
        l.Lis.left = left;
        l.Lis.top = top;
        l.Fras.left = left;
        l.Fras.top = top + l.Lis.height + Gap;
        break;
    }
}

// Header left above or below the value: 0 whenever the header is at least as wide.
// The phrase centres exactly; the other kinds stand 100 twips left of the centre, but
// never left of the box, where the caption's first letters would be cut off.
double alignAcross(int kind, int alignment, double vw, double hw)
{
    if (hw >= vw || alignment == 0)
        return 0;
    if (alignment == 2)
        return vw - hw;
    return kind == KindPhrase ? (vw - hw) / 2 : std::max(0.0, (vw - hw) / 2 - Gap);
}

// Header top beside the value; a header higher than the value stands at the top.
double alignAlong(int kind, int alignment, double vh, double hh)
{
    if (kind == KindPhrase || alignment == 0 || hh >= vh)
        return 0;
    return alignment == 1 ? (vh - hh) / 2 : vh - hh;
}

void prepare(Layout& l, const Input& in)
{
    switch (in.kind) {
    case KindPhrase:
        l.Fras.height = in.headHeight;
        l.Fras.width = in.length;
        break;
    case KindText:
        l.Tex.height = in.tall;
        l.Tex.width = in.length;
        break;
    case KindPicture:
        l.Pic.left = 0;
        l.Pic.top = 0;
        if (in.tall == 0 || in.length == 0) {
            l.Pic.width = in.pictureWidth;
            l.Pic.height = in.pictureHeight;
        } else {
            l.Pic.width = in.length;
            l.Pic.height = in.tall;
        }
        l.Border.height = l.Pic.height + Frame;
        l.Border.width = l.Pic.width + Frame;
        break;
    case KindList:
        l.Lis.height = in.listHeight < 0 ? in.tall : in.listHeight;
        l.Lis.width = in.length;
        l.Fras.width = in.length;
        break;
    default: break;
    }
}

void showFor(Layout& l, int kind)
{
    l.showFras = kind == KindPhrase || kind == KindList;
    l.showTex = kind == KindText;
    l.showLis = kind == KindList;
    l.showBorder = kind == KindPicture;
}

} // namespace

Size emptyFrame(double textWidth, double textHeight)
{
    return {std::max(textWidth + 2 * EmptyMargin, EmptyMinWidth),
            std::max(textHeight + 2 * EmptyMargin, EmptyMinHeight)};
}

double Larger(double a, double b) { return std::max(std::nearbyint(a), std::nearbyint(b)); }

Layout layOut(const Layout& before, const Input& in, bool Autosize)
{
    if (in.kind < KindWord || in.kind > KindList)
        return before;

    Layout l = before;
    prepare(l, in);
    showFor(l, in.kind);
    l.Hed.width = in.headWidth;
    l.Hed.height = in.headHeight;
    if (in.headPose < 1 || in.headPose > 12)
        return l;

    const double hw = in.headWidth, hh = in.headHeight;
    if (in.kind == KindWord) {
        l.Hed.left = 0;
        l.Hed.top = 0;
        if (Autosize) {
            l.width = hw;
            l.height = hh;
        }
        return l;
    }

    // The box always holds its whole header, also beside a value lower than the header
    // (a picture box still without a picture is only its 60-twip frame).
    const Block b = blockOf(l, in.kind);
    const int side = (in.headPose - 1) / 3;      // 0 above, 1 left, 2 right, 3 below
    const int alignment = (in.headPose - 1) % 3;  // left/top, centre/middle, right/bottom
    double width = 0, height = 0;
    switch (side) {
    case 0:
        l.Hed.top = 0;
        l.Hed.left = alignAcross(in.kind, alignment, b.width, hw);
        placeBlock(l, in.kind, 0, hh);
        width = Larger(hw, b.width);
        height = hh + b.height;
        break;
    case 1:
        l.Hed.left = 0;
        l.Hed.top = alignAlong(in.kind, alignment, b.mainHeight, hh);
        placeBlock(l, in.kind, hw + Gap, 0);
        width = hw + Gap + b.width;
        height = std::max(b.height, hh);
        break;
    case 2:
        l.Hed.left = b.width + Gap;
        l.Hed.top = alignAlong(in.kind, alignment, b.mainHeight, hh);
        placeBlock(l, in.kind, 0, 0);
        width = b.width + Gap + hw;
        height = std::max(b.height, hh);
        break;
    default:
        l.Hed.top = b.height;
        l.Hed.left = alignAcross(in.kind, alignment, b.width, hw);
        placeBlock(l, in.kind, 0, 0);
        width = Larger(hw, b.width);
        height = b.height + hh;
        break;
    }
    if (Autosize) {
        l.width = width;
        l.height = height;
    }
    return l;
}

} // namespace boxgeometry
