// The main window's handling of what its boxes report: value changes, the arrow keys in
// the title box, and the default button while a box has the focus.

#include "karv/view.h"

#include <QListWidget>
#include <QPushButton>

#include "databox/databox.h"
#include "databox/virtualkey.h"

void View::Box_Change(int slot)
{
    const int p = currentPosition();
    const int b = slot + 1;
    const QString value = Box(slot)->Data();
    if (p >= 1 && p <= s_.EntryCount)
        s_.Values(s_.EntryOrder(p), b) = value;
    else if (p == 0)
        s_.Format(b).FormValue = value;
    if (s_.TitleBox == b && p >= 1 && p < KarvList()->count()) {
        const QSignalBlocker blocker(KarvList());
        KarvList()->item(p)->setText(karv::Zeroes(p, 3) + QLatin1Char(' ') + value);
    }
    s_.Changed = true;
}

void View::Box_KeyDown(int slot, int KeyCode, int)
{
    if (s_.TitleBox != slot + 1)
        return;
    const int p = currentPosition();
    if (KeyCode == virtualkey::ArrowUp && p > 0)
        selectPosition(p - 1);
    else if (KeyCode == virtualkey::ArrowDown && p >= 0 && p < s_.EntryCount)
        selectPosition(p + 1);
}

void View::Box_GotFocus(int slot)
{
    setDefaultButton(Box(slot)->BoxType() == karv::KindText ? nullptr : button("AddKarv"));
}
