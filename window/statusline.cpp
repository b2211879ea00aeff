#include "window/statusline.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTimer>

#include "window/view.h"

namespace {

// A field of the bar as a screen reader meets it: its fixed name (a state field's) or its
// text (the message) as the name, and its text through the text interface either way; Qt
// gives a label no text interface.
class FieldText : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit FieldText(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QLabel* label() const { return static_cast<QLabel*>(widget()); }
    QString all() const { return label()->text(); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && label()->accessibleName().isEmpty())
            return all();
        if (t == QAccessible::Value)
            return all();
        return QAccessibleWidget::text(t);
    }

    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString t = all();
        startOffset = std::clamp(startOffset, 0, int(t.size()));
        endOffset = endOffset < 0 ? int(t.size()) : std::clamp(endOffset, startOffset, int(t.size()));
        return t.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(all().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }
};

QAccessibleInterface* fieldFactory(const QString& className, QObject* object)
{
    auto* label = qobject_cast<QLabel*>(object);
    if (className == QLatin1String("QLabel") && label && qobject_cast<QStatusBar*>(label->parent()))
        return new FieldText(label);
    return nullptr;
}

// A field's text changed: the bus hears the new text, and for the message its new name.
void told(QLabel* field, const QString& before)
{
    if (field->accessibleName().isEmpty()) {
        QAccessibleEvent named(field, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    }
    QAccessibleTextUpdateEvent update(field, 0, before, field->text());
    QAccessible::updateAccessibility(&update);
}

} // namespace

StatusLine::StatusLine(View* view, QStatusBar* bar)
    : QObject(view), view_(view), bar_(bar)
{
    static const bool installed = [] {
        QAccessible::installFactory(fieldFactory);
        return true;
    }();
    (void)installed;
    bar_->setObjectName(QStringLiteral("StatusBar"));
    bar_->setSizeGripEnabled(false);
    bar_->setAccessibleName(QStringLiteral("Строка состояния"));

    // The message takes the bar's free room on the left; its name on the bus is the text.
    message_ = new QLabel(bar_);
    message_->setObjectName(QStringLiteral("StatusMessage"));
    message_->setAccessibleDescription(QStringLiteral("Сообщение"));
    message_->setContentsMargins(4, 0, 6, 0);
    message_->setTextFormat(Qt::PlainText);
    bar_->addWidget(message_, 1);
    gone_ = new QTimer(this);
    gone_->setSingleShot(true);
    connect(gone_, &QTimer::timeout, this, &StatusLine::clear);

    auto field = [this](const char* name, const QString& accessible) {
        auto* l = new QLabel(bar_);
        l->setObjectName(QString::fromLatin1(name));
        l->setAccessibleName(accessible);
        l->setTextFormat(Qt::PlainText);
        // Apart from each other and from the window's edge.
        l->setContentsMargins(4, 0, 6, 0);
        bar_->addPermanentWidget(l);
        return l;
    };
    form_ = field("StatusForm", QStringLiteral("Строка формы"));
    entries_ = field("StatusEntries", QStringLiteral("Число записей"));
    edit_ = field("StatusEdit", QStringLiteral("Состояние карва"));
    follow();
}

// Each message is a new one to a screen reader, the same text told again too: the label's
// name changes (Qt tells the bus) and its text is replaced whole.
void StatusLine::tell(const QString& text)
{
    const QString before = message_->text();
    if (before == text)
        message_->clear();
    message_->setText(text);
    told(message_, before == text ? QString() : before);
    gone_->start(ShownFor);
}

void StatusLine::clear()
{
    gone_->stop();
    if (message_->text().isEmpty())
        return;
    const QString before = message_->text();
    message_->clear();
    told(message_, before);
}

QString StatusLine::shown() const
{
    return message_->text();
}

void StatusLine::follow()
{
    const karv::KarvState& s = view_->state();
    const QString edit = s.Editable ? QStringLiteral("Редактирование") : QStringLiteral("Зафиксирован");
    const QString entries = QStringLiteral("Записей: %1").arg(s.EntryCount);
    const QString form = view_->currentPosition() == 0 ? QStringLiteral("Форма") : QString();
    auto put = [](QLabel* field, const QString& text) {
        if (field->text() == text)
            return;
        const QString before = field->text();
        field->setText(text);
        told(field, before);
    };
    put(edit_, edit);
    put(entries_, entries);
    if (form_->text() != form) {
        put(form_, form);
        form_->setVisible(!form.isEmpty());
    }
}

QString StatusLine::editText() const
{
    return edit_->text();
}

QString StatusLine::entriesText() const
{
    return entries_->text();
}

QString StatusLine::formText() const
{
    return form_->text();
}
