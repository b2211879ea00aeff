// The five add buttons, each putting a new box of its kind at a random place of the free
// part of the window, and the commands of the box popup menu.

#include "window/view.h"

#include <QLineEdit>
#include <cmath>

#include "databox/databox.h"
#include "layout/boxrules.h"
#include "layout/boxsteps.h"

using layout::FreeLeft;
using layout::FreeTop;

// A box is a tab stop exactly when its kind has a value control (not a word or picture box);
// the box hands the focus to that control itself.
void View::addBox(int kind, int headPos, int length, int rightMargin, int bottomMargin,
                  bool titled)
{
    if (!s_.FormEdit) {
        tell(s_.Editable ? QStringLiteral("Поля добавляются на строке «000 Форма»")
                         : QStringLiteral("Карв зафиксирован"));
        return;
    }
    const int k = s_.BoxCount;
    if (k >= karv::MaxAddedBoxes)
        return;

    const double r1 = random_.generateDouble();
    const double r2 = random_.generateDouble();
    const double left = FreeLeft + std::floor(r1 * (outerWidth() - rightMargin - FreeLeft + 1));
    const double top = FreeTop + std::floor(r2 * (outerHeight() - bottomMargin - FreeTop + 1));

    const QString head = kind == karv::KindPicture
                             ? QStringLiteral(".\\") + s_.KarvName + QLatin1Char('\\')
                                   + HeadNam()->text()
                             : HeadNam()->text();
    // The new box starts with an empty form value.
    karv::BoxFormat f;
    f.Kind = static_cast<std::int16_t>(
        kind == karv::KindPhrase && length == karv::NumberBoxLength ? int(karv::KindNumber) : kind);
    f.Header = head;
    f.HeadPose = static_cast<std::int16_t>(headPos);
    f.Left = layout::storedTwips(left);
    f.Top = layout::storedTwips(top);
    runCommand(QStringLiteral("добавление поля"),
               [&](karv::KarvState& s) { return layout::addBox(s, f, titled); });
}

void View::AddNum_Click()
{
    addBox(karv::KindPhrase, 5, karv::NumberBoxLength, 700, 700, true);
}

void View::AddFrase_Click()
{
    addBox(karv::KindPhrase, 1, 0, 3000, 700, true);
}

void View::AddText_Click()
{
    addBox(karv::KindText, 1, 0, 3000, 1500, true);
}

void View::AddPic_Click()
{
    addBox(karv::KindPicture, 11, 0, 1500, 1500, false);
}

void View::AddList_Click()
{
    addBox(karv::KindList, 1, 0, 1000, 3000, false);
}

// ---- the box popup menu ----

// Only the title box's header is bold.
void View::setTitleBox(int b)
{
    if (!runCommand(QStringLiteral("выбор заглавного поля"),
                    [&](karv::KarvState& s) { return layout::setTitle(s, b); }))
        markChanged();
}

void View::mTyp_Click(int Index)
{
    const int slot = s_.MenuBox;
    DataBox* box = Box(slot);
    if (Index == box->BoxType())
        return;
    if (box->BoxType() == karv::KindList
        && prompter_->message(QStringLiteral("Это уничтожит элементы списка. Выполнить?"),
                              Prompter::Buttons::YesNo)
               != Prompter::Answer::Yes)
        return;
    // A number box starts empty; any other kind takes the text of HeadNam as its form value.
    const QString value = Index == karv::KindNumber ? QString() : HeadNam()->text();
    if (!runCommand(QStringLiteral("смену типа поля"), [&](karv::KarvState& s) {
            return layout::retypeBox(s, slot + 1, Index, value);
        }))
        markChanged();
}

void View::mPos_Click(int Index)
{
    const int b = s_.MenuBox + 1;
    if (!runCommand(QStringLiteral("перемещение заголовка"),
                    [&](karv::KarvState& s) { return layout::setHeadPose(s, b, Index); }))
        markChanged();
}

void View::mFront_Click()
{
    setTitleBox(s_.MenuBox + 1);
}

void View::mRenew_Click()
{
    const int b = s_.MenuBox + 1;
    const QString header = HeadNam()->text();
    if (!runCommand(QStringLiteral("смену заголовка"),
                    [&](karv::KarvState& s) { return layout::setHeader(s, b, header); }))
        markChanged();
}

// The boxes above the removed one move down a slot each, taking their places, and the
// karv's columns, title and output order follow them.
void View::mDelBox_Click()
{
    const int b = s_.MenuBox + 1;
    runCommand(QStringLiteral("удаление поля"),
               [&](karv::KarvState& s) { return layout::removeBox(s, b).has_value(); });
}
