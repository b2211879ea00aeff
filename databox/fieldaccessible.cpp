#include "databox/fieldaccessible.h"

#include "databox/databox.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

namespace {

class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit FieldAccessible(QLineEdit* line) : QAccessibleWidget(line, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QLineEdit* line() const { return static_cast<QLineEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = line()->isReadOnly();
        s.editable = !s.readOnly;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return line()->text();
        return QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value)
            return QAccessibleWidget::setText(t, text);
        if (!line()->isReadOnly())
            line()->setText(text);
    }

    // Text.
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset)
            return QString();
        return line()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(line()->text().size()); }
    int cursorPosition() const override { return line()->cursorPosition(); }
    void setCursorPosition(int position) override { line()->setCursorPosition(position); }
    int selectionCount() const override { return line()->hasSelectedText() ? 1 : 0; }
    void selection(int index, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (index != 0 || !line()->hasSelectedText())
            return;
        *startOffset = line()->selectionStart();
        *endOffset = *startOffset + int(line()->selectedText().size());
    }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int index) override
    {
        if (index == 0)
            line()->deselect();
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (index == 0)
            line()->setSelection(startOffset, endOffset - startOffset);
    }
    // The left edge of a character is where the line's own hit test changes to it.
    QRect characterRect(int offset) const override
    {
        const QString ch = text(offset, offset + 1);
        if (ch.isEmpty())
            return QRect();
        const QRect area = line()->contentsRect();
        int lo = area.left(), hi = area.right();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (line()->cursorPositionAt(QPoint(mid, area.center().y())) < offset + 1)
                lo = mid + 1;
            else
                hi = mid;
        }
        const QFontMetrics fm(line()->font());
        const int width = fm.horizontalAdvance(ch);
        const QRect r(lo - width / 2, area.center().y() - fm.height() / 2, width, fm.height());
        return QRect(line()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return line()->cursorPositionAt(line()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        line()->setCursorPosition(endIndex);
        line()->setCursorPosition(startIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

    // Editable text: refused while the line is read-only.
    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override
    {
        replaceText(offset, offset, text);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (!line()->isReadOnly())
            line()->setText(line()->text().replace(startOffset, endOffset - startOffset, text));
    }
};

QAccessibleInterface* fieldFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QLineEdit") && object
        && qobject_cast<DataBox*>(object->parent()))
        return new FieldAccessible(static_cast<QLineEdit*>(object));
    return nullptr;
}

} // namespace

void installFieldAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(fieldFactory);
        return true;
    }();
    (void)installed;
}
