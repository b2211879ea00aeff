// The tools over the entries beside the specified commands: the search in every box (F3
// repeats whichever search ran last), the filter line of the entry list, ordering the
// entries by a box, and a new karv from a CSV table.

#include "window/view.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <new>
#include <optional>

#include "databox/databox.h"
#include "databox/pasteguard.h"
#include "karv/csvimport.h"
#include "karv/entrysort.h"
#include "karv/karvinput.h"
#include "karv/nativename.h"
#include "karv/textborder.h"
#include "output/findall.h"

namespace {

// The list's viewport margins are the scroll area's own business; the filter line takes the
// top margin, inside the list's frame, so the list keeps the place and size it was given.
struct ScrollMargins : QAbstractScrollArea {
    using QAbstractScrollArea::setViewportMargins;
};

// Keys of the filter line: Escape empties it, Enter and the down arrow go on to the list.
// Enter must not reach the window, whose default button would add an entry.
class FilterKeys : public QObject {
public:
    FilterKeys(QLineEdit* line, QListWidget* list) : QObject(line), line_(line), list_(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != line_ || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape && !line_->text().isEmpty()) {
            line_->clear();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
            list_->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }

private:
    QLineEdit* line_;
    QListWidget* list_;
};

} // namespace

void View::buildEntryTools()
{
    // The line stands over the top of the list, inside its frame, where the list keeps a
    // margin free for it; it is a control of the window of its own, so a screen reader finds
    // it beside the list.
    filter_ = new EditLine(centralWidget());
    filter_->setObjectName(QStringLiteral("Filter"));
    filter_->setPlaceholderText(QStringLiteral("Фильтр…"));
    filter_->setAccessibleName(QStringLiteral("Фильтр"));
    filter_->setAccessibleDescription(QStringLiteral("Показать только записи, в полях которых есть этот текст"));
    filter_->setToolTip(QStringLiteral("Показать только записи, в полях которых есть этот текст (Ctrl+L)"));
    const int frame = karvList_->frameWidth();
    const int high = filter_->sizeHint().height();
    filter_->setGeometry(karvList_->x() + frame, karvList_->y() + frame,
                         karvList_->width() - 2 * frame, high);
    filter_->raise();
    void (QAbstractScrollArea::*margins)(const QMargins&) = &ScrollMargins::setViewportMargins;
    (karvList_->*margins)(QMargins(0, high, 0, 0));
    filter_->installEventFilter(new FilterKeys(filter_, karvList_));
    connect(filter_, &QLineEdit::textChanged, this, [this] { applyFilter(true); });
    // The clear button's icon loads the image plugins: it is made when first typed into, not
    // at start, where it would show nothing anyway.
    connect(filter_, &QLineEdit::textEdited, this, [this] { filter_->setClearButtonEnabled(true); },
            Qt::SingleShotConnection);

    auto item = [](QMenu* m, const char* name, const QString& caption, const QKeySequence& key) {
        auto* a = new QAction(caption, m);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        m->addAction(a);
        return a;
    };
    auto* mEntries = new QMenu(QStringLiteral("П&оиск"), this);
    mEntries->setObjectName(QStringLiteral("mEntries"));
    mEntries->menuAction()->setObjectName(QStringLiteral("mEntriesItem"));
    connect(item(mEntries, "mFindAll", QStringLiteral("Найти везде"),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)),
            &QAction::triggered, this, &View::mFindAll_Click);
    connect(item(mEntries, "mFilter", QStringLiteral("Фильтр…"), QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, [this] {
                filter_->setFocus(Qt::ShortcutFocusReason);
                filter_->selectAll();
            });
    QAction* sortBy = item(mEntries, "mSortBy", QStringLiteral("Упорядочить по полю…"), QKeySequence());
    connect(sortBy, &QAction::triggered, this, &View::mSortBy_Click);
    // Chosen from the menu, the fields open under the item: where it stood is kept while the
    // menu shows it, by mouse or by key.
    connect(mEntries, &QMenu::aboutToShow, this, [this] { sortItemAt_.reset(); });
    connect(mEntries, &QMenu::hovered, this, [this, mEntries, sortBy](QAction* a) {
        if (a == sortBy)
            sortItemAt_ = mEntries->mapToGlobal(mEntries->actionGeometry(a).bottomLeft());
        else
            sortItemAt_.reset();
    });
    menuBar()->insertMenu(menu("mHelp")->menuAction(), mEntries);

    auto* import = new QAction(QStringLiteral("Импорт из CSV…"), menu("mKarv"));
    import->setObjectName(QStringLiteral("mImport"));
    // After the specified items of the menu, before its first separator.
    QMenu* karvMenu = menu("mKarv");
    const QList<QAction*> items = karvMenu->actions();
    const qsizetype naming = items.indexOf(menuItem("mNaming"));
    karvMenu->insertAction(naming >= 0 && naming + 1 < items.size() ? items[naming + 1] : nullptr,
                           import);
    connect(import, &QAction::triggered, this, &View::mImport_Click);

    // F3 repeats whichever search ran last: the title search of Find and Next, or this one;
    // Shift+F3 counts for that search.
    if (QAction* again = findChild<QAction*>(QStringLiteral("NextKey"))) {
        disconnect(again, &QAction::triggered, nullptr, nullptr);
        connect(again, &QAction::triggered, this, &View::searchAgain);
    }
}

int View::boxKind(int b) const
{
    const DataBox* box = Box(b - 1);
    if (box->BoxType() == karv::KindPhrase && box->Length() == karv::NumberBoxLength)
        return karv::KindNumber;
    return box->BoxType();
}

std::vector<int> View::boxKinds() const
{
    std::vector<int> kinds;
    for (int b = 1; b <= s_.BoxCount; ++b)
        kinds.push_back(boxKind(b));
    return kinds;
}

// ---- search in every box ----

void View::mFindAll_Click()
{
    const std::optional<QString> word =
        prompter_->getString(QString(), QStringLiteral("Искать во всех полях:"), false);
    if (!word)
        return;
    findAllWord_ = *word;
    lastFindAll_ = true;
    FindAllNext();
}

void View::FindAllNext()
{
    const std::optional<findall::Hit> hit =
        findall::findNext(s_, boxKinds(), std::max(currentPosition(), 0), findAllWord_);
    if (!hit) {
        tell(QStringLiteral("Не найдено: «%1»").arg(findAllWord_));
        return;
    }
    selectPosition(hit->position);
    if (hit->box > 0) {
        tell(QStringLiteral("Найдено в поле «%1», запись %2")
                 .arg(Box(hit->box - 1)->Header(), karv::Zeroes(hit->position, 3)));
        showFound(hit->box);
    }
}

// The box holding the match takes the focus with the match selected: in a list box, in the
// first item that holds it.
void View::showFound(int b)
{
    DataBox* box = Box(b - 1);
    const int kind = boxKind(b);
    int item = 0;
    std::optional<findall::Span> span;
    if (kind == karv::KindList) {
        for (int i = 1; i <= box->ListCount() && !span; ++i)
            if ((span = findall::spanOf(karv::KindPhrase, box->Listing(i), findAllWord_)))
                item = i;
    } else if (kind != karv::KindPicture) {
        span = findall::spanOf(kind, box->Data(), findAllWord_);
    }
    box->showFound(item, span ? span->start : 0, span ? span->length : 0);
}

// Shift+F3: the count of the search that ran last, the search in every box counting the
// entries that hold its text in any box.
void View::countAgain()
{
    if (!lastFindAll_)
        return Next_RightPress();
    prompter_->message(QStringLiteral("Найдено %1 случаев.")
                           .arg(findall::countHolding(s_, boxKinds(), findAllWord_)),
                       Prompter::Buttons::Ok);
}

void View::searchAgain()
{
    if (lastFindAll_) {
        FindAllNext();
        return;
    }
    if (QPushButton* next = button("Next"); next && next->isEnabled())
        next->click();
}

// ---- the filter of the entry list ----

// Rows are only hidden: every command still acts on the selected entry by its real place,
// and the numbers stay those of the whole karv. Only what matches is listed; the entry shown
// stays in sight, unless `moveShown` (a new filter text, entries moved): then an entry shown
// that does not match gives way to the first that does, or to the form row.
void View::applyFilter(bool moveShown)
{
    if (!filter_)
        return;
    const QString text = filter_->text();
    if (text.isEmpty() && !filtered_)
        return;
    const std::vector<bool> shown = findall::filterShown(s_, boxKinds(), text);
    int current = currentPosition();
    if (moveShown && current > 0 && !keepShown_) {
        const int kept = findall::keptPosition(shown, current);
        if (kept != current) {
            // Typing into the line goes on there; the entry shown must not take the focus.
            const QPointer<QWidget> focused = QApplication::focusWidget();
            selectPosition(kept);
            if (focused && focused != QApplication::focusWidget() && focused->isVisible())
                focused->setFocus(Qt::OtherFocusReason);
            current = kept;
        }
    }
    bool changed = false;
    for (int p = 1; p < karvList_->count() && p < static_cast<int>(shown.size()); ++p) {
        const bool hide = !shown[static_cast<std::size_t>(p)] && p != current;
        QListWidgetItem* it = karvList_->item(p);
        if (it->isHidden() != hide) {
            it->setHidden(hide);
            changed = true;
        }
    }
    filtered_ = !text.isEmpty();
    // Laid out at once: left to the next paint, the list would draw every one of its rows
    // in that paint, not only those in sight.
    if (changed)
        karvList_->doItemsLayout();
}

// ---- ordering the entries ----

void View::mSortBy_Click()
{
    if (!s_.Editable) {
        tell(QStringLiteral("Карв зафиксирован: порядок записей не меняется."));
        return;
    }
    if (s_.BoxCount == 0) {
        tell(QStringLiteral("В карве нет полей, по которым упорядочить записи."));
        return;
    }
    QMenu choose(this);
    choose.setObjectName(QStringLiteral("mSortFields"));
    for (int k = 1; k <= s_.BoxCount; ++k) {
        const int b = s_.OutOrder(k);
        const QString header = Box(b - 1)->Header();
        QMenu* box = choose.addMenu(header.isEmpty() ? QStringLiteral("Поле %1").arg(b) : header);
        box->setObjectName(QStringLiteral("mSortBox(%1)").arg(b));
        QAction* up = box->addAction(QStringLiteral("По возрастанию"));
        up->setObjectName(QStringLiteral("mSortUp(%1)").arg(b));
        up->setData(b);
        QAction* down = box->addAction(QStringLiteral("По убыванию"));
        down->setObjectName(QStringLiteral("mSortDown(%1)").arg(b));
        down->setData(-b);
    }
    const QAction* chosen = prompter_->popup(&choose, sortPopupAt());
    if (!chosen || chosen->data().toInt() == 0)
        return;
    const int b = std::abs(chosen->data().toInt());
    const bool descending = chosen->data().toInt() < 0;
    const int kind = boxKind(b);
    const int current = currentPosition();
    const int row = current >= 1 ? s_.EntryOrder(current) : 0;
    const QString header = Box(b - 1)->Header();
    // The entry shown stays shown, at its new place.
    if (!runCommand(QStringLiteral("упорядочение записей"), [&](karv::KarvState& s) {
            if (!entrysort::sortEntries(s, b, kind, descending))
                return false;
            for (int p = 1; row != 0 && p <= s.EntryCount; ++p)
                if (s.EntryOrder(p) == row)
                    showAfter_ = p;
            return true;
        })) {
        tell(QStringLiteral("Записи уже стоят в этом порядке."));
        return;
    }
    tell(QStringLiteral("Записи упорядочены по полю «%1»%2.")
             .arg(header, descending ? QStringLiteral(", по убыванию") : QString()));
}

// Under the menu item the command was chosen from, else at the control that has the focus
// (under it), else under the top of the entry list.
QPoint View::sortPopupAt()
{
    if (const std::optional<QPoint> item = std::exchange(sortItemAt_, std::nullopt))
        return *item;
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != this)
        focused = karvList_;
    const QRect r = focused->rect();
    return focused->mapToGlobal(QPoint(r.left(), std::min(r.bottom(), 2 * fontMetrics().height())));
}

// ---- a new karv from a CSV table ----

// Replaces the karv as loading does, after the same question; a table that cannot become a
// karv is refused with its reason before anything is touched.
void View::mImport_Click()
{
    if (!askToSave())
        return;
    const std::optional<QString> chosen = askFile(false, s_.StartDir, csvName_);
    if (!chosen)
        return;
    csvName_ = *chosen;
    // The dialog hands over a name that is not UTF-8 with its bytes replaced.
    const QString path = nativename::found(*chosen);
    const QString shown = QDir::toNativeSeparators(nativename::shown(path));
    auto refuse = [&](const QString& why) {
        prompter_->message(QStringLiteral("Таблица «%1» не импортирована: %2. Карв остался прежним.")
                               .arg(shown, why),
                           Prompter::Buttons::Ok);
    };
    std::optional<csvimport::Table> read;
    try {
        const karvinput::FileBytes file = karvinput::readFileBytes(path);
        if (file.refusal) {
            prompter_->message(karvinput::refusalMessage(*file.refusal, shown), Prompter::Buttons::Ok);
            return;
        }
        auto table = csvimport::readTable(file.bytes);
        if (const auto* why = std::get_if<QString>(&table)) {
            refuse(*why);
            return;
        }
        read = std::move(std::get<csvimport::Table>(table));
    } catch (const std::bad_alloc&) {
        refuse(QStringLiteral("не хватает памяти, чтобы прочитать таблицу"));
        return;
    }
    const csvimport::Table& table = *read;
    QString name = csvimport::nameOfTable(path);
    if (!textborder::canCarry(name))
        name = QStringLiteral("New");

    // The import replaces the karv as a load does: no step, a history of its own, and no file
    // held any more; it has never been saved, so no state of the history is a saved one.
    // The karv shown is let go of in the same step as the table comes in, and the window is
    // set up once, for the table: an editable karv, as after Reset.
    clearForAnother();
    holdFile(QString());
    doc_.replace([&](karv::KarvState& s) {
        letGoOf(s);
        csvimport::fillKarv(table, name, s);
    });
    showPictureFolder();
    showCaption();
    rebuildList();
    Organize();
    selectPosition(0);
    setFixed(false);
    freshList();
    doc_.markUnsaved();
    showCaption();
    tell(QStringLiteral("Импортировано из «%1»: полей %2, записей %3.")
             .arg(QFileInfo(nativename::shown(path)).fileName())
             .arg(s_.BoxCount)
             .arg(s_.EntryCount));
}
