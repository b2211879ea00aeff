// The five add buttons: each puts a new box of its kind at a random place of the free
// part of the window.

#include "karv/view.h"

#include <QLineEdit>
#include <cmath>

#include "databox/databox.h"

namespace {

// The free part of the window begins right of the entry list and below the buttons.
constexpr int FreeLeft = 2200;
constexpr int FreeTop = 900;

} // namespace

// A box is a tab stop exactly when its kind has a value control (not a word or picture box);
// the box hands the focus to that control itself.
void View::addBox(int kind, int headPos, int length, int rightMargin, int bottomMargin,
                  bool titled)
{
    if (!s_.FormEdit)
        return;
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
