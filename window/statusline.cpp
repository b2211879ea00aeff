#include "window/statusline.h"

#include <QLabel>
#include <QListWidget>
#include <QStatusBar>

#include "window/view.h"

StatusLine::StatusLine(View* view, QStatusBar* bar)
    : QObject(view), view_(view), bar_(bar)
{
    bar_->setObjectName(QStringLiteral("StatusBar"));
    bar_->setSizeGripEnabled(false);
    bar_->setAccessibleName(QStringLiteral("Строка состояния"));
    auto field = [this](const char* name, const QString& accessible) {
        auto* l = new QLabel(bar_);
        l->setObjectName(QString::fromLatin1(name));
        l->setAccessibleName(accessible);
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

void StatusLine::tell(const QString& text)
{
    bar_->showMessage(text, ShownFor);
}

QString StatusLine::shown() const
{
    return bar_->currentMessage();
}

void StatusLine::follow()
{
    const karv::KarvState& s = view_->state();
    const QString edit = s.Editable ? QStringLiteral("Редактирование") : QStringLiteral("Зафиксирован");
    const QString entries = QStringLiteral("Записей: %1").arg(s.EntryCount);
    const QString form = view_->currentPosition() == 0 ? QStringLiteral("Форма") : QString();
    if (edit_->text() != edit)
        edit_->setText(edit);
    if (entries_->text() != entries)
        entries_->setText(entries);
    if (form_->text() != form) {
        form_->setText(form);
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
