// The main window's handling of what its boxes report: value changes, the arrow keys in
// the title box, and the default button while a box has the focus.

#include "karv/view.h"

#include <QListWidget>
#include <QPushButton>

#include "databox/databox.h"
#include "databox/virtualkey.h"

// Showing an entry puts every value into its box and each comes back here; only a value
// that differs from what the karv holds is stored and marks the karv changed.
void View::Box_Change(int slot)
{
    const int p = currentPosition();
    const int b = slot + 1;
    const QString value = Box(slot)->Data();
    if (showing_ || !karv::storeValue(s_, p, b, value))
        return;
    if (s_.TitleBox == b && p >= 1 && p < KarvList()->count()) {
        const QSignalBlocker blocker(KarvList());
        KarvList()->item(p)->setText(karv::Zeroes(p, 3) + QLatin1Char(' ') + value);
    }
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
