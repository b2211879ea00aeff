// Searching every box: folding of case and ё, what each kind offers to a search, the next
// entry found with its box and the wrap round, and the positions a filter keeps.
#include "output/findall.h"

#include <QTest>

namespace {

const QChar Sep(11);

// Boxes of every kind; the output order puts the list before the phrase. Rows and list
// positions differ, so a result by row would show.
karv::KarvState everyKind()
{
    karv::KarvState s;
    s.reset();
    s.BoxCount = 6;
    s.Format(1) = {karv::KindWord, QStringLiteral("Метка"), 1, QString(), 0, 0};
    s.Format(2) = {karv::KindPhrase, QStringLiteral("Автор"), 1, QString(), 0, 0};
    s.Format(3) = {karv::KindText, QStringLiteral("Заметки"), 1, QString(), 0, 0};
    s.Format(4) = {karv::KindPicture, QStringLiteral("Обложка"), 1, QString(), 0, 0};
    s.Format(5) = {karv::KindList, QStringLiteral("Жанры"), 1, QString(), 0, 0};
    s.Format(6) = {karv::KindNumber, QStringLiteral("Год"), 1, QString(), 0, 0};
    const int order[] = {5, 2, 1, 3, 4, 6};
    for (int k = 1; k <= 6; ++k)
        s.OutOrder(k) = static_cast<std::int16_t>(order[k - 1]);
    s.EntryCount = 4;
    const int rows[] = {3, 1, 4, 2};
    for (int p = 1; p <= 4; ++p)
        s.EntryOrder(p) = static_cast<std::int16_t>(rows[p - 1]);
    // Position 1 (row 3)
    s.Values(3, 1) = QStringLiteral("секрет");
    s.Values(3, 2) = QStringLiteral("Пётр Ершов");
    s.Values(3, 4) = QStringLiteral(".\\Книги\\КОНЁК.jpg");
    // Position 2 (row 1)
    s.Values(1, 2) = QStringLiteral("Лев Толстой");
    s.Values(1, 3) = QStringLiteral("Первая строка\r\nВторая СТРОКА про ёжика");
    s.Values(1, 6) = QStringLiteral("1869");
    // Position 3 (row 4)
    s.Values(4, 2) = QStringLiteral("Anna Karenina");
    s.Values(4, 5) = Sep + QStringLiteral("роман") + Sep + QStringLiteral("Драма");
    // Position 4 (row 2): the picture folder is named like a word elsewhere
    s.Values(2, 4) = QStringLiteral(".\\Драма\\cover.png");
    return s;
}

} // namespace

class TestFindAll : public QObject {
    Q_OBJECT
private slots:
    void fold_data();
    void fold();
    void findsInEveryKind_data();
    void findsInEveryKind();
    void nextWrapsRound();
    void emptyTextAndNoEntries();
    void filterKeepsMatchesAndForm();
    void kindsFromControlsDecide();
    void keptPosition_data();
    void keptPosition();
    void spanOf_data();
    void spanOf();
    void countHolding();
};

void TestFindAll::fold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("cyrillic") << "ПЁТР Ёлкин" << "петр елкин";
    QTest::newRow("latin") << "Anna KARENINA" << "anna karenina";
    QTest::newRow("digits kept") << "1869 г." << "1869 г.";
    QTest::newRow("yo lower") << "ёж" << "еж";
}

void TestFindAll::fold()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(findall::fold(text), folded);
}

// Each search from the form row: the position found and the box that holds the text.
void TestFindAll::findsInEveryKind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("box");
    QTest::newRow("phrase, other case") << "толстой" << 2 << 2;
    QTest::newRow("phrase, е for ё") << "петр" << 1 << 2;
    QTest::newRow("phrase, ё for е") << "пётр ёршов" << 1 << 2;
    QTest::newRow("second line of a text") << "вторая строка" << 2 << 3;
    QTest::newRow("text, е for ё") << "ежика" << 2 << 3;
    QTest::newRow("list item") << "драма" << 3 << 5;
    QTest::newRow("latin") << "KARENINA" << 3 << 2;
    QTest::newRow("number") << "186" << 2 << 6;
    QTest::newRow("picture by its file name") << "конек" << 1 << 4;
    QTest::newRow("picture extension") << ".PNG" << 4 << 4;
    QTest::newRow("picture folder not searched") << "книги" << 0 << 0;
    QTest::newRow("word box never shown") << "секрет" << 0 << 0;
    QTest::newRow("across two lines") << "строка\r\nвторая" << 2 << 3;
    QTest::newRow("nowhere") << "Пушкин" << 0 << 0;
}

void TestFindAll::findsInEveryKind()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, box);
    const karv::KarvState s = everyKind();
    const std::optional<findall::Hit> hit = findall::findNext(s, findall::formatKinds(s), 0, text);
    QCOMPARE(hit.has_value(), position != 0);
    if (hit) {
        QCOMPARE(hit->position, position);
        QCOMPARE(hit->box, box);
    }
}

// "р" stands in positions 1 to 3 only (the "cover" of position 4 is Latin); the search
// goes on after the current entry, comes round, and names the first box in output order.
void TestFindAll::nextWrapsRound()
{
    const karv::KarvState s = everyKind();
    const std::vector<int> kinds = findall::formatKinds(s);
    auto next = [&](int current) { return findall::findNext(s, kinds, current, QStringLiteral("Р")); };
    QCOMPARE(next(0)->position, 1);
    QCOMPARE(next(0)->box, 2);
    QCOMPARE(next(1)->position, 2);
    QCOMPARE(next(1)->box, 3);
    // The list of position 3 comes before its phrase in output order.
    QCOMPARE(next(2)->position, 3);
    QCOMPARE(next(2)->box, 5);
    QCOMPARE(next(3)->position, 1);
    QCOMPARE(next(4)->position, 1);
}

void TestFindAll::emptyTextAndNoEntries()
{
    const karv::KarvState s = everyKind();
    const std::vector<int> kinds = findall::formatKinds(s);
    QCOMPARE(findall::findNext(s, kinds, 4, QString())->position, 1);
    QCOMPARE(findall::findNext(s, kinds, 2, QString())->position, 3);
    QCOMPARE(findall::findNext(s, kinds, 2, QString())->box, 0);
    // The only match is the current entry: it is found again.
    QCOMPARE(findall::findNext(s, kinds, 3, QStringLiteral("karenina"))->position, 3);
    karv::KarvState none;
    none.reset();
    QVERIFY(!findall::findNext(none, {}, 0, QString()));
}

void TestFindAll::filterKeepsMatchesAndForm()
{
    const karv::KarvState s = everyKind();
    const std::vector<int> kinds = findall::formatKinds(s);
    QCOMPARE(findall::filterShown(s, kinds, QStringLiteral("СТРОКА")),
             (std::vector<bool>{true, false, true, false, false}));
    QCOMPARE(findall::filterShown(s, kinds, QStringLiteral("нигде")),
             (std::vector<bool>{true, false, false, false, false}));
    QCOMPARE(findall::filterShown(s, kinds, QString()),
             (std::vector<bool>(5, true)));
    QCOMPARE(findall::filterShown(s, kinds, QStringLiteral("o")),   // Latin o
             (std::vector<bool>{true, false, false, false, true}));
}

// The window passes the kinds its boxes have now: a picture box retyped to a phrase is
// searched whole, its folder included, before the box table knows of the change.
void TestFindAll::kindsFromControlsDecide()
{
    const karv::KarvState s = everyKind();
    std::vector<int> kinds = findall::formatKinds(s);
    QCOMPARE(findall::filterShown(s, kinds, QStringLiteral("книги"))[1], false);
    kinds[3] = karv::KindPhrase;
    QCOMPARE(findall::filterShown(s, kinds, QStringLiteral("книги"))[1], true);
}

void TestFindAll::keptPosition_data()
{
    QTest::addColumn<QList<bool>>("shown");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("kept");
    const QList<bool> someShown{true, false, true, false, true};
    QTest::newRow("shown stays") << someShown << 2 << 2;
    QTest::newRow("hidden gives way to the first match") << someShown << 3 << 2;
    QTest::newRow("the first entry hidden") << someShown << 1 << 2;
    QTest::newRow("the form row stays") << someShown << 0 << 0;
    QTest::newRow("nothing matches: the form row") << QList<bool>{true, false, false} << 2 << 0;
    QTest::newRow("no selection stays none") << someShown << -1 << -1;
}

void TestFindAll::keptPosition()
{
    QFETCH(QList<bool>, shown);
    QFETCH(int, current);
    QFETCH(int, kept);
    QCOMPARE(findall::keptPosition(std::vector<bool>(shown.begin(), shown.end()), current), kept);
}

void TestFindAll::spanOf_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");   // -1: no span
    QTest::addColumn<int>("length");
    QTest::newRow("phrase, case and ё") << int(karv::KindPhrase) << "Пётр Ёлкин" << "елк" << 5 << 3;
    QTest::newRow("text, second line") << int(karv::KindText) << "раз\r\nДва" << "два" << 5 << 3;
    QTest::newRow("picture, its file name only") << int(karv::KindPicture) << ".\\книги\\книги.png"
                                                 << "книги" << 8 << 5;
    QTest::newRow("word box: never") << int(karv::KindWord) << "секрет" << "секрет" << -1 << 0;
    QTest::newRow("not held") << int(karv::KindPhrase) << "Пётр" << "лев" << -1 << 0;
    QTest::newRow("empty text") << int(karv::KindPhrase) << "Пётр" << "" << -1 << 0;
}

void TestFindAll::spanOf()
{
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    const std::optional<findall::Span> span = findall::spanOf(kind, value, text);
    QCOMPARE(span.has_value(), start >= 0);
    if (span) {
        QCOMPARE(span->start, start);
        QCOMPARE(span->length, length);
    }
}

void TestFindAll::countHolding()
{
    const karv::KarvState s = everyKind();
    const std::vector<int> kinds = findall::formatKinds(s);
    QCOMPARE(findall::countHolding(s, kinds, QStringLiteral("ТОЛСТОЙ")), 1);
    QCOMPARE(findall::countHolding(s, kinds, QStringLiteral("секрет")), 0);   // a word box only
    QCOMPARE(findall::countHolding(s, kinds, QStringLiteral("нет такого")), 0);
}

QTEST_APPLESS_MAIN(TestFindAll)
#include "tst_findall.moc"
