// Keys by their place: the Russian letter on the key of a US letter, and the marked letter
// of a caption.

#include <QtTest>

#include "databox/keyplace.h"

class TestKeyPlace : public QObject {
    Q_OBJECT
private slots:
    void russianOnKey_data();
    void russianOnKey();
    void mnemonics_data();
    void mnemonics();
    void marking();
};

void TestKeyPlace::russianOnKey_data()
{
    QTest::addColumn<QChar>("latin");
    QTest::addColumn<QChar>("russian");
    // The menu bar's letters: К, П, М and Р of "Правка".
    QTest::newRow("r") << QChar(u'r') << QChar(u'к');
    QTest::newRow("g") << QChar(u'g') << QChar(u'п');
    QTest::newRow("v") << QChar(u'v') << QChar(u'м');
    QTest::newRow("h") << QChar(u'h') << QChar(u'р');
    QTest::newRow("upper keeps its case") << QChar(u'R') << QChar(u'К');
    QTest::newRow("row ends") << QChar(u'q') << QChar(u'й');
    QTest::newRow("bracket") << QChar(u']') << QChar(u'ъ');
    QTest::newRow("semicolon") << QChar(u';') << QChar(u'ж');
    QTest::newRow("period") << QChar(u'.') << QChar(u'ю');
    QTest::newRow("grave") << QChar(u'`') << QChar(u'ё');
    QTest::newRow("digit is no letter key") << QChar(u'1') << QChar();
    QTest::newRow("Cyrillic stays unmapped") << QChar(u'к') << QChar();
}

void TestKeyPlace::russianOnKey()
{
    QFETCH(QChar, latin);
    QFETCH(QChar, russian);
    QCOMPARE(keyplace::russianOnKey(latin), russian);
    // And back, as Ctrl shortcuts are found under a Russian layout alone.
    if (!russian.isNull())
        QCOMPARE(keyplace::latinOnKey(russian), latin);
    QCOMPARE(keyplace::latinOnKey(QChar(u'z')), QChar());
    QCOMPARE(keyplace::latinOnKey(QChar(u'Я')), QChar(u'Z'));
}

void TestKeyPlace::mnemonics_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QChar>("letter");
    QTest::newRow("first") << "&Карв" << QChar(u'к');
    QTest::newRow("inside") << "По&мощь" << QChar(u'м');
    QTest::newRow("none") << "Карв" << QChar();
    QTest::newRow("doubled is a character") << "A&&B" << QChar();
    QTest::newRow("after a doubled one") << "A&&&B" << QChar(u'b');
    QTest::newRow("trailing") << "Карв&" << QChar();
}

void TestKeyPlace::mnemonics()
{
    QFETCH(QString, caption);
    QFETCH(QChar, letter);
    QCOMPARE(keyplace::mnemonicOf(caption), letter);
}

void TestKeyPlace::marking()
{
    QCOMPARE(keyplace::withMnemonic(QStringLiteral("Выход"), 2), QStringLiteral("Вы&ход"));
    QCOMPARE(keyplace::withMnemonic(QStringLiteral("Выход"), 5), QStringLiteral("Выход"));
    QCOMPARE(keyplace::withMnemonic(QStringLiteral("Выход"), -1), QStringLiteral("Выход"));
    QCOMPARE(keyplace::mnemonicOf(keyplace::withMnemonic(QStringLiteral("Выход"), 2)), QChar(u'х'));
}

QTEST_APPLESS_MAIN(TestKeyPlace)
#include "tst_keyplace.moc"
