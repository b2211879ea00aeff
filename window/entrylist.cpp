// The entry list: selecting, showing and numbering entries, the shared procedures that
// apply the box table, and the entry commands.

#include "window/view.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <stdexcept>

#include "databox/databox.h"
#include "databox/twips.h"

namespace {

// Why an entry command does nothing in a fixed karv.
const QString FixedText = QStringLiteral("Карв зафиксирован");

// The values of a karv let go of, freed with the event that holds them. It is posted below
// the priority of the window's paint, so Qt delivers it, and deletes it, after the karv that
// follows has been painted: freeing 25,000 values is not in the way of what the user waits for.
class LetGo : public QEvent {
public:
    explicit LetGo(karv::ValueTable&& values) : QEvent(type()), values_(std::move(values)) {}
    static Type type()
    {
        static const Type registered = static_cast<Type>(registerEventType());
        return registered;
    }

private:
    karv::ValueTable values_;
};

} // namespace

int View::currentPosition() const
{
    return karvList_->currentRow();
}

void View::selectPosition(int p)
{
    {
        const QSignalBlocker blocker(karvList_);
        karvList_->setCurrentRow(p);
    }
    KarvList_Click();
}

// The items go in at once, with their texts: a list takes 501 items in one insertion far
// sooner than one by one, each then given its text.
void View::rebuildList()
{
    const QSignalBlocker blocker(karvList_);
    karvList_->clear();
    QStringList items;
    items.reserve(s_.EntryCount + 1);
    items << karv::FormRowText;
    for (int p = 1; p <= s_.EntryCount; ++p)
        items << entryText(p);
    karvList_->addItems(items);
    applyFilter();
    karvList_->setCurrentRow(-1);
}

// The entry list's text of position p: its number, and its title when the karv has one.
QString View::entryText(int p) const
{
    QString text = karv::Zeroes(p, 3);
    if (s_.TitleBox != karv::NoTitleBox)
        text += QLatin1Char(' ') + s_.Values(s_.EntryOrder(p), s_.TitleBox);
    return text;
}

void View::KarvList_Click()
{
    const int p = currentPosition();
    if (p < 0)
        return;
    // The entry shown stays in sight, whatever the filter holds.
    if (QListWidgetItem* it = karvList_->item(p); it && it->isHidden())
        it->setHidden(false);
    ShowEntry(p);
    doc_.setFormEdit(p == 0 && s_.Editable);
    followState();
    emit positionShown(p);
}

void View::freshList()
{
    const QSignalBlocker blocker(karvList_);
    for (int p = 1; p <= s_.EntryCount && p < karvList_->count(); ++p)
        karvList_->item(p)->setText(entryText(p));
    applyFilter();
}

// A list box that refills takes the focus into its edit line; showing an entry must not
// carry the user's focus off that way (walking the entry list with the arrow keys would stop
// after one step), so the focus goes back where it was before the title box may take it.
void View::ShowEntry(int p)
{
    const QPointer<QWidget> focused = focusWidget();
    QStringList unshown;
    {
        const QScopedValueRollback<bool> showing(showing_, true);
        for (int b = 1; b <= s_.BoxCount; ++b) {
            // A copy of the value (it shares the characters): what the box sets off while it
            // is filled may write to the karv, which makes the cell another text.
            const QString value = p < 1 ? s_.Format(b).FormValue : s_.Values(s_.EntryOrder(p), b);
            if (!fillBox(b - 1, value, true))
                unshown << Box(b - 1)->Header();
        }
    }
    // It comes back as from another window: a box finds its caret, not all its text selected.
    if (focused && focused != focusWidget() && focused->isVisible() && focused->isEnabled())
        focused->setFocus(Qt::ActiveWindowFocusReason);
    for (const QString& header : unshown)
        prompter_->message(QStringLiteral("В поле «%1» список длиннее 32767 элементов. Он сохранён "
                                          "в карве, но показать его нельзя.")
                               .arg(header),
                           Prompter::Buttons::Ok);
    if (p >= 1 && s_.TitleBox != karv::NoTitleBox && s_.Editable && !s_.FormEdit)
        focusBox(s_.TitleBox - 1);
}

// A list of more items than a box can hold (only a damaged file brings one) makes the box
// fail after it has stored the value. The box is then shown empty, quietly, and given the
// value once more, so that nothing of the position shown before stays on show and the karv,
// which the box reports nothing to, keeps the value whole. `showing`: for showing an entry,
// which puts the focus back afterwards, so a box that shows the value already is left so.
bool View::fillBox(int slot, const QString& value, bool showing)
{
    DataBox* box = Box(slot);
    const auto given = qScopeGuard([&] { given_.at(std::size_t(slot)) = box->Data(); });
    try {
        if (showing)
            box->showData(value);
        else
            box->setData(value);
        return true;
    } catch (const std::overflow_error&) {
        const QSignalBlocker quiet(box);
        box->setData(QString());
        try {
            box->setData(value);
        } catch (const std::overflow_error&) {
            // Expected: the box keeps the value it cannot show.
        }
        return false;
    }
}

void View::focusBox(int slot)
{
    Box(slot)->setFocus(Qt::OtherFocusReason);
}

void View::Reset()
{
    clearForAnother();
    doc_.replace([](karv::KarvState& s) { letGoOf(s); });
    showPictureFolder();
    Organize();
    TurnEdit(false);
    {
        const QSignalBlocker blocker(karvList_);
        karvList_->clear();
        karvList_->addItem(karv::FormRowText);
    }
    selectPosition(0);
    clearHistory();
}

// Another karv takes the place of the one shown: the filter of the old one goes, and no box
// stays locked.
void View::clearForAnother()
{
    if (filter_ && !filter_->text().isEmpty())
        filter_->clear();
    for (DataBox* box : boxes_)
        box->setLocked(false);
}

// The karv in `s` is reset; its values go to an event that frees them once the next karv
// has been painted.
void View::letGoOf(karv::KarvState& s)
{
    QCoreApplication::postEvent(qApp, new LetGo(std::exchange(s.Values, karv::ValueTable())),
                                Qt::LowEventPriority - 1);
    s.reset();
}

void View::Organize()
{
    setOuterSize(s_.FormWidth, s_.FormHeight);
    // Only a box the karv does not use is hidden, and the one holding the focus, which gives
    // it up; any other stays in sight while it is laid out anew, and so is not laid out and
    // painted twice.
    const QWidget* focused = QApplication::focusWidget();
    for (std::size_t slot = 0; slot < boxes_.size(); ++slot) {
        DataBox* box = boxes_[slot];
        if (int(slot) >= s_.BoxCount || (focused && box->isAncestorOf(focused)))
            box->hide();
    }
    for (int b = 1; b <= s_.BoxCount; ++b) {
        DataBox* box = Box(b - 1);
        const karv::BoxFormat& f = s_.Format(b);
        box->Font().setBold(b == s_.TitleBox);
        applyFormat(b);
        moveBox(b - 1, f.Left, f.Top);
        box->show();
    }
    applyTabOrder();
}

// The box of number b takes its kind, header, form value and header position. A form value
// the box cannot show is handled as in fillBox; the showing of the form row that follows
// every Organize tells the user.
void View::applyFormat(int b)
{
    const QScopedValueRollback<bool> showing(showing_, true);
    DataBox* box = Box(b - 1);
    const karv::BoxFormat& f = s_.Format(b);
    const bool number = f.Kind == karv::KindNumber;
    const int kind = number ? int(karv::KindPhrase) : int(f.Kind);
    const int length = number ? karv::NumberBoxLength : 0;
    const auto given = qScopeGuard([&] { given_.at(std::size_t(b - 1)) = box->Data(); });
    try {
        box->ChangeAll(kind, f.Header, f.FormValue, f.HeadPose, length);
    } catch (const std::overflow_error&) {
        // Laid out quietly without the value, then given it as fillBox gives it.
        {
            const QSignalBlocker quiet(box);
            box->ChangeAll(kind, f.Header, QString(), f.HeadPose, length);
        }
        fillBox(b - 1, f.FormValue);
    }
}

void View::moveBox(int slot, double left, double top)
{
    boxAt_.at(static_cast<std::size_t>(slot)) = QPointF(left, top);
    Box(slot)->move(twips::toPixels(left, this), twips::toPixels(top, this));
}

void View::AddKarv_Click()
{
    const int current = currentPosition();
    if (!s_.Editable)
        return tell(FixedText);
    if (current < 0)
        return;
    // At 500 entries the karv is full and the click is refused. The new entry stays shown
    // under a filter it does not match, to be filled in.
    const QScopedValueRollback<bool> keep(keepShown_, true);
    runCommand(QStringLiteral("добавление записи"), [&](karv::KarvState& s) {
        const int k = karv::insertEntryAfter(s, current);
        showAfter_ = k;
        return k != 0;
    });
}

void View::DelKarv_Click()
{
    const int p = currentPosition();
    if (!s_.Editable)
        return tell(FixedText);
    if (p < 1)
        return;
    // Removed without a question, as ever; the status bar says what went and how it comes back.
    const QString title = s_.TitleBox != karv::NoTitleBox ? s_.Values(s_.EntryOrder(p), s_.TitleBox)
                                                          : QString();
    const bool removed = runCommand(QStringLiteral("удаление записи"), [&](karv::KarvState& s) {
        showAfter_ = std::min<int>(p, s.EntryCount - 1);
        return karv::removeEntry(s, p);
    });
    if (removed)
        tell(QStringLiteral("Запись «%1» убрана. Ctrl+Z вернёт её.")
                 .arg(title.isEmpty() ? karv::Zeroes(p, 3) : title.section(QLatin1Char('\r'), 0, 0)));
}

void View::Lift_Click()
{
    const int k = currentPosition();
    if (!s_.Editable)
        return tell(FixedText);
    if (k <= 1)
        return;
    runCommand(QStringLiteral("перемещение записи"), [&](karv::KarvState& s) {
        showAfter_ = k - 1;
        return karv::exchangeEntries(s, k - 1);
    });
}

void View::Low_Click()
{
    const int k = currentPosition();
    if (!s_.Editable)
        return tell(FixedText);
    if (k < 1)
        return;
    runCommand(QStringLiteral("перемещение записи"), [&](karv::KarvState& s) {
        showAfter_ = k + 1;
        return karv::exchangeEntries(s, k);
    });
}

bool View::itemMatches(int p) const
{
    const QListWidgetItem* it = karvList_->item(p);
    return it && it->text().toLower().contains(s_.SearchWord.toLower());
}

void View::Next_Click()
{
    const int current = std::max(currentPosition(), 0);
    for (int p = current + 1; p <= s_.EntryCount; ++p)
        if (itemMatches(p))
            return selectPosition(p);
    for (int p = 1; p <= current && p <= s_.EntryCount; ++p)
        if (itemMatches(p))
            return selectPosition(p);
    prompter_->beep();
    tell(QStringLiteral("Не найдено: «%1»").arg(s_.SearchWord));
}

int View::matches() const
{
    int n = 0;
    for (int p = 1; p <= s_.EntryCount; ++p)
        n += itemMatches(p) ? 1 : 0;
    return n;
}

void View::Next_RightPress()
{
    prompter_->message(QStringLiteral("Найдено %1 случаев.").arg(matches()),
                       Prompter::Buttons::Ok);
}
