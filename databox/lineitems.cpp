#include "databox/lineitems.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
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

// Whether an item of this text on one line is drawn here as the style would draw it: text
// that lays out as one line of plain characters, in an item with no check box or icon.
bool LineItemDelegate::drawnHere(const QStyleOptionViewItem& opt)
{
    if (opt.features & (QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator
                        | QStyleOptionViewItem::HasDecoration))
        return false;
    if (opt.state & (QStyle::State_HasFocus | QStyle::State_Editing) || opt.text.isEmpty())
        return false;
    for (QChar c : opt.text)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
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
    if (!drawnHere(opt)) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    // The style measures and lays out the text three times over to draw it once (for its
    // text rectangle, for eliding it, and to draw it); an item of one plain line is laid out
    // here once, the same way, and drawn where the style would draw it. The style draws the
    // rest: the background, the selection. The item with the focus frame goes to the style
    // whole, as does any text that would not fit and be elided.
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(textMargin, 0, -textMargin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout layout(opt.text, opt.font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(textRect.width());
    line.setPosition(QPointF(0, 0));
    const bool oneLine = line.textLength() == opt.text.size() && !layout.createLine().isValid();
    layout.endLayout();
    if (!oneLine || line.naturalTextWidth() > textRect.width()) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QRect placed = QStyle::alignedRect(Qt::LeftToRight, opt.displayAlignment,
                                             layout.boundingRect().size().toSize(), textRect);
    painter->save();
    painter->setClipRect(opt.rect, Qt::IntersectClip);
    painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
    layout.draw(painter, QPointF(textRect.x(), placed.top()));
    painter->restore();
}
