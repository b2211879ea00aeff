// The tools over the entries beside the specified commands: the search in every box (F3
// repeats whichever search ran last), the filter line of the entry list, ordering the
// entries by a box, and a new karv from a CSV table.

#include "window/view.h"

#include <QAbstractScrollArea>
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
#include <QUndoStack>

#include "databox/databox.h"
#include "karv/csvimport.h"
#include "karv/entrysort.h"
#include "karv/karvinput.h"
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
    filter_ = new QLineEdit(karvList_);
    filter_->setObjectName(QStringLiteral("Filter"));
    filter_->setPlaceholderText(QStringLiteral("Фильтр…"));
    filter_->setAccessibleName(QStringLiteral("Фильтр записей"));
    filter_->setToolTip(QStringLiteral("Показать только записи, в полях которых есть этот текст (Ctrl+L)"));
    const int frame = karvList_->frameWidth();
    const int high = filter_->sizeHint().height();
    filter_->setGeometry(frame, frame, karvList_->width() - 2 * frame, high);
    void (QAbstractScrollArea::*margins)(const QMargins&) = &ScrollMargins::setViewportMargins;
    (karvList_->*margins)(QMargins(0, high, 0, 0));
    filter_->installEventFilter(new FilterKeys(filter_, karvList_));
    connect(filter_, &QLineEdit::textChanged, this, [this] { applyFilter(); });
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
    connect(item(mEntries, "mSortBy", QStringLiteral("Упорядочить по полю…"), QKeySequence()),
            &QAction::triggered, this, &View::mSortBy_Click);
    menuBar()->insertMenu(menu("mHelp")->menuAction(), mEntries);

    auto* import = new QAction(QStringLiteral("Импорт из CSV…"), menu("mKarv"));
    import->setObjectName(QStringLiteral("mImport"));
    menu("mKarv")->insertAction(menuItem("mNaming"), import);
    connect(import, &QAction::triggered, this, &View::mImport_Click);

    // F3 repeats whichever search ran last: the title search of Find and Next, or this one.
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
    if (hit->box > 0)
        tell(QStringLiteral("Найдено в поле «%1», запись %2")
                 .arg(Box(hit->box - 1)->Header(), karv::Zeroes(hit->position, 3)));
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
// and the numbers stay those of the whole karv. The entry shown is never hidden.
void View::applyFilter()
{
    if (!filter_)
        return;
    const QString text = filter_->text();
    if (text.isEmpty() && !filtered_)
        return;
    const std::vector<bool> shown = findall::filterShown(s_, boxKinds(), text);
    const int current = currentPosition();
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
    const QAction* chosen = prompter_->popup(&choose, karvList_->mapToGlobal(QPoint(0, 0)));
    if (!chosen || chosen->data().toInt() == 0)
        return;
    const int b = std::abs(chosen->data().toInt());
    const bool descending = chosen->data().toInt() < 0;
    const int kind = boxKind(b);
    const int current = currentPosition();
    const int row = current >= 1 ? s_.EntryOrder(current) : 0;
    const QString header = Box(b - 1)->Header();
    // The entry shown stays shown, at its new place: the step shows it there, filling the
    // boxes once.
    if (!runCommand(QStringLiteral("упорядочение записей"), [&](karv::KarvState& s) {
            const bool sorted = entrysort::sortEntries(s, b, kind, descending);
            int at = current;
            for (int p = 1; row != 0 && p <= s.EntryCount; ++p)
                if (s.EntryOrder(p) == row)
                    at = p;
            showAfter_ = at;
            return sorted;
        })) {
        tell(QStringLiteral("Записи уже стоят в этом порядке."));
        return;
    }
    tell(QStringLiteral("Записи упорядочены по полю «%1»%2.")
             .arg(header, descending ? QStringLiteral(", по убыванию") : QString()));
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
    const QString shown = QDir::toNativeSeparators(*chosen);
    const karvinput::FileBytes file = karvinput::readFileBytes(*chosen);
    if (file.refusal) {
        prompter_->message(karvinput::refusalMessage(*file.refusal, shown), Prompter::Buttons::Ok);
        return;
    }
    const auto read = csvimport::readTable(file.bytes);
    if (const auto* why = std::get_if<QString>(&read)) {
        prompter_->message(QStringLiteral("Таблица «%1» не импортирована: %2. Карв остался прежним.")
                               .arg(shown, *why),
                           Prompter::Buttons::Ok);
        return;
    }
    const csvimport::Table& table = std::get<csvimport::Table>(read);
    QString name = QFileInfo(*chosen).completeBaseName();
    if (!textborder::canCarry(name))
        name = QStringLiteral("New");

    // The import replaces the karv as a load does: no step, a history of its own, and no file
    // held any more; it has never been saved, so no state of the history is a saved one.
    Reset();
    holdFile(QString());
    {
        const QScopedValueRollback<bool> quiet(quietSteps_, true);
        csvimport::fillKarv(table, name, s_);
        showCaption();
        rebuildList();
        Organize();
        selectPosition(0);
        freshList();
    }
    clearHistory();
    history_->resetClean();
    s_.Changed = true;
    showCaption();
    tell(QStringLiteral("Импортировано из «%1»: полей %2, записей %3.")
             .arg(QFileInfo(*chosen).fileName())
             .arg(s_.BoxCount)
             .arg(s_.EntryCount));
}
