// Fixing and unfixing the karv, the layout snapshot and the lock password.

#include "window/view.h"

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "databox/databox.h"
#include "databox/twips.h"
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

// Fixes or unfixes without asking: the controls, the form read back, the karv's state.
void View::setFixed(bool fix)
{
    showFixed(fix);
    GetFormat();
    doc_.setEditable(!fix);
    doc_.setFormEdit(currentPosition() == 0 && !fix);
}

void View::showFixed(bool fix)
{
    for (const char* name : {"AddNum", "AddFrase", "AddPic", "AddList", "AddText"})
        button(name)->setEnabled(!fix);
    for (int slot = 0; slot < s_.BoxCount; ++slot)
        Box(slot)->setLocked(fix);
    headNam_->setEnabled(!fix);
    button("SetPass")->setEnabled(!fix);
}

// The boxes follow the box table, which every box command changes as a step, so as a rule
// the controls read back what the table holds and nothing is written. What differs is read
// into the karv through the door; a form value only where the box holds another than the one
// it was given (a box keeps an empty list as one separator: that is no change by the user).
// The window's size is the window's own: kept as no step and no change, and as the karv
// holds it while the window is as many pixels as that (another screen's twips).
void View::GetFormat()
{
    const auto kept = [this](std::int16_t stored, double now) {
        return twips::toPixels(stored, this) == twips::toPixels(now, this) ? stored
                                                                            : storedTwips(now);
    };
    doc_.setFormSize(kept(s_.FormWidth, outerWidth()), kept(s_.FormHeight, outerHeight()));
    const bool formRow = currentPosition() == 0;
    // The records the controls hold otherwise; as a rule none, and then nothing runs.
    std::vector<std::pair<int, karv::BoxFormat>> read;
    for (int b = 1; b <= s_.BoxCount; ++b) {
        const DataBox* box = Box(b - 1);
        karv::BoxFormat f = s_.Format(b);
        f.Header = box->Header();
        f.Kind = static_cast<std::int16_t>(boxKind(b));
        f.HeadPose = static_cast<std::int16_t>(box->HeadPose());
        if (formRow && box->Data() != given_.at(std::size_t(b - 1)))
            f.FormValue = box->Data();
        const QPointF at = boxPlace(b - 1);
        f.Left = storedTwips(at.x());
        f.Top = storedTwips(at.y());
        if (!(f == s_.Format(b)))
            read.emplace_back(b, std::move(f));
    }
    if (read.empty())
        return;
    runCommand(QStringLiteral("изменение формы"), [&](karv::KarvState& s) {
        for (const auto& [b, f] : read)
            s.Format(b) = f;
        return true;
    });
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
        doc_.setLockPass(QString());
    } else {
        // Without a hash the old lock stays: an unset lock must not pass for a new one.
        const std::optional<QString> hash = lockpass::hashPassword(typed);
        if (!hash) {
            prompter_->message(QStringLiteral("Не удалось установить пароль."),
                               Prompter::Buttons::Ok);
            return;
        }
        doc_.setLockPass(*hash);
    }
}
