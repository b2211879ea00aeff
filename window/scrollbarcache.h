#pragma once
// Scroll bars drawn once per look and then copied. The style draws a scroll bar in gradients
// and rounded shapes, some 70 microseconds each, and a window of text and list boxes repaints
// a dozen of them at every entry shown, though most look as they looked before. A scroll
// bar's picture is kept per look (its size, range, position, state and palette) once it is
// known to cover every pixel of its rectangle: drawn on black and on white it came out the
// same, so copying it gives the very pixels that drawing it would. A look is tried so at its
// second showing (one shown once, as in a dialog, costs no more than before); a look that
// lets the background through is drawn by the style every time.

#include <QImage>
#include <QStyle>
#include <QStyleOptionSlider>
#include <array>
#include <unordered_map>

class ScrollBarCache {
public:
    // Draws the scroll bar `option` describes with `style`, from the kept picture where
    // there is one; false when the painter is one it cannot copy into exactly (scaled,
    // translucent, or another composition), and the caller draws it itself.
    bool draw(const QStyle* style, const QStyleOptionSlider* option, QPainter* painter, const QWidget* widget);

    // How many looks are kept, and how many of them draw from the kept picture.
    std::size_t looks() const { return looks_.size(); }
    std::size_t copied() const;

private:
    struct Look {
        bool tried = false;   // drawn on black and on white, at its second showing
        QImage picture;       // empty until then, and when the look lets the background through
    };
    // What the style draws a scroll bar from, as numbers.
    using Key = std::array<qint64, 20>;
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    static Key keyOf(const QStyle* style, const QStyleOptionSlider* option, qreal ratio);

    // Bounded: a window shows a few dozen looks; past this many they are all dropped.
    static constexpr std::size_t MostLooks = 512;
    std::unordered_map<Key, Look, KeyHash> looks_;
};
