#include "databox/lineitems.h"

#include <QFontMetricsF>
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

QSize LineItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!measured_ || option.font != font_) {
        font_ = option.font;
        near_.fill(-1);
        far_.clear();
        // Qt's own size of this one item gives the margins and the height of every item.
        const QSize exact = QStyledItemDelegate::sizeHint(option, index);
        margin_ = exact.width() - static_cast<int>(std::ceil(QFontMetricsF(font_).horizontalAdvance(text)));
        height_ = exact.height();
        measured_ = true;
    }
    qreal width = 0;
    for (QChar c : text)
        width += advance(c.unicode());
    return QSize(margin_ + static_cast<int>(std::ceil(width)), height_);
}
