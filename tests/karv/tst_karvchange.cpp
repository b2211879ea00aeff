// A step recorded from the state before and after a command: undone, the state and the file
// it writes are as before, byte for byte; done again, as after. Typing into one cell merges.

#include "karv/karvchange.h"

#include <QTest>
#include <functional>

#include "coder/coder.h"
#include "karv/karvfile.h"
#include "karv/karvstate.h"
#include "layout/boxrules.h"
#include "layout/boxsteps.h"

using namespace karv;
using Command = std::function<bool(KarvState&)>;
Q_DECLARE_METATYPE(Command)

namespace {

// Three boxes (a phrase titling the entries, a picture, a list) and four entries.
KarvState sample()
{
    KarvState s;
    s.KarvName = QStringLiteral("Звери");
    s.FormWidth = 9000;
    s.FormHeight = 8000;
    s.BoxCount = 3;
    s.Format(1) = {KindPhrase, QStringLiteral("Имя"), 1, QStringLiteral("?"), 2200, 900};
    s.Format(2) = {KindPicture, QStringLiteral("Фото"), 11, QString(), 4000, 900};
    s.Format(3) = {KindList, QStringLiteral("Корм"), 1, QStringLiteral("\x0b"), 2200, 3000};
    s.TitleBox = 1;
    const QStringList names = {QStringLiteral("Кот"), QStringLiteral("Пёс"), QStringLiteral("Ёж"),
                               QStringLiteral("Уж")};
    for (int p = 1; p <= names.size(); ++p) {
        insertEntryAfter(s, p - 1);
        s.Values(s.EntryOrder(p), 1) = names[p - 1];
        s.Values(s.EntryOrder(p), 2) = QStringLiteral(".\\Звери\\%1.bmp").arg(p);
        s.Values(s.EntryOrder(p), 3) = QStringLiteral("\x0bмясо\x0bрыба");
    }
    exchangeEntries(s, 2);   // rows and positions differ
    return s;
}

QByteArray fileOf(const KarvState& s)
{
    const std::optional<QByteArray> bytes = karvfile::writeKarv(s, Coder());
    return bytes.value_or(QByteArrayLiteral("<not written>"));
}

// Every field a step may alter.
void compareSteppedFields(const KarvState& a, const KarvState& b)
{
    QVERIFY(a.Values == b.Values);
    QVERIFY(a.EntryOrder == b.EntryOrder);
    QVERIFY(a.Format == b.Format);
    QVERIFY(a.OutOrder == b.OutOrder);
    QCOMPARE(a.EntryCount, b.EntryCount);
    QCOMPARE(a.BoxCount, b.BoxCount);
    QCOMPARE(a.TitleBox, b.TitleBox);
    QCOMPARE(a.KarvName, b.KarvName);
    QCOMPARE(a.FormWidth, b.FormWidth);
    QCOMPARE(a.FormHeight, b.FormHeight);
}

} // namespace

class TestKarvChange : public QObject {
    Q_OBJECT
private slots:
    void undoRedoEveryCommand_data();
    void undoRedoEveryCommand();
    void nothingChangedIsNoStep();
    void onlyDifferingCellsAreKept();
    void typingMerges_data();
    void typingMerges();
    void bytesCountTheTexts();
};

void TestKarvChange::undoRedoEveryCommand_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<int>("cells");   // value cells the step keeps
    auto row = [](const char* name, Command c, int cells) { QTest::newRow(name) << c << cells; };
    // The new row takes the form values; the picture's empty one is what the row held.
    row("add an entry after the form row",
        [](KarvState& s) { return insertEntryAfter(s, 0) != 0; }, 2);
    row("add an entry in the middle", [](KarvState& s) { return insertEntryAfter(s, 2) != 0; }, 2);
    // Position 1 is row 1; the last row (4) moves into it, its list value the same.
    row("remove the first entry", [](KarvState& s) { return removeEntry(s, 1); }, 2);
    // The row keeps its values beyond EntryCount.
    row("remove the last entry",
        [](KarvState& s) { return removeEntry(s, s.EntryCount); }, 0);
    row("move an entry", [](KarvState& s) { return exchangeEntries(s, 1); }, 0);
    row("type into an entry",
        [](KarvState& s) { return storeValue(s, 3, 1, QStringLiteral("Ёжик")); }, 1);
    row("type into the form row",
        [](KarvState& s) { return storeValue(s, 0, 1, QStringLiteral("??")); }, 0);
    row("add a box", [](KarvState& s) {
        return layout::addBox(s, {KindText, QStringLiteral("Заметки"), 1, QString(), 5000, 4000},
                              true);
    }, 0);
    row("retype the list box",
        [](KarvState& s) { return layout::retypeBox(s, 3, KindPhrase, QStringLiteral("х")); }, 0);
    row("retype the title box to a word",
        [](KarvState& s) { return layout::retypeBox(s, 1, KindWord, QString()); }, 0);
    row("header position", [](KarvState& s) { return layout::setHeadPose(s, 2, 7); }, 0);
    row("header", [](KarvState& s) { return layout::setHeader(s, 2, QStringLiteral("Снимок")); }, 0);
    row("drag a box", [](KarvState& s) { return layout::placeBox(s, 3, 6000.4, 5000.6); }, 0);
    row("title box", [](KarvState& s) { return layout::setTitle(s, 3); }, 0);
    row("no title box", [](KarvState& s) { return layout::setTitle(s, NoTitleBox); }, 0);
    row("name", [](KarvState& s) { return layout::renameKarv(s, QStringLiteral("Зоопарк")); }, 4);
    // Boxes 2 and 3 move down a column; the emptied last column differs too.
    row("remove the title box",
        [](KarvState& s) { return layout::removeBox(s, 1).has_value(); }, 12);
    row("output order",
        [](KarvState& s) { return layout::applyOrder(s, {2, 0, 1}); }, 0);
    // The card's size alone, as the window reads it back before a save.
    row("card size", [](KarvState& s) {
        s.FormWidth = 9600;
        s.FormHeight = 7200;
        return true;
    }, 0);
    row("card width with a box", [](KarvState& s) {
        s.FormWidth = 12000;
        return layout::placeBox(s, 2, 10000, 900);
    }, 0);
}

void TestKarvChange::undoRedoEveryCommand()
{
    QFETCH(Command, command);
    QFETCH(int, cells);
    KarvState s = sample();
    const KarvState before = s;
    const QByteArray fileBefore = fileOf(s);

    const karvchange::Recorded r = karvchange::record(s, command);
    QVERIFY(r.result);
    QVERIFY(!r.change.empty());
    QCOMPARE(int(r.change.cells.size()), cells);
    const KarvState after = s;
    const QByteArray fileAfter = fileOf(s);
    QVERIFY(fileAfter != fileBefore);

    karvchange::apply(s, r.change, karvchange::Direction::Undo);
    compareSteppedFields(s, before);
    QCOMPARE(fileOf(s), fileBefore);
    karvchange::apply(s, r.change, karvchange::Direction::Redo);
    compareSteppedFields(s, after);
    QCOMPARE(fileOf(s), fileAfter);
    // Undone twice over, the state is still the one before.
    karvchange::apply(s, r.change, karvchange::Direction::Undo);
    karvchange::apply(s, r.change, karvchange::Direction::Undo);
    QCOMPARE(fileOf(s), fileBefore);
}

void TestKarvChange::nothingChangedIsNoStep()
{
    KarvState s = sample();
    const karvchange::Recorded same = karvchange::record(
        s, [](KarvState& t) { return storeValue(t, 1, 1, t.Values(t.EntryOrder(1), 1)); });
    QVERIFY(!same.result);
    QVERIFY(same.change.empty());
    // A cell given equal characters in a text of its own is no change either.
    const karvchange::Recorded copy = karvchange::record(s, [](KarvState& t) {
        QString& v = t.Values(1, 1);
        v = QString(v.constData(), v.size());
        return true;
    });
    QVERIFY(copy.result);
    QVERIFY(copy.change.empty());
    // Changed, the lock and the paths are no part of a step.
    const karvchange::Recorded other = karvchange::record(s, [](KarvState& t) {
        t.Changed = true;
        t.LockPass = QStringLiteral("x");
        t.KarvPath = QStringLiteral("/tmp/a.karv");
        t.Editable = false;
        return true;
    });
    QVERIFY(other.change.empty());
}

void TestKarvChange::onlyDifferingCellsAreKept()
{
    KarvState s = sample();
    for (int r = 1; r <= MaxEntries; ++r)
        for (int b = 1; b <= 40; ++b)
            s.Values(r, b) = QStringLiteral("v%1.%2").arg(r).arg(b);
    s.EntryCount = MaxEntries - 1;
    for (int p = 1; p <= s.EntryCount; ++p)
        s.EntryOrder(p) = static_cast<std::int16_t>(p);
    const karvchange::Recorded r =
        karvchange::record(s, [](KarvState& t) { return exchangeEntries(t, 10); });
    QVERIFY(r.change.cells.empty());
    QCOMPARE(int(r.change.entryOrder.size()), 2);
    QCOMPARE(r.change.entryOrder[0].index, 10);
    QCOMPARE(r.change.entryOrder[0].before, std::int16_t(10));
    QCOMPARE(r.change.entryOrder[0].after, std::int16_t(11));
    QVERIFY(!r.change.touchesLayout());
    // Removing an entry from the middle moves the last row's 40 values into its row.
    const karvchange::Recorded removed =
        karvchange::record(s, [](KarvState& t) { return removeEntry(t, 5); });
    QCOMPARE(int(removed.change.cells.size()), 40);
    QVERIFY(removed.change.entryCount);
    QCOMPARE(removed.change.entryCount->before, std::int16_t(MaxEntries - 1));
}

void TestKarvChange::typingMerges_data()
{
    QTest::addColumn<int>("p2");
    QTest::addColumn<int>("b2");
    QTest::addColumn<bool>("merges");
    QTest::newRow("same cell") << 2 << 1 << true;
    QTest::newRow("same box, other entry") << 3 << 1 << false;
    QTest::newRow("same entry, other box") << 2 << 2 << false;
    QTest::newRow("form row after an entry") << 0 << 1 << false;
}

void TestKarvChange::typingMerges()
{
    QFETCH(int, p2);
    QFETCH(int, b2);
    QFETCH(bool, merges);
    KarvState s = sample();
    const QByteArray fileBefore = fileOf(s);
    karvchange::Recorded first =
        karvchange::record(s, [](KarvState& t) { return storeValue(t, 2, 1, QStringLiteral("П")); });
    const karvchange::Recorded second = karvchange::record(
        s, [&](KarvState& t) { return storeValue(t, p2, b2, QStringLiteral("Пу")); });
    QCOMPARE(karvchange::mergeTyping(first.change, second.change), merges);
    if (!merges)
        return;
    const QByteArray fileAfter = fileOf(s);
    karvchange::apply(s, first.change, karvchange::Direction::Undo);
    QCOMPARE(fileOf(s), fileBefore);
    karvchange::apply(s, first.change, karvchange::Direction::Redo);
    QCOMPARE(fileOf(s), fileAfter);

    // The form row merges the same way, and with nothing but typing.
    karvchange::Recorded form =
        karvchange::record(s, [](KarvState& t) { return storeValue(t, 0, 1, QStringLiteral("а")); });
    const karvchange::Recorded form2 =
        karvchange::record(s, [](KarvState& t) { return storeValue(t, 0, 1, QStringLiteral("аб")); });
    QVERIFY(karvchange::mergeTyping(form.change, form2.change));
    QCOMPARE(form.change.format.front().after.FormValue, QStringLiteral("аб"));
    const karvchange::Recorded header = karvchange::record(
        s, [](KarvState& t) { return layout::setHeader(t, 1, QStringLiteral("Кличка")); });
    QVERIFY(!karvchange::mergeTyping(form.change, header.change));
    const karvchange::Recorded added =
        karvchange::record(s, [](KarvState& t) { return insertEntryAfter(t, 0) != 0; });
    QVERIFY(!karvchange::mergeTyping(first.change, added.change));
}

void TestKarvChange::bytesCountTheTexts()
{
    KarvState s = sample();
    const QString longText(10000, QLatin1Char('x'));
    const karvchange::Recorded r =
        karvchange::record(s, [&](KarvState& t) { return storeValue(t, 1, 1, longText); });
    // The old value and the new one, two bytes a character, and the record.
    QVERIFY(r.change.bytes() >= std::size_t(2 * (10000 + 3)) + sizeof(karvchange::Cell));
    QVERIFY(r.change.bytes() < std::size_t(2 * 10003) + 1024);
}

QTEST_APPLESS_MAIN(TestKarvChange)
#include "tst_karvchange.moc"
