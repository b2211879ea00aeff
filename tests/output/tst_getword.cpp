#include "output/getword.h"

#include <QTest>

#include <stdexcept>

using output::GetWord;

namespace {

const QString Sep(QChar(11));
const QString ListPair = Sep + Sep;

} // namespace

class TestGetWord : public QObject {
    Q_OBJECT

private slots:
    void plainExtraction_data();
    void plainExtraction();
    void containMode_data();
    void containMode();
    void refusesNumBelowOne_data();
    void refusesNumBelowOne();
    void argumentsAreNotChanged();
    void walksEveryItemOfALongPackedList();
};

void TestGetWord::plainExtraction_data()
{
    QTest::addColumn<QString>("frase");
    QTest::addColumn<QString>("divis");
    QTest::addColumn<int>("num");
    QTest::addColumn<QString>("expected");

    const QString spaced = QStringLiteral("one two  three");
    const QStringList spacedWords{"one", "two", "", "three", ""};
    for (int n = 1; n <= spacedWords.size(); ++n)
        QTest::addRow("space mode, word %d", n) << spaced << QStringLiteral("  ") << n << spacedWords[n - 1];

    const QString plussed = QStringLiteral("+кот+ собака ++пёс");
    const QStringList plussedWords{"кот", "собака", "", "пёс", ""};
    for (int n = 1; n <= plussedWords.size(); ++n)
        QTest::addRow("plus separator, word %d", n) << plussed << QStringLiteral("++") << n << plussedWords[n - 1];

    const QString packed = Sep + "a" + Sep + "b" + Sep + "c";
    const QStringList items{"a", "b", "c", ""};
    for (int n = 1; n <= items.size(); ++n)
        QTest::addRow("list separator, item %d", n) << packed << ListPair << n << items[n - 1];
    QTest::newRow("list item keeps inner line breaks and tabs")
        << Sep + " x\r\n\ty " + Sep + "z" << ListPair << 1 << QStringLiteral("x\r\n\ty");
    QTest::newRow("empty list item") << Sep + Sep + "b" << ListPair << 1 << QString();

    for (int n : {1, 2, 7}) {
        QTest::addRow("no delimiter, word %d", n) << QStringLiteral("abc") << QStringLiteral("++") << n << QString();
        QTest::addRow("no closing pair, word %d", n) << QStringLiteral("abc") << QStringLiteral("()") << n << QString();
        QTest::addRow("empty text, space mode, word %d", n) << QString() << QStringLiteral("  ") << n << QString();
        QTest::addRow("empty text, separator, word %d", n) << QString() << ListPair << n << QString();
        QTest::addRow("empty text, brackets, word %d", n) << QString() << QStringLiteral("()") << n << QString();
    }

    const QString nested = QStringLiteral("f(a(b)c)d(e");
    const QStringList bracketed{"a(b)c", "b", "e", ""};
    for (int n = 1; n <= bracketed.size(); ++n)
        QTest::addRow("brackets, word %d", n) << nested << QStringLiteral("()") << n << bracketed[n - 1];
    QTest::newRow("brackets, stray closer before") << QStringLiteral(")(x)y)") << QStringLiteral("()") << 1
                                                   << QStringLiteral("x");

    QTest::newRow("empty divis, single word") << QStringLiteral("x") << QString() << 1 << QStringLiteral("x");
    QTest::newRow("empty divis, second word") << QStringLiteral("x y") << QString() << 2 << QStringLiteral("y");
    QTest::newRow("one-character divis closes at a space")
        << QStringLiteral("f(a b") << QStringLiteral("(") << 1 << QStringLiteral("a");
    QTest::newRow("leading space") << QStringLiteral(" lead") << QStringLiteral("  ") << 1 << QStringLiteral("lead");
    QTest::newRow("case differs") << QStringLiteral("aXbxc") << QStringLiteral("xx") << 1 << QStringLiteral("c");
    QTest::newRow("space opens, other closes")
        << QStringLiteral("ab) cd) e") << QStringLiteral(" )") << 2 << QStringLiteral("cd");
}

void TestGetWord::plainExtraction()
{
    QFETCH(QString, frase);
    QFETCH(QString, divis);
    QFETCH(int, num);
    QFETCH(QString, expected);
    QCOMPARE(GetWord(frase, num, divis), expected);
}

void TestGetWord::containMode_data()
{
    QTest::addColumn<QString>("frase");
    QTest::addColumn<int>("num");
    QTest::addColumn<QString>("contain");
    QTest::addColumn<QString>("expected");

    const QString words = QStringLiteral("alpha beta gamma alphabet");
    QTest::newRow("first holder") << words << 1 << "alp" << QStringLiteral("alpha");
    QTest::newRow("second holder") << words << 2 << "alp" << QStringLiteral("alphabet");
    QTest::newRow("no third holder") << words << 3 << "alp" << QString();
    QTest::newRow("empty word ends a pass") << QStringLiteral("xa  xb") << 1 << "xb" << QString();
    QTest::newRow("next pass goes on after the empty word") << QStringLiteral("xa  xb") << 2 << "xb"
                                                            << QStringLiteral("xb");
    QTest::newRow("case differs") << words << 1 << "ALP" << QString();
}

void TestGetWord::containMode()
{
    QFETCH(QString, frase);
    QFETCH(int, num);
    QFETCH(QString, contain);
    QFETCH(QString, expected);
    QCOMPARE(GetWord(frase, num, QStringLiteral("  "), contain), expected);
}

void TestGetWord::refusesNumBelowOne_data()
{
    QTest::addColumn<int>("num");
    QTest::addColumn<QString>("contain");
    QTest::newRow("0, plain") << 0 << QString();
    QTest::newRow("-1, plain") << -1 << QString();
    QTest::newRow("0, contain") << 0 << QStringLiteral("a");
}

void TestGetWord::refusesNumBelowOne()
{
    QFETCH(int, num);
    QFETCH(QString, contain);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, GetWord(QStringLiteral("a b"), num, QStringLiteral("  "), contain));
}

void TestGetWord::argumentsAreNotChanged()
{
    const QString frase = QStringLiteral("  a  ");
    const QString divis = QStringLiteral("  ");
    const QString contain = QStringLiteral("a");
    QCOMPARE(GetWord(frase, 2, divis, contain), QStringLiteral("a"));
    QCOMPARE(frase, QStringLiteral("  a  "));
    QCOMPARE(divis, QStringLiteral("  "));
    QCOMPARE(contain, QStringLiteral("a"));
}

// The box control takes a packed list apart item by item; every item comes back whole,
// and the one after the last is empty.
void TestGetWord::walksEveryItemOfALongPackedList()
{
    QString packed;
    for (int i = 1; i <= 2000; ++i)
        packed += Sep + QStringLiteral("пункт %1").arg(i);
    for (int i = 1; i <= 2000; ++i)
        QCOMPARE(GetWord(packed, i, ListPair), QStringLiteral("пункт %1").arg(i));
    QCOMPARE(GetWord(packed, 2001, ListPair), QString());
}

QTEST_APPLESS_MAIN(TestGetWord)
#include "tst_getword.moc"
