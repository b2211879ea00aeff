// The five add buttons, each putting a new box of its kind at a random place of the free
// part of the window, and the commands of the box popup menu.

#include "window/view.h"

#include <QLineEdit>
#include <cmath>

#include "databox/databox.h"
#include "layout/boxrules.h"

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
    DataBox* box = Box(k);
    if (titled && k == 0) {
        s_.TitleBox = 1;
        freshList();
    }
    // A control keeps its font through a reset, bold perhaps from a title box of before.
    box->Font().setBold(s_.TitleBox == k + 1);
    s_.BoxCount = static_cast<std::int16_t>(k + 1);
    s_.OutOrder(k + 1) = static_cast<std::int16_t>(k + 1);

    const double r1 = random_.generateDouble();
    const double r2 = random_.generateDouble();
    const double left = FreeLeft + std::floor(r1 * (outerWidth() - rightMargin - FreeLeft + 1));
    const double top = FreeTop + std::floor(r2 * (outerHeight() - bottomMargin - FreeTop + 1));
    moveBox(k, left, top);

    const QString head = kind == karv::KindPicture
                             ? QStringLiteral(".\\") + s_.KarvName + QLatin1Char('\\')
                                   + HeadNam()->text()
                             : HeadNam()->text();
    // The new box starts with an empty form value; adding it is a change of the karv even
    // where its slot's old form value was empty already.
    box->ChangeAll(kind, head, QString(), headPos, length);
    s_.Changed = true;
    box->show();
    applyTabOrder();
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
    if (s_.TitleBox != karv::NoTitleBox)
        Box(s_.TitleBox - 1)->Font().setBold(false);
    s_.TitleBox = static_cast<std::int16_t>(b);
    if (b != karv::NoTitleBox)
        Box(b - 1)->Font().setBold(true);
    freshList();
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
    if (Index == karv::KindNumber)
        box->ChangeAll(karv::KindPhrase, box->Header(), QString(), box->HeadPose(),
                       karv::NumberBoxLength);
    else
        box->ChangeAll(Index, box->Header(), HeadNam()->text(), box->HeadPose());
    const int kind = box->BoxType();
    if (s_.TitleBox == slot + 1
        && (kind == karv::KindList || kind == karv::KindPicture || kind == karv::KindWord))
        setTitleBox(karv::NoTitleBox);
    applyTabOrder();
    s_.Changed = true;
}

void View::mPos_Click(int Index)
{
    Box(s_.MenuBox)->setHeadPose(Index);
    s_.Changed = true;
}

void View::mFront_Click()
{
    setTitleBox(s_.MenuBox + 1);
    s_.Changed = true;
}

void View::mRenew_Click()
{
    Box(s_.MenuBox)->setHeader(HeadNam()->text());
    s_.Changed = true;
}

// The boxes above the removed one move down a slot each, taking their places, and the
// karv's columns, title and output order follow them.
void View::mDelBox_Click()
{
    const int s = s_.MenuBox;
    const int n = s_.BoxCount;
    if (s < 0 || s >= n)
        return;
    for (int i = s; i < n; ++i)
        Box(i)->hide();
    if (n < karv::MaxBoxes)
        Box(n)->hide();
    const std::optional<layout::Removal> removal = layout::removeBox(s_, s + 1);
    for (int i = s; i <= n - 2; ++i) {
        DataBox* from = Box(i + 1);
        DataBox* to = Box(i);
        const QPointF at = boxPlace(i + 1);
        moveBox(i, at.x(), at.y());
        to->ChangeAll(from->BoxType(), from->Header(), from->Data(), from->HeadPose(),
                      from->Length(), from->Tall());
        to->show();
    }
    if (removal && removal->oldTitle != removal->newTitle) {
        Box(removal->oldTitle - 1)->Font().setBold(false);
        if (removal->newTitle != karv::NoTitleBox)
            Box(removal->newTitle - 1)->Font().setBold(true);
        freshList();
    }
    applyTabOrder();
    s_.Changed = true;
}
