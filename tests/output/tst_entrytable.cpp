// The entries table without a window: the one line each kind of cell shows, the columns in
// their order, the order of the rows by a column (numbers as numbers, Russian collation,
// empty values last) leaving the karv's own order alone, and the filter.

#include <QSignalSpy>
#include <QTest>

#include "output/entrytable.h"

using entrytable::Column;
using entrytable::EntryModel;
using karv::KarvState;

namespace {

const QChar Sep(11);

// Boxes: 1 Название (phrase), 2 Год (number), 3 Жанры (list); the title is box 1, the
// output order 3, 2, 1. One entry per row of `rows`.
KarvState books(const QList<QStringList>& rows)
{
    KarvState s;
    s.reset();
    s.BoxCount = 3;
    s.TitleBox = 1;
    s.OutOrder(1) = 3;
    s.OutOrder(2) = 2;
    s.OutOrder(3) = 1;
    for (const QStringList& values : rows) {
        const int p = karv::insertEntryAfter(s, s.EntryCount);
        for (int b = 1; b <= 3; ++b)
            karv::storeValue(s, p, b, values.value(b - 1));
    }
    return s;
}

const QList<Column> BookColumns{{1, QStringLiteral("Название"), karv::KindPhrase},
                                {2, QStringLiteral("Год"), karv::KindNumber},
                                {3, QStringLiteral("Жанры"), karv::KindList}};

QStringList column(const EntryModel& m, int c)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r, c), Qt::DisplayRole).toString();
    return out;
}

QList<int> entryOrder(const KarvState& s)
{
    QList<int> order;
    for (int p = 1; p <= s.EntryCount; ++p)
        order << s.EntryOrder(p);
    return order;
}

} // namespace

class TestEntryTable : public QObject {
    Q_OBJECT

private slots:
    void cellText_data();
    void cellText();
    void columnsTitleFirstThenOutputOrder();
    void rowsAndHeaders();
    void orderOfTheViewOnly_data();
    void orderOfTheViewOnly();
    void filterNarrowsAndKeepsTheOrder();
    void followsAChangeOfTheState();
    void cellsBeyondTheStateAreEmpty();
};

void TestEntryTable::cellText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("phrase") << int(karv::KindPhrase) << QStringLiteral("Война и мир")
                            << QStringLiteral("Война и мир");
    QTest::newRow("text: first line") << int(karv::KindText)
                                      << QStringLiteral("Первая строка\r\nвторая")
                                      << QStringLiteral("Первая строка");
    QTest::newRow("text: bare line feed") << int(karv::KindText) << QStringLiteral("а\nб")
                                          << QStringLiteral("а");
    QTest::newRow("list: items joined") << int(karv::KindList)
                                        << QString(Sep) + "роман" + Sep + " эпопея " + Sep
                                        << QStringLiteral("роман; эпопея");
    QTest::newRow("list: unpacked value") << int(karv::KindList) << QStringLiteral("одно")
                                          << QStringLiteral("одно");
    QTest::newRow("list: empty") << int(karv::KindList) << QString(Sep) << QString();
    QTest::newRow("picture: file name") << int(karv::KindPicture)
                                        << QStringLiteral(".\\Книги\\обложка 1.jpg")
                                        << QStringLiteral("обложка 1.jpg");
    QTest::newRow("picture: slash") << int(karv::KindPicture) << QStringLiteral("a/b/c.png")
                                    << QStringLiteral("c.png");
    QTest::newRow("number") << int(karv::KindNumber) << QStringLiteral(" 1869 ")
                            << QStringLiteral("1869");
    QTest::newRow("number box holding a text") << int(karv::KindNumber) << QStringLiteral("около 1900")
                                               << QStringLiteral("около 1900");
    QTest::newRow("word box shows nothing") << int(karv::KindWord) << QStringLiteral("скрыто")
                                            << QString();
    QTest::newRow("long line cut") << int(karv::KindPhrase) << QString(5000, QLatin1Char('x'))
                                   << QString(1000, QLatin1Char('x'));
}

void TestEntryTable::cellText()
{
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(entrytable::cellText(kind, value), shown);
}

void TestEntryTable::columnsTitleFirstThenOutputOrder()
{
    KarvState s = books({});
    QCOMPARE(entrytable::columnBoxes(s), (std::vector<int>{1, 3, 2}));
    s.TitleBox = 2;
    QCOMPARE(entrytable::columnBoxes(s), (std::vector<int>{2, 3, 1}));
    s.TitleBox = karv::NoTitleBox;
    QCOMPARE(entrytable::columnBoxes(s), (std::vector<int>{3, 2, 1}));
    QCOMPARE(entrytable::columnTitle({4, QString(), karv::KindPhrase}), QStringLiteral("Поле 4"));
}

void TestEntryTable::rowsAndHeaders()
{
    const KarvState s = books({{"Война и мир", "1869", QString(Sep) + "роман"},
                               {"Анна Каренина", "1877", QString()}});
    EntryModel m(s);
    m.follow(BookColumns, {});
    QCOMPARE(m.rowCount(), 2);
    QCOMPARE(m.columnCount(), 3);
    QCOMPARE(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Год"));
    QCOMPARE(m.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("002"));
    QCOMPARE(column(m, 0), (QStringList{"Война и мир", "Анна Каренина"}));
    QCOMPARE(column(m, 2), (QStringList{"роман", ""}));
    QCOMPARE(m.data(m.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
    QCOMPARE(m.data(m.index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, 0);
    QCOMPARE(m.positionAt(1), 2);
    QCOMPARE(m.rowOf(2), 1);
    QCOMPARE(m.rowOf(3), -1);
}

void TestEntryTable::orderOfTheViewOnly_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("titles");

    // Years 1869, (none), 9, "около", 1870: numbers as numbers (9 before 1869), a text in a
    // number box after them, the empty value last in both directions.
    QTest::newRow("year up") << 1 << false
                             << QStringList{"Б", "в", "Ё", "а", "Г"};
    QTest::newRow("year down, empty still last") << 1 << true
                                                 << QStringList{"Ё", "в", "Б", "а", "Г"};
    // Russian collation ignoring case: а Б в Г Ё.
    QTest::newRow("title up") << 0 << false << QStringList{"а", "Б", "в", "Г", "Ё"};
    QTest::newRow("title down") << 0 << true << QStringList{"Ё", "Г", "в", "Б", "а"};
}

void TestEntryTable::orderOfTheViewOnly()
{
    QFETCH(int, column);
    QFETCH(bool, descending);
    QFETCH(QStringList, titles);
    const KarvState s = books({{"в", "1869"}, {"Г", ""}, {"Б", "9"}, {"а", "около"}, {"Ё", "1870"}});
    EntryModel m(s);
    m.follow(BookColumns, {});
    const QList<int> before = entryOrder(s);
    m.sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QCOMPARE(::column(m, 0), titles);
    QCOMPARE(entryOrder(s), before);
    QCOMPARE(m.sortBox(), BookColumns.at(column).box);
    // Column -1 gives back the karv's order.
    m.sort(-1, Qt::AscendingOrder);
    QCOMPARE(::column(m, 0), (QStringList{"в", "Г", "Б", "а", "Ё"}));
    QCOMPARE(m.sortBox(), 0);
}

void TestEntryTable::filterNarrowsAndKeepsTheOrder()
{
    const KarvState s = books({{"в"}, {"а"}, {"б"}});
    EntryModel m(s);
    m.follow(BookColumns, {});
    m.sort(0, Qt::AscendingOrder);
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    m.follow(BookColumns, {true, true, false, true});
    QCOMPARE(::column(m, 0), (QStringList{"б", "в"}));
    QCOMPARE(m.rowOf(2), -1);
    QCOMPARE(m.rowOf(3), 0);
    // The columns stay: their widths are the view's.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(reset.count(), 0);
    m.follow(BookColumns, {});
    QCOMPARE(::column(m, 0), (QStringList{"а", "б", "в"}));
}

void TestEntryTable::followsAChangeOfTheState()
{
    KarvState s = books({{"в"}, {"а"}});
    EntryModel m(s);
    m.follow(BookColumns, {});
    m.sort(0, Qt::AscendingOrder);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(&m, &QAbstractItemModel::layoutChanged);
    // A value typed: the row moves to its new place in the view's order.
    karv::storeValue(s, 2, 1, QStringLiteral("г"));
    m.follow(BookColumns, {});
    QCOMPARE(::column(m, 0), (QStringList{"в", "г"}));
    QCOMPARE(moved.count(), 1);
    QVERIFY(changed.count() >= 1);
    // An entry added; a box renamed is a header change only.
    karv::insertEntryAfter(s, 2);
    karv::storeValue(s, 3, 1, QStringLiteral("б"));
    QList<Column> renamed = BookColumns;
    renamed[0].header = QStringLiteral("Книга");
    QSignalSpy headers(&m, &QAbstractItemModel::headerDataChanged);
    m.follow(renamed, {});
    QCOMPARE(::column(m, 0), (QStringList{"б", "в", "г"}));
    QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Книга"));
    QVERIFY(headers.count() >= 1);
    // A column gone: the table is laid out anew, the order by it dropped.
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    m.follow(renamed.mid(1), {});
    QCOMPARE(reset.count(), 1);
    QCOMPARE(m.columnCount(), 2);
    QCOMPARE(m.sortBox(), 0);
}

// Between a change of the state and the model being told, the view may paint.
void TestEntryTable::cellsBeyondTheStateAreEmpty()
{
    KarvState s = books({{"а"}, {"б"}});
    EntryModel m(s);
    m.follow(BookColumns, {});
    karv::removeEntry(s, 2);
    karv::removeEntry(s, 1);
    QCOMPARE(m.rowCount(), 2);
    QVERIFY(m.data(m.index(1, 0), Qt::DisplayRole).toString().isEmpty());
    m.follow(BookColumns, {});
    QCOMPARE(m.rowCount(), 0);
}

QTEST_MAIN(TestEntryTable)
#include "tst_entrytable.moc"
