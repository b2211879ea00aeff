#include "databox/lineitems.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

// A character's advance in the list's font, measured once; -1 marks one not yet measured.
qreal LineItemDelegate::advance(char16_t c) const
{
    if (c < near_.size()) {
        qreal& known = near_[c];
        if (known < 0)
            known = QFontMetricsF(font_).horizontalAdvance(QChar(c));
        return known;
    }
    auto it = far_.constFind(c);
    if (it == far_.constEnd())
        it = far_.insert(c, QFontMetricsF(font_).horizontalAdvance(QChar(c)));
    return *it;
}

// Qt's own size of one item gives the margins and the height of every item in this font.
void LineItemDelegate::measure(const QStyleOptionViewItem& option, const QModelIndex& index,
                               const QString& text) const
{
    if (measured_ && option.font == font_)
        return;
    font_ = option.font;
    near_.fill(-1);
    far_.clear();
    widths_.clear();
    const QSize exact = QStyledItemDelegate::sizeHint(option, index);
    margin_ = exact.width() - static_cast<int>(std::ceil(QFontMetricsF(font_).horizontalAdvance(text)));
    height_ = exact.height();
    measured_ = true;
}

QSize LineItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    measure(option, index, text);
    const auto row = static_cast<std::size_t>(index.row());
    if (row < widths_.size() && widths_[row].text.constData() == text.constData()
        && widths_[row].text.size() == text.size() && !text.isNull())
        return QSize(margin_ + widths_[row].width, height_);
    qreal width = 0;
    for (QChar c : text)
        width += advance(c.unicode());
    const int whole = static_cast<int>(std::ceil(width));
    if (row >= widths_.size())
        widths_.resize(row + 1);
    widths_[row] = {text, whole};
    return QSize(margin_ + whole, height_);
}

void LineItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    measure(option, index, opt.text);
    // The part of the item that the list shows: the item's own rectangle cut at the right
    // edge of the visible area. Characters past it are not drawn, a few to spare.
    int visibleRight = opt.rect.right();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(opt.widget))
        visibleRight = std::min(visibleRight, view->viewport()->width());
    const qreal room = visibleRight - opt.rect.left() + 4 * QFontMetricsF(font_).maxWidth();
    qreal width = margin_;
    qsizetype shown = 0;
    while (shown < opt.text.size() && width <= room)
        width += advance(opt.text.at(shown++).unicode());
    if (shown < opt.text.size())
        opt.text.truncate(shown);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}
