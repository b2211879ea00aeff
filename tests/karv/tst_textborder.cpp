#include "coder/coder.h"
#include "karv/textborder.h"

#include <QTest>
#include <QTextCodec>

class TestTextBorder : public QObject {
    Q_OBJECT

private slots:
    void cyrillicRoundTrips();
    void everyByteRoundTrips();
    void tablesAgreeWithTheCodec();
    void fastWaysAgreeWithTheTables();
    void everyLengthAgreesWithTheTables();
    void typographyAmongLettersAgreesWithTheTables();
    void plainBytesHoldNoControlCode();
    void canCarry_data();
    void canCarry();
    void firstUncarriedPointsAtTheCulprit();
    void everyCarriedCharacterSurvivesTheEncoder();
};

void TestTextBorder::cyrillicRoundTrips()
{
    const QString text = QStringLiteral("Ёлка ёж Щука щи Я я «№ 5» — Ґ ў");
    QVERIFY(textborder::canCarry(text));
    const QByteArray bytes = textborder::toCp1251(text);
    QCOMPARE(bytes.size(), text.size());
    QCOMPARE(quint8(bytes.at(0)), quint8(0xA8));   // Ё
    QCOMPARE(quint8(bytes.at(5)), quint8(0xB8));   // ё
    QCOMPARE(textborder::fromCp1251(bytes), text);
    QCOMPARE(textborder::fromCp1251(textborder::toCp1251String(text)), text);
}

// Every byte of a stored line comes back unchanged through the code page, 0x98 included.
void TestTextBorder::everyByteRoundTrips()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    QCOMPARE(textborder::toCp1251(textborder::fromCp1251(all)), all);
}

// The conversion runs on tables; the codec stays the authority, byte by byte and for every
// UTF-16 code unit.
void TestTextBorder::tablesAgreeWithTheCodec()
{
    QTextCodec* codec = QTextCodec::codecForName("windows-1251");
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, char(b));
        QCOMPARE(textborder::fromCp1251(byte), codec->toUnicode(byte));
    }
    for (int u = 0; u < 0x10000; ++u) {
        const QString c{QChar(char16_t(u))};
        if (textborder::toCp1251(c) != codec->fromUnicode(c) || textborder::canEncode(c) != codec->canEncode(c))
            QFAIL(qPrintable(QString("U+%1").arg(u, 4, 16, QLatin1Char('0'))));
        if (textborder::canEncode(c) && textborder::toCp1251String(c) != codec->fromUnicode(c).toStdString())
            QFAIL(qPrintable(QString("U+%1 as a string").arg(u, 4, 16, QLatin1Char('0'))));
    }
    // Characters of two units, and units of one alone, among characters of the code page.
    for (const QString& text : {QStringLiteral("Ёж 🐈"), QStringLiteral("а🐈б"), QString(QChar(0xD800)) + QStringLiteral("а"),
                                QStringLiteral("а") + QChar(0xDC00), QStringLiteral("а") + QChar(0xD800),
                                QString(QChar(0xD800)) + QChar(0xD800) + QStringLiteral("а"), QStringLiteral("а\u034Fб")}) {
        QCOMPARE(textborder::toCp1251(text), codec->fromUnicode(text));
        QCOMPARE(textborder::canEncode(text), codec->canEncode(text));
    }
    const QString mixed = QStringLiteral("Ёж 猫 и 🐈");
    QCOMPARE(textborder::toCp1251(mixed), codec->fromUnicode(mixed));
    QCOMPARE(textborder::canEncode(mixed), codec->canEncode(mixed));
}

// The writer's and the reader's fast ways give what the tables give, for every character
// alone and inside long texts, where the loops run many characters at a time.
void TestTextBorder::fastWaysAgreeWithTheTables()
{
    std::string bytes;
    QString carried;
    for (int u = 0; u < 0x10000; ++u) {
        const QString c{QChar(char16_t(u))};
        const bool ok = textborder::carryToCp1251(c, bytes);
        if (ok != textborder::canCarry(c) || (ok && bytes != textborder::toCp1251String(c)))
            QFAIL(qPrintable(QString("U+%1").arg(u, 4, 16, QLatin1Char('0'))));
        if (ok)
            carried += c;
    }
    for (int cut = 0; cut < 40; ++cut) {
        const QString text = carried.mid(cut) + carried.left(cut);
        QVERIFY(textborder::carryToCp1251(text, bytes));
        QCOMPARE(bytes, textborder::toCp1251String(text));
        QCOMPARE(textborder::fromCp1251(bytes), text);
    }
    QVERIFY(!textborder::carryToCp1251(carried + QChar(0x2603) + carried, bytes));
    QCOMPARE(textborder::firstUncarried(carried + carried), qsizetype(-1));
    for (qsizetype at : {qsizetype(0), qsizetype(17), carried.size(), 2 * carried.size()})
        QCOMPARE(textborder::firstUncarried(QString(carried + carried).insert(at, QChar(0x7))), at);
    // Long byte texts: one that takes the fast way only, and one with every byte.
    QByteArray plain, all;
    for (int i = 0; i < 3000; ++i) {
        plain.append(char(i % 2 ? 0xC0 + i % 64 : 32 + i % 96));
        all.append(char(i % 256));
    }
    plain.append('\xA8').append('\xB8');
    for (const QByteArray& text : {plain, all}) {
        const QString decoded = textborder::fromCp1251(text);
        QCOMPARE(decoded.size(), text.size());
        for (qsizetype i = 0; i < text.size(); ++i)
            if (decoded.at(i) != textborder::fromCp1251(text.mid(i, 1)).at(0))
                QFAIL(qPrintable(QString("byte %1 at %2").arg(quint8(text.at(i))).arg(i)));
    }
}

// The loops take a block of characters at a time and the rest under a mask or in a block of
// its own: every length up to a few blocks, with a character of neither fast way or no byte
// at every place.
void TestTextBorder::everyLengthAgreesWithTheTables()
{
    QString carried;
    for (int u = 0; u < 0x500; ++u)
        if (const QString c{QChar(char16_t(u))}; textborder::canCarry(c))
            carried += c;
    std::string bytes;
    for (qsizetype n = 0; n <= 100; ++n) {
        const QString text = (carried + carried).mid((n * 13) % carried.size(), n);
        QVERIFY(textborder::carryToCp1251(text, bytes));
        QCOMPARE(bytes, textborder::toCp1251String(text));
        QCOMPARE(textborder::fromCp1251(bytes), text);
        for (qsizetype at = 0; at < n; ++at) {
            QString bad = text;
            bad[at] = QChar(0x2603);
            QVERIFY(!textborder::carryToCp1251(bad, bytes));
            // A byte outside both fast ways ('‚', 0x82) decodes through the table.
            std::string odd = textborder::toCp1251String(text);
            odd[static_cast<std::size_t>(at)] = '\x82';
            QCOMPARE(textborder::fromCp1251(odd).at(at), QChar(0x201A));
            QCOMPARE(textborder::fromCp1251(odd).left(at), text.left(at));
        }
    }
}

// The fast way takes a block of letters at a time and only the few other characters of a
// block through the table: every carried character outside the letters and ASCII (« » — …
// and the rest of the code page), at every place of texts up to a few blocks long, alone or
// beside a second one, and a character without a byte after them.
void TestTextBorder::typographyAmongLettersAgreesWithTheTables()
{
    QString others;
    for (int u = 0x80; u < 0x10000; ++u)
        if (const QChar c{char16_t(u)}; textborder::canCarry(QString(c)) && (u < 0x410 || u > 0x44F)
                                        && u != 0x401 && u != 0x451)
            others += c;
    QVERIFY(others.contains(QChar(0x00AB)) && others.contains(QChar(0x2014)) && others.contains(QChar(0x2116)));
    const QString letters = QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю. ");
    std::string bytes;
    int k = 0;
    for (qsizetype n = 1; n <= 100; ++n) {
        const QString base = letters.repeated(2).left(n);
        for (qsizetype at = 0; at < n; ++at) {
            QString text = base;
            text[at] = others.at(k++ % others.size());
            text[(at * 7 + 3) % n] = others.at(k++ % others.size());
            QVERIFY(textborder::carryToCp1251(text, bytes));
            QCOMPARE(bytes, textborder::toCp1251String(text));
            QCOMPARE(textborder::fromCp1251(bytes), text);
            QCOMPARE(textborder::firstUncarried(text), qsizetype(-1));
            QString bad = text;
            const qsizetype last = std::max((at * 7 + 3) % n, at);
            if (last + 1 < n) {
                bad[last + 1] = QChar(0x2603);
                QVERIFY(!textborder::carryToCp1251(bad, bytes));
                QCOMPARE(textborder::firstUncarried(bad), last + 1);
            }
        }
    }
}

// Every byte at every place of texts up to a few blocks long: only the control codes but the
// tab and the list separator make bytes other than plain.
void TestTextBorder::plainBytesHoldNoControlCode()
{
    for (int b = 0; b < 256; ++b) {
        const bool control = b < 32 && b != '\t' && b != 11;
        const std::string alone(1, static_cast<char>(b));
        QCOMPARE(textborder::plainBytes(alone.data(), 1), !control);
        if (!control)
            QVERIFY(textborder::canCarry(textborder::fromCp1251(alone)));
    }
    QVERIFY(textborder::plainBytes("", 0));
    for (qsizetype n = 1; n <= 130; ++n) {
        std::string text(static_cast<std::size_t>(n), '\0');
        for (qsizetype i = 0; i < n; ++i)
            text[static_cast<std::size_t>(i)] = static_cast<char>(32 + (i * 37) % 224);
        QVERIFY(textborder::plainBytes(text.data(), n));
        for (qsizetype at = 0; at < n; ++at)
            for (const char c : {'\r', '\n', '\x1F', '\x00'}) {
                std::string bad = text;
                bad[static_cast<std::size_t>(at)] = c;
                QVERIFY(!textborder::plainBytes(bad.data(), n));
            }
    }
}

void TestTextBorder::canCarry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("carried");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("latin and cyrillic") << QStringLiteral("Кот Tom, \"10\"") << true;
    QTest::newRow("tab") << QStringLiteral("a\tb") << true;
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << true;
    QTest::newRow("list separator") << QString(QChar(11)) + "a" + QChar(11) + "b" << true;
    QTest::newRow("chinese") << QStringLiteral("кот 猫") << false;
    QTest::newRow("emoji") << QStringLiteral("кот 🐈") << false;
    QTest::newRow("control code 1") << QStringLiteral("a") + QChar(1) << false;
    QTest::newRow("NUL") << QString(QChar(0)) << false;
    QTest::newRow("form feed") << QStringLiteral("a\fb") << false;
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << false;
    QTest::newRow("replacement character") << QString(QChar(0xFFFD)) << false;
}

void TestTextBorder::canCarry()
{
    QFETCH(QString, text);
    QFETCH(bool, carried);
    QCOMPARE(textborder::canCarry(text), carried);
}

void TestTextBorder::firstUncarriedPointsAtTheCulprit()
{
    QCOMPARE(textborder::firstUncarried(QStringLiteral("абв")), qsizetype(-1));
    QCOMPARE(textborder::firstUncarried(QStringLiteral("аб猫в")), qsizetype(2));
    QCOMPARE(textborder::firstUncarried(QStringLiteral("x🐈")), qsizetype(1));
}

// Whatever the text layer lets through reaches the file and comes back exactly.
void TestTextBorder::everyCarriedCharacterSurvivesTheEncoder()
{
    const Coder cod;
    int carried = 0;
    for (int u = 0; u <= 0xFFFF; ++u) {
        const QString c(QChar(static_cast<char16_t>(u)));
        if (!textborder::canCarry(c))
            continue;
        ++carried;
        const std::string bytes = textborder::toCp1251String(c);
        QCOMPARE(bytes.size(), std::size_t(1));
        const std::string stored = cod.Minus2(bytes);
        QVERIFY2(textborder::fromCp1251(cod.Plus2(stored)) == c, qPrintable(QString("U+%1").arg(u, 4, 16)));
    }
    // Codes 32..255 (0x98 as U+0098), tab, LF, CR and 11.
    QCOMPARE(carried, 228);
}

QTEST_APPLESS_MAIN(TestTextBorder)
#include "tst_textborder.moc"
