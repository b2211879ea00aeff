// The list item commands of the list menu, acting on the list box in slot MenuBox, and the
// output order of the boxes.

#include "window/view.h"

#include <QLineEdit>
#include <QScopedValueRollback>
#include <QUndoStack>

#include "databox/databox.h"
#include "karv/listvalue.h"
#include "karv/plural.h"
#include "layout/boxrules.h"

void View::mInsert_Click()
{
    DataBox* box = Box(s_.MenuBox);
    if (box->BoxType() != karv::KindList)
        return;
    if (box->ListCount() >= layout::MaxListItems) {
        prompter_->message(QStringLiteral("В списке не может быть больше 32767 элементов."),
                           Prompter::Buttons::Ok);
        return;
    }
    boxStep(s_.MenuBox, QStringLiteral("вставку элемента"),
            [&] { box->AddItem(HeadNam()->text(), box->ListIndex().value_or(-1)); });
}

void View::mAddN_Click()
{
    DataBox* box = Box(s_.MenuBox);
    if (box->BoxType() != karv::KindList)
        return;
    const std::optional<QString> answer =
        prompter_->getString(QString(), QStringLiteral("Сколько элементов добавить:"), false);
    if (!answer)
        return;
    const layout::AddCount count = layout::addCount(*answer, box->ListCount());
    if (count.refused) {
        prompter_->message(QStringLiteral("В списке не может быть больше 32767 элементов: "
                                          "столько добавить нельзя."),
                           Prompter::Buttons::Ok);
        return;
    }
    // The items go in as one change and the box shows the new value once: adding them one
    // by one packed the whole list again after each, which grew with the square of n.
    const int p = currentPosition();
    const int b = s_.MenuBox + 1;
    const int current = box->ListIndex().value_or(-1);
    if (runCommand(QStringLiteral("добавление элементов"), [&](karv::KarvState& s) {
            return karv::addNumberedItems(s, p, b, count.n);
        })) {
        // The items are appended: the item current before stays current, and the edit line
        // shows it, as after adding them one by one.
        {
            const QScopedValueRollback<bool> quiet(showing_, true);
            box->setListIndex(current);
        }
        // The step shows the new value in the box once, as it shows every changed cell.
        tell(karv::plural(count.n, {"Добавлен", "Добавлено", "Добавлено"}) + QLatin1Char(' ')
             + karv::counted(count.n, {"элемент", "элемента", "элементов"}) + QLatin1Char('.'));
    }
    // A count that adds nothing still marks the karv changed, though it is no step.
    if (count.n <= 0)
        markChanged();
}

void View::mDelItems_Click()
{
    if (!boxStep(s_.MenuBox, QStringLiteral("удаление элементов"),
                 [&] { Box(s_.MenuBox)->DelSelected(); }))
        markChanged();
}

void View::mCopyList_Click()
{
    s_.ListBuffer = Box(s_.MenuBox)->Data();
}

void View::mPasteList_Click()
{
    if (s_.ListBuffer.isEmpty())
        return;
    boxStep(s_.MenuBox, QStringLiteral("вставку списка"),
            [&] { fillBox(s_.MenuBox, s_.ListBuffer); });
}

// The order applies however the dialog was closed. A real change of the order marks the
// karv changed: the file keeps the order, so the unsaved-changes prompt must cover it.
void View::mBoxOrder_Click()
{
    QStringList headers;
    for (int b : layout::outputOrder(s_))
        headers << Box(b - 1)->Header();
    const QList<int> order = prompter_->getOrder(headers);
    runCommand(QStringLiteral("порядок для вывода"),
               [&](karv::KarvState& s) { return layout::applyOrder(s, order); });
}

void View::mAddItem_Click()
{
    addItemAfter(s_.MenuBox);
}

// The list is the entry's or, on the form row, the form value's, as for the other item
// commands; a fixed karv takes no new item.
void View::addItemAfter(int slot)
{
    DataBox* box = Box(slot);
    if (!s_.Editable || box->BoxType() != karv::KindList)
        return;
    if (box->ListCount() >= layout::MaxListItems - 1) {
        prompter_->message(QStringLiteral("В списке не может быть больше 32767 элементов."),
                           Prompter::Buttons::Ok);
        return;
    }
    boxStep(slot, QStringLiteral("новый элемент"), [box] { box->AddItemAfter(); });
}
