// Fixing and unfixing the karv, the layout snapshot and the lock password.

#include "window/view.h"

#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>
#include <algorithm>
#include <cmath>

#include "databox/databox.h"
#include "karv/lockpass.h"

namespace {

// A size or place as the box table keeps it: whole twips within a 16-bit number.
std::int16_t storedTwips(double tw)
{
    return static_cast<std::int16_t>(std::clamp<double>(std::lround(tw), 0, karv::MaxTwips));
}

} // namespace

void View::TurnEdit(bool fix)
{
    if (!s_.LockPass.isEmpty() && !fix) {
        // A closed question is no wrong password: the karv simply stays fixed.
        const std::optional<QString> typed =
            prompter_->getString(QString(), QStringLiteral("Пароль карва:"), true);
        if (!typed)
            return;
        if (!lockpass::verify(*typed, s_.LockPass)) {
            prompter_->message(QStringLiteral("Неверный пароль!"), Prompter::Buttons::Ok);
            return;
        }
    }
    setFixed(fix);
}

void View::setFixed(bool fix)
{
    for (const char* name : {"AddNum", "AddFrase", "AddPic", "AddList", "AddText"})
        button(name)->setEnabled(!fix);
    for (int slot = 0; slot < s_.BoxCount; ++slot)
        Box(slot)->setLocked(fix);
    headNam_->setEnabled(!fix);
    button("SetPass")->setEnabled(!fix);
    GetFormat();
    s_.Editable = !fix;
    s_.FormEdit = currentPosition() == 0 && !fix;
    // A fixed karv undoes nothing.
    showHistory();
}

void View::GetFormat()
{
    s_.FormWidth = storedTwips(outerWidth());
    s_.FormHeight = storedTwips(outerHeight());
    const bool formRow = currentPosition() == 0;
    for (int b = 1; b <= s_.BoxCount; ++b) {
        const DataBox* box = Box(b - 1);
        karv::BoxFormat& f = s_.Format(b);
        f.Header = box->Header();
        f.Kind = box->BoxType() == karv::KindPhrase && box->Length() == karv::NumberBoxLength
                     ? std::int16_t(karv::KindNumber)
                     : static_cast<std::int16_t>(box->BoxType());
        f.HeadPose = static_cast<std::int16_t>(box->HeadPose());
        if (formRow)
            f.FormValue = box->Data();
        const QPointF at = boxPlace(b - 1);
        f.Left = storedTwips(at.x());
        f.Top = storedTwips(at.y());
    }
}

void View::Locker_Click()
{
    TurnEdit(s_.Editable);
}

void View::SetPass_Click()
{
    // Closed without OK: the lock stays as it was. An empty OK removes the lock.
    const std::optional<QString> answer =
        prompter_->getString(QString(), QStringLiteral("Новый пароль (пусто — без пароля):"), true);
    if (!answer)
        return;
    const QString& typed = *answer;
    // A new lock is typed twice, so that a slip of the finger does not lock the karv for good.
    if (!typed.isEmpty()) {
        const std::optional<QString> again =
            prompter_->getString(QString(), QStringLiteral("Повторите пароль:"), true);
        if (!again)
            return;
        if (*again != typed) {
            prompter_->message(QStringLiteral("Пароли не совпадают. Пароль не изменён."),
                               Prompter::Buttons::Ok);
            return;
        }
    }
    if (typed.isEmpty()) {
        s_.LockPass.clear();
    } else {
        // Without a hash the old lock stays: an unset lock must not pass for a new one.
        const std::optional<QString> hash = lockpass::hashPassword(typed);
        if (!hash) {
            prompter_->message(QStringLiteral("Не удалось установить пароль."),
                               Prompter::Buttons::Ok);
            return;
        }
        s_.LockPass = *hash;
    }
    // The lock is no step, but the file saved last has another: no step of the history is
    // the saved karv now.
    history_->resetClean();
    s_.Changed = true;
}
