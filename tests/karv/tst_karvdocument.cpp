// The karv as a document, without a window: a step through run() is recorded, undone and
// redone with its signals; nested runs and replaces join; typing merges; Changed is what the
// file would hold against the last save (the lock and a count that adds nothing included);
// a fixed karv undoes nothing. Then the property: long random sequences of every command,
// mixed with undo, redo and saves, after each of which undoing everything gives the first
// saved bytes, redoing everything the last, and Changed is true exactly when the bytes differ
// from the last save. The seed is printed; ORDOLIN_DOCUMENT_SEED and ORDOLIN_DOCUMENT_STEPS
// run another sequence or a longer one (scripts/fuzz does).

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <numeric>

#include "karv/entrysort.h"
#include "karv/karvdocument.h"
#include "karv/karvfile.h"
#include "karv/listvalue.h"
#include "karv/lockpass.h"
#include "layout/boxrules.h"
#include "layout/boxsteps.h"
#include "support/karvbuilder.h"

namespace {

using karv::KarvDocument;
using karv::KarvState;

QByteArray bytesOf(const KarvState& s)
{
    return karvfile::writeKarv(s, Coder()).value_or(QByteArray("not writable"));
}

// Two phrase boxes, the first titling, and two entries.
karvtest::KarvBuilder twoEntries()
{
    karvtest::KarvBuilder k;
    k.name(QStringLiteral("Звери"))
        .box(karv::KindPhrase, QStringLiteral("Имя"), 2300, 1000)
        .box(karv::KindPhrase, QStringLiteral("Город"), 2300, 2000)
        .title(1)
        .entry({QStringLiteral("Кот"), QStringLiteral("Тула")})
        .entry({QStringLiteral("Пёс"), QStringLiteral("Орёл")});
    return k;
}

bool store(KarvDocument& doc, int p, int b, const QString& value, bool typing = false,
           bool starts = false)
{
    karv::StepPlace place;
    place.typing = typing;
    place.starts = starts;
    place.shownBefore = p;
    return doc.run(QStringLiteral("ввод"),
                   [&](KarvState& s) { return karv::storeValue(s, p, b, value); }, place);
}

// ---- the property ----

// The karv's every command, chosen at random where it can act, as the window runs it.
class Commands {
public:
    Commands(KarvDocument& doc, quint32 seed) : doc_(doc), random_(seed) {}

    // One command; its name, for the report of a failure.
    QString runOne()
    {
        const KarvState& s = doc_.state();
        for (;;) {
            switch (random_.bounded(21)) {
            case 0:
            case 1:
                if (s.EntryCount < 40) {
                    const int p = int(random_.bounded(s.EntryCount + 1));
                    run("добавление записи", [&](KarvState& t) { return karv::insertEntryAfter(t, p) != 0; });
                    return QStringLiteral("add entry after %1").arg(p);
                }
                break;
            case 2:
                if (s.EntryCount > 0) {
                    const int p = entry();
                    run("удаление записи", [&](KarvState& t) { return karv::removeEntry(t, p); });
                    return QStringLiteral("remove entry %1").arg(p);
                }
                break;
            case 3:
                if (s.EntryCount > 1) {
                    const int p = 1 + int(random_.bounded(s.EntryCount - 1));
                    run("перемещение записи", [&](KarvState& t) { return karv::exchangeEntries(t, p); });
                    return QStringLiteral("move entry %1").arg(p);
                }
                break;
            case 4:
            case 5:
                if (s.BoxCount > 0)
                    return typing();
                break;
            case 6:
            case 20:
                if (s.BoxCount < karv::MaxAddedBoxes) {
                    const int kind = int(random_.bounded(6));
                    karv::BoxFormat f{std::int16_t(kind), word(), 1,
                                      kind == karv::KindList ? QString(karv::ItemSep) : QString(),
                                      std::int16_t(2200 + random_.bounded(4000)),
                                      std::int16_t(900 + random_.bounded(4000))};
                    const bool titled = random_.bounded(2) == 0;
                    run("добавление поля", [&](KarvState& t) { return layout::addBox(t, f, titled); });
                    return QStringLiteral("add box of kind %1").arg(kind);
                }
                break;
            case 7:
                if (s.BoxCount > 0) {
                    const int b = box();
                    run("удаление поля", [&](KarvState& t) { return layout::removeBox(t, b).has_value(); });
                    return QStringLiteral("remove box %1").arg(b);
                }
                break;
            case 8:
                if (s.BoxCount > 0) {
                    const int b = box();
                    const int kind = int(random_.bounded(6));
                    const QString form = random_.bounded(2) ? word() : QString();
                    run("смену типа поля",
                        [&](KarvState& t) { return layout::retypeBox(t, b, kind, form); });
                    return QStringLiteral("retype box %1 to %2").arg(b).arg(kind);
                }
                break;
            case 9:
                if (s.BoxCount > 0) {
                    const int b = box();
                    const double left = 2200 + random_.bounded(5000) + 0.5 * random_.bounded(2);
                    const double top = 900 + random_.bounded(5000);
                    switch (random_.bounded(3)) {
                    case 0:
                        run("перемещение поля",
                            [&](KarvState& t) { return layout::placeBox(t, b, left, top); });
                        return QStringLiteral("move box %1").arg(b);
                    case 1: {
                        const int pose = 1 + int(random_.bounded(12));
                        run("перемещение заголовка",
                            [&](KarvState& t) { return layout::setHeadPose(t, b, pose); });
                        return QStringLiteral("header position of box %1").arg(b);
                    }
                    default: {
                        const QString header = word();
                        run("смену заголовка",
                            [&](KarvState& t) { return layout::setHeader(t, b, header); });
                        return QStringLiteral("header of box %1").arg(b);
                    }
                    }
                }
                break;
            case 10:
                if (s.BoxCount > 0) {
                    const int b = random_.bounded(4) == 0 ? karv::NoTitleBox : box();
                    run("выбор заглавного поля", [&](KarvState& t) { return layout::setTitle(t, b); });
                    return QStringLiteral("title box %1").arg(b);
                }
                break;
            case 11:
                if (const int b = boxOf(karv::KindList); b > 0)
                    return listCommand(b);
                break;
            case 12:
                if (s.BoxCount > 1) {
                    QList<int> order(s.BoxCount);
                    std::iota(order.begin(), order.end(), 0);
                    std::shuffle(order.begin(), order.end(), random_);
                    run("порядок для вывода",
                        [&](KarvState& t) { return layout::applyOrder(t, order); });
                    return QStringLiteral("output order");
                }
                break;
            case 13:
                if (s.BoxCount > 0 && s.EntryCount > 1) {
                    const int b = box();
                    const bool descending = random_.bounded(2);
                    const int kind = s.Format(b).Kind;
                    run("упорядочение записей",
                        [&](KarvState& t) { return entrysort::sortEntries(t, b, kind, descending); });
                    return QStringLiteral("sort by box %1").arg(b);
                }
                break;
            case 14: {
                const QString name = names_[random_.bounded(int(std::size(names_)))];
                run("переименование карва", [&](KarvState& t) { return layout::renameKarv(t, name); });
                return QStringLiteral("rename to %1").arg(name);
            }
            case 15:
                if (const int b = boxOf(karv::KindPicture); b > 0) {
                    // "Выбрать картинку…": the chosen file filed in the karv's folder.
                    const int p = position();
                    const QString value = QStringLiteral(".\\") + s.KarvName + QLatin1Char('\\')
                                          + word() + QStringLiteral(".png");
                    run("выбор картинки",
                        [&](KarvState& t) { return karv::storeValue(t, p, b, value); });
                    return QStringLiteral("choose a picture for box %1 at %2").arg(b).arg(p);
                }
                break;
            case 16:
                if (const int b = boxOf(karv::KindPicture); b > 0) {
                    // DblPic: the folder and the name typed into "Заглавие:".
                    const int p = position();
                    const QString value =
                        QStringLiteral(".\\") + s.KarvName + QLatin1Char('\\') + word();
                    run("выбор картинки",
                        [&](KarvState& t) { return karv::storeValue(t, p, b, value); });
                    return QStringLiteral("DblPic on box %1 at %2").arg(b).arg(p);
                }
                break;
            case 17: {
                int n = 1 + int(random_.bounded(4));
                while (n-- > 0)
                    doc_.undo();
                return QStringLiteral("undo");
            }
            case 18: {
                int n = 1 + int(random_.bounded(3));
                while (n-- > 0)
                    doc_.redo();
                return QStringLiteral("redo");
            }
            default:
                doc_.markSaved();
                return QStringLiteral("save");
            }
        }
    }

private:
    void run(const char* what, const KarvDocument::Command& change)
    {
        karv::StepPlace place;
        place.shownBefore = position();
        doc_.run(QString::fromUtf8(what), change, place);
    }

    int entry() { return 1 + int(random_.bounded(int(doc_.state().EntryCount))); }
    int box() { return 1 + int(random_.bounded(int(doc_.state().BoxCount))); }
    int position() { return int(random_.bounded(doc_.state().EntryCount + 1)); }
    // A box of `kind`, or 0 when there is none.
    int boxOf(int kind)
    {
        const KarvState& s = doc_.state();
        QList<int> found;
        for (int b = 1; b <= s.BoxCount; ++b)
            if (s.Format(b).Kind == kind)
                found << b;
        return found.isEmpty() ? 0 : found[random_.bounded(int(found.size()))];
    }
    QString word()
    {
        static const QString letters = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяAbc 09");
        QString w;
        for (int n = 1 + int(random_.bounded(6)); n > 0; --n)
            w += letters[random_.bounded(int(letters.size()))];
        return w;
    }

    // Typing a few keys into one cell, as the box reports each: merged into one step.
    QString typing()
    {
        const int p = position();
        const int b = box();
        const QString what = QStringLiteral("ввод в поле «%1»").arg(doc_.state().Format(b).Header);
        static const QString keys = QStringLiteral("аяЁz \r\n");
        for (int n = 1 + int(random_.bounded(5)); n > 0; --n) {
            QString value = p == 0 ? doc_.state().Format(b).FormValue
                                   : doc_.state().Values(doc_.state().EntryOrder(p), b);
            if (random_.bounded(4) == 0 && !value.isEmpty())
                value.chop(1);
            else
                value += keys[random_.bounded(int(keys.size()))];
            karv::StepPlace place;
            place.typing = true;
            place.starts = random_.bounded(8) == 0;
            place.shownBefore = p;
            doc_.run(what, [&](KarvState& t) { return karv::storeValue(t, p, b, value); }, place);
        }
        return QStringLiteral("typing into box %1 at %2").arg(b).arg(p);
    }

    // The list box commands: an item inserted, numbered items added, an item deleted, a
    // copied list pasted.
    QString listCommand(int b)
    {
        const int p = position();
        const KarvState& s = doc_.state();
        const QString value = p == 0 ? s.Format(b).FormValue : s.Values(s.EntryOrder(p), b);
        QStringList items = karv::listItems(value);
        QString changed;
        QString name;
        switch (random_.bounded(4)) {
        case 0:
            items.insert(random_.bounded(int(items.size()) + 1), word());
            name = QStringLiteral("insert an item");
            break;
        case 1: {
            const int n = int(random_.bounded(4));
            run("добавление элементов",
                [&](KarvState& t) { return karv::addNumberedItems(t, p, b, n); });
            return QStringLiteral("add %1 items to box %2 at %3").arg(n).arg(b).arg(p);
        }
        case 2:
            if (!items.isEmpty())
                items.removeAt(random_.bounded(int(items.size())));
            name = QStringLiteral("delete an item");
            break;
        default:
            items = karv::listItems(s.Values(s.EntryOrder(std::max(1, int(s.EntryCount))), b));
            name = QStringLiteral("paste a list");
            break;
        }
        for (const QString& item : items)
            changed += karv::ItemSep + item;
        run("ввод", [&](KarvState& t) { return karv::storeValue(t, p, b, changed); });
        return name + QStringLiteral(" in box %1 at %2").arg(b).arg(p);
    }

    KarvDocument& doc_;
    QRandomGenerator random_;
    const QString names_[3] = {QStringLiteral("Звери"), QStringLiteral("Книги"),
                               QStringLiteral("Новый карв")};
};

} // namespace

class TestKarvDocument : public QObject {
    Q_OBJECT
private slots:
    void stepUndoneAndRedone();
    void nestedRunsJoin();
    void typingMerges();
    void changedIsWhatTheFileWouldHold();
    void fixedKarvUndoesNothing();
    void replaceStartsAnew();
    void formValueSettlesOnlyWhileShown();
    void randomCommands();
};

void TestKarvDocument::stepUndoneAndRedone()
{
    KarvDocument doc;
    doc.replace(twoEntries());
    const QByteArray before = bytesOf(doc.state());
    // Where each signalled step is shown: done and redone after, undone before.
    QList<int> done, undone, redone;
    connect(&doc, &KarvDocument::stepDone, this,
            [&](const karvchange::Change& c) { done << c.shownBefore << c.shownAfter; });
    connect(&doc, &KarvDocument::stepUndone, this,
            [&](const karvchange::Change& c) { undone << c.shownBefore; });
    connect(&doc, &KarvDocument::stepRedone, this,
            [&](const karvchange::Change& c) { redone << c.shownAfter; });
    QSignalSpy changed(&doc, &KarvDocument::changedChanged);

    karv::StepPlace place;
    place.shownBefore = 1;
    place.shownAfter = [](const KarvState&) { return 2; };
    QVERIFY(doc.run(QStringLiteral("удаление записи"),
                    [](KarvState& s) { return karv::removeEntry(s, 1); }, place));
    QCOMPARE(doc.state().EntryCount, 1);
    QCOMPARE(done, (QList<int>{1, 2}));
    QVERIFY(doc.changed());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(doc.undoText(), QStringLiteral("удаление записи"));

    // A change that changes nothing is no step.
    QVERIFY(!doc.run(QStringLiteral("ничего"), [](KarvState&) { return false; }));
    QCOMPARE(doc.count(), 1);

    QVERIFY(doc.undo());
    QCOMPARE(bytesOf(doc.state()), before);
    QVERIFY(!doc.changed());
    QCOMPARE(undone, QList<int>{1});
    QVERIFY(!doc.canUndo());
    QCOMPARE(doc.redoText(), QStringLiteral("удаление записи"));
    QVERIFY(doc.redo());
    QCOMPARE(doc.state().EntryCount, 1);
    QCOMPARE(redone, QList<int>{2});
    QVERIFY(!doc.redo());

    // A step after an undo lets the undone one go.
    QVERIFY(doc.undo());
    QVERIFY(store(doc, 2, 2, QStringLiteral("Тверь")));
    QCOMPARE(doc.count(), 1);
    QVERIFY(!doc.canRedo());
}

void TestKarvDocument::nestedRunsJoin()
{
    KarvDocument doc;
    doc.replace(twoEntries());
    int done = 0;
    connect(&doc, &KarvDocument::stepDone, this, [&] { ++done; });
    doc.run(QStringLiteral("два"), [&](KarvState& s) {
        karv::storeValue(s, 1, 1, QStringLiteral("Рысь"));
        return store(doc, 2, 1, QStringLiteral("Лис"));
    });
    QCOMPARE(doc.count(), 1);
    QCOMPARE(done, 1);
    doc.undo();
    QCOMPARE(doc.state().Values(1, 1), QStringLiteral("Кот"));
    QCOMPARE(doc.state().Values(2, 1), QStringLiteral("Пёс"));

    // What a replace runs is the karv it starts with.
    doc.replace([&](KarvState& s) {
        s.reset();
        layout::renameKarv(s, QStringLiteral("Пусто"));
        store(doc, 0, 1, QStringLiteral("x"));
    });
    QCOMPARE(doc.count(), 0);
    QCOMPARE(doc.state().KarvName, QStringLiteral("Пусто"));
    QVERIFY(!doc.changed());
}

void TestKarvDocument::typingMerges()
{
    KarvDocument doc;
    doc.replace(twoEntries());
    QVERIFY(store(doc, 1, 2, QStringLiteral("Тулаа"), true));
    QVERIFY(store(doc, 1, 2, QStringLiteral("Тулааб"), true));
    QCOMPARE(doc.count(), 1);
    // Another cell is another step, and so is typing over a selection.
    QVERIFY(store(doc, 2, 2, QStringLiteral("Орёлл"), true));
    QCOMPARE(doc.count(), 2);
    QVERIFY(store(doc, 2, 2, QStringLiteral("Ор"), true, true));
    QCOMPARE(doc.count(), 3);
    doc.undo();
    QCOMPARE(doc.state().Values(2, 2), QStringLiteral("Орёлл"));
    doc.undo();
    doc.undo();
    QCOMPARE(doc.state().Values(1, 2), QStringLiteral("Тула"));

    // Typed back to what it was: no step is left, and no change.
    QVERIFY(store(doc, 1, 2, QStringLiteral("Тулаx"), true));
    QVERIFY(store(doc, 1, 2, QStringLiteral("Тула"), true));
    QCOMPARE(doc.count(), 0);
    QVERIFY(!doc.changed());

    // Typing does not merge into the step that was saved.
    QVERIFY(store(doc, 1, 2, QStringLiteral("Тулаx"), true));
    doc.markSaved();
    QVERIFY(store(doc, 1, 2, QStringLiteral("Тулаxy"), true));
    QCOMPARE(doc.count(), 2);
    doc.undo();
    QVERIFY(!doc.changed());
}

void TestKarvDocument::changedIsWhatTheFileWouldHold()
{
    KarvDocument doc;
    doc.replace(twoEntries());
    QSignalSpy changed(&doc, &KarvDocument::changedChanged);
    const auto lift = [&](int p) {
        doc.run(QStringLiteral("перемещение записи"),
                [p](KarvState& s) { return karv::exchangeEntries(s, p); });
    };
    // Two steps that undo each other.
    lift(1);
    QVERIFY(doc.changed());
    lift(1);
    QVERIFY(!doc.changed());
    QCOMPARE(doc.count(), 2);
    QCOMPARE(changed.size(), 2);
    doc.undo();
    QVERIFY(doc.changed());
    doc.markSaved();
    QVERIFY(!doc.changed());
    doc.undo();
    QVERIFY(doc.changed());
    doc.redo();
    QVERIFY(!doc.changed());

    // The window's size and the session's fields are no change.
    doc.setFormSize(9000, 8000);
    doc.setSearchWord(QStringLiteral("кот"));
    doc.setKarvPath(QStringLiteral("/tmp/x.karv"));
    QVERIFY(!doc.changed());

    // The lock is: the saved file holds another, whatever the history does.
    doc.setLockPass(*lockpass::hashPassword(QStringLiteral("ключ")));
    QVERIFY(doc.changed());
    lift(1);
    doc.undo();
    QVERIFY(doc.changed());
    doc.markSaved();
    QVERIFY(!doc.changed());
    doc.markUnsaved();
    QVERIFY(doc.changed());
}

void TestKarvDocument::fixedKarvUndoesNothing()
{
    KarvDocument doc;
    doc.replace(twoEntries());
    QSignalSpy fixed(&doc, &KarvDocument::fixedChanged);
    QVERIFY(store(doc, 1, 1, QStringLiteral("Рысь")));
    doc.setEditable(false);
    QCOMPARE(fixed.size(), 1);
    QCOMPARE(fixed.at(0).at(0).toBool(), true);
    QVERIFY(!doc.canUndo());
    QVERIFY(!doc.undo());
    QCOMPARE(doc.state().Values(1, 1), QStringLiteral("Рысь"));
    doc.setEditable(true);
    QVERIFY(doc.undo());
    QVERIFY(!doc.canUndo());
}

void TestKarvDocument::replaceStartsAnew()
{
    KarvDocument doc;
    QSignalSpy named(&doc, &KarvDocument::nameChanged);
    QSignalSpy replaced(&doc, &KarvDocument::replaced);
    const auto rename = [&doc](const QString& name) {
        doc.run(QStringLiteral("переименование карва"),
                [&](KarvState& s) { return layout::renameKarv(s, name); });
    };
    rename(QStringLiteral("Книги"));
    QVERIFY(doc.changed());
    QCOMPARE(named.size(), 1);
    doc.replace(twoEntries());
    QCOMPARE(replaced.size(), 1);
    QCOMPARE(doc.count(), 0);
    QVERIFY(!doc.changed());
    QCOMPARE(named.size(), 2);
    QCOMPARE(named.at(1).at(0).toString(), QStringLiteral("Звери"));
    rename(QStringLiteral("Книги"));
    QCOMPARE(named.size(), 3);
    doc.undo();
    QCOMPARE(named.size(), 4);
    QCOMPARE(doc.state().KarvName, QStringLiteral("Звери"));
}

// A control that keeps an empty list as one separator: the step that shows the new box takes
// that form, and its undo and redo with it; outside the showing of a step nothing is taken.
void TestKarvDocument::formValueSettlesOnlyWhileShown()
{
    KarvDocument doc;
    doc.replace(twoEntries());
    connect(&doc, &KarvDocument::stepDone, &doc,
            [&doc] { doc.settleFormValue(3, QString(karv::ItemSep)); });
    doc.run(QStringLiteral("добавление поля"), [](KarvState& s) {
        return layout::addBox(s, {karv::KindList, QStringLiteral("Список"), 1, QString(), 2300, 3000},
                              false);
    });
    QCOMPARE(doc.state().Format(3).FormValue, QString(karv::ItemSep));
    doc.undo();
    doc.redo();
    QCOMPARE(doc.state().Format(3).FormValue, QString(karv::ItemSep));
    doc.settleFormValue(3, QStringLiteral("x"));
    QCOMPARE(doc.state().Format(3).FormValue, QString(karv::ItemSep));
}

void TestKarvDocument::randomCommands()
{
    const quint32 seed = qEnvironmentVariableIsSet("ORDOLIN_DOCUMENT_SEED")
                             ? quint32(qEnvironmentVariableIntValue("ORDOLIN_DOCUMENT_SEED"))
                             : 20270101u;
    const int steps = qEnvironmentVariableIsSet("ORDOLIN_DOCUMENT_STEPS")
                          ? qEnvironmentVariableIntValue("ORDOLIN_DOCUMENT_STEPS")
                          : 3000;
    qInfo("seed %u, %d steps (ORDOLIN_DOCUMENT_SEED, ORDOLIN_DOCUMENT_STEPS)", seed, steps);

    KarvDocument doc;
    karvtest::KarvBuilder k = twoEntries();
    k.box(karv::KindList, QStringLiteral("Корм"), 4400, 1000, 1, QString(karv::ItemSep))
        .box(karv::KindPicture, QStringLiteral("Фото"), 4400, 3000, 11)
        .box(karv::KindText, QStringLiteral("Заметки"), 2300, 4000);
    doc.replace(k);
    QByteArray first = bytesOf(doc.state());
    QByteArray saved = first;
    // The karv at the newest step of the history, which redoing everything gives.
    QByteArray newest = first;
    QStringList recent;
    Commands commands(doc, seed);
    int deepest = 0;
    // The oldest step undo reaches, and how often the bound moved it.
    int bottom = 0;
    int rebased = 0;
    // Whether the history has reached its count of steps, from when on it cuts at the front.
    bool cut = false;
    QMap<QString, int> ran;

    for (int step = 1; step <= steps; ++step) {
        recent << commands.runOne();
        ++ran[recent.last().section(QLatin1Char(' '), 0, 1)];
        if (recent.size() > 8)
            recent.removeFirst();
        const auto where = [&] {
            return QStringLiteral("seed %1, step %2, after: %3")
                .arg(seed)
                .arg(step)
                .arg(recent.join(QStringLiteral(", ")))
                .toUtf8();
        };
        if (recent.last() == QStringLiteral("save"))
            saved = bytesOf(doc.state());
        const QByteArray now = bytesOf(doc.state());
        if (doc.index() == doc.count())
            newest = now;
        QVERIFY2(doc.changed() == (now != saved), where().constData());

        const int at = doc.index();
        while (doc.undo()) {
        }
        // Beyond its bound (or its count of steps) the history let its oldest steps go: the
        // oldest karv it reaches now is where undoing everything ends from here on. The bound
        // only moves that karv later; once the count of steps was reached, each new step may
        // cut the oldest off the front, which moves it although its index may stay or fall.
        cut = cut || doc.count() == KarvDocument::HistorySteps;
        if (doc.index() != bottom || cut) {
            QVERIFY2(doc.index() > bottom || cut, where().constData());
            bottom = doc.index();
            first = bytesOf(doc.state());
            ++rebased;
        }
        QVERIFY2(doc.index() == bottom, where().constData());
        QVERIFY2(bytesOf(doc.state()) == first, where().constData());
        QVERIFY2(doc.changed() == (first != saved), where().constData());
        while (doc.redo()) {
        }
        QVERIFY2(doc.index() == doc.count(), where().constData());
        QVERIFY2(bytesOf(doc.state()) == newest, where().constData());
        QVERIFY2(doc.changed() == (newest != saved), where().constData());
        // Back where the sequence stood, for the next command.
        while (doc.index() > at)
            doc.undo();
        QVERIFY2(bytesOf(doc.state()) == now, where().constData());
        QVERIFY2(doc.changed() == (now != saved), where().constData());
        deepest = std::max(deepest, doc.count());
    }
    QStringList kinds;
    for (auto it = ran.cbegin(); it != ran.cend(); ++it)
        kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    qInfo("commands run: %s", qPrintable(kinds.join(QStringLiteral(", "))));
    qInfo("%d steps in the history at the end, %d at the most, the oldest let go %d times; "
          "%d boxes, %d entries",
          doc.count(), deepest, rebased, int(doc.state().BoxCount), int(doc.state().EntryCount));
}

QTEST_GUILESS_MAIN(TestKarvDocument)
#include "tst_karvdocument.moc"
