#pragma once
// The item delegate of the program's lists (the entry list and the list boxes): items of one
// line each, sized without laying out their text. Qt's own delegate shapes every item's text
// to size it, and a list lays out all of its items whenever its current row is set right
// after a change of its texts; with 500 long titles that was most of a load. Here an item is
// as wide as the sum of its characters' advances (each character measured once per font),
// which is never narrower than the shaped text, so long items stay whole and reachable by
// the horizontal scroll bar.

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>
#include <array>
#include <vector>

class LineItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Draws only as much of a long item as reaches into the list's visible width: laying out
    // and eliding the whole of a long title at every repaint was most of showing an entry.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static bool drawnHere(const QStyleOptionViewItem& opt);
    qreal advance(char16_t c) const;
    void measure(const QStyleOptionViewItem& option, const QModelIndex& index, const QString& text) const;

    // What Qt's delegate adds around the text, and the height of an item, for `font_`.
    mutable QFont font_;
    mutable bool measured_ = false;
    mutable int margin_ = 0;
    mutable int height_ = 0;
    // Advances of the characters seen so far: Latin, Cyrillic and their neighbours directly,
    // the rest by lookup.
    mutable std::array<qreal, 0x500> near_{};
    mutable QHash<char16_t, qreal> far_;
    // The width of each row's text as last measured, with that text: a list lays out all of
    // its items after any text changes, and most texts are then the same strings as before.
    // The kept copy shares the item's own text, so the same data means the same text.
    struct Measured {
        QString text;
        int width = 0;
    };
    mutable std::vector<Measured> widths_;
};
