// The quick UTF-8 decoding against Qt's decoder: the same text wherever it decodes, and a
// refusal wherever the bytes are not the ordinary UTF-8 it takes.
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QtTest>

#include "karv/utf8text.h"

namespace {

// Qt's text of the bytes, and whether they were valid.
std::pair<QString, bool> qtText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return {text, !utf8.hasError()};
}

// Characters of one, two and three bytes as prose has them, and a few of four.
const QString Letters = QStringLiteral("ab z09,.\"-Жжёя«»№—–… \u00A0\u20AC\u2116\u0452\u00E9\u3042");

} // namespace

class TestUtf8Text : public QObject {
    Q_OBJECT
private slots:
    void agreesWithQtOnOrdinaryText();
    void refusesWhatItDoesNotTake_data();
    void refusesWhatItDoesNotTake();
    void everyByteAtEveryPlace();
};

// Texts of every length up to a few steps of the vectors, from every mix of ASCII, Cyrillic
// and the three-byte typography, decode as Qt decodes them.
void TestUtf8Text::agreesWithQtOnOrdinaryText()
{
    QRandomGenerator random(5);
    for (int length = 0; length <= 120; ++length)
        for (int round = 0; round < 20; ++round) {
            QString text;
            for (int i = 0; i < length; ++i)
                text += Letters.at(random.bounded(round < 5 ? 10 : Letters.size()));
            const QByteArray bytes = text.toUtf8();
            QString decoded;
            QVERIFY(utf8text::decodeCommon(bytes, decoded));
            QCOMPARE(decoded, text);
            QVERIFY(utf8text::isCommon(bytes));
        }
}

void TestUtf8Text::refusesWhatItDoesNotTake_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray prose = QStringLiteral("Съешь же ещё этих мягких булок").toUtf8();
    QTest::newRow("a character of four bytes") << prose + QString::fromUcs4(U"\U0001F408").toUtf8() + prose;
    QTest::newRow("a byte-order mark at the start") << QByteArray("\xEF\xBB\xBF") + prose;
    QTest::newRow("a lone continuation byte") << prose + "\x80" + prose;
    QTest::newRow("a lead without its continuation") << prose.left(20) + "\xD0" + "a" + prose;
    QTest::newRow("a lead at the very end") << prose + prose + "\xD0";
    QTest::newRow("an overlong two-byte form") << prose + "\xC1\x81" + prose;
    QTest::newRow("an overlong three-byte form") << prose + "\xE0\x81\x81" + prose;
    QTest::newRow("a surrogate") << prose + "\xED\xA0\x80" + prose;
    QTest::newRow("a noncharacter") << prose + "\xEF\xBF\xBE" + prose;
    QTest::newRow("a byte no UTF-8 holds") << prose + "\xFF" + prose;
}

void TestUtf8Text::refusesWhatItDoesNotTake()
{
    QFETCH(QByteArray, bytes);
    QString decoded;
    QVERIFY(!utf8text::decodeCommon(bytes, decoded));
    QVERIFY(!utf8text::isCommon(bytes));
    // Told the same wherever a stretch of the check ends (a mark further in is a character).
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        QVERIFY(!utf8text::isCommon(QByteArray(5000, 'a') + bytes));
    QVERIFY(utf8text::isCommon(QString(QStringLiteral("ё")).repeated(5000).toUtf8()));
}

// Any byte at any place of a text of two-byte characters: taken only where Qt takes it too,
// and then decoded alike.
void TestUtf8Text::everyByteAtEveryPlace()
{
    const QByteArray base = QStringLiteral("Жжёя ёжик, «Ёлка» №5 — дом…").toUtf8().repeated(2);
    for (int at = 0; at < base.size(); ++at)
        for (int b = 0; b < 256; ++b) {
            QByteArray bytes = base;
            bytes[at] = char(b);
            QString decoded;
            const bool taken = utf8text::decodeCommon(bytes, decoded);
            if (taken != utf8text::isCommon(bytes))
                QFAIL(qPrintable(QStringLiteral("checked otherwise: byte %1 at %2").arg(b).arg(at)));
            const auto [text, valid] = qtText(bytes);
            if (taken && (!valid || decoded != text))
                QFAIL(qPrintable(QStringLiteral("byte %1 at %2").arg(b).arg(at)));
        }
}

QTEST_GUILESS_MAIN(TestUtf8Text)
#include "tst_utf8text.moc"
