/*
 * Checks that Coder's three pairs undo each other: Minus2 and Plus2 for text, Hexx and Xxeh for
 * numbers, MakeBool and GetBool for flags. It also checks that stored forms stay free of the bytes
 * that delimit fields and lines. The tests share no state; they build strings in memory and call a
 * Coder of their own. The long-text tests take the result for a single byte as their reference, so
 * a fault in the single-byte mapping shows best in the first tests. Refusals are checked by
 * exception type, which makes those types part of what callers may rely on.
 */
#include "coder/coder.h"

#include <QTest>

#include <set>
#include <stdexcept>

namespace {

// Built with push_back, so a zero code stays in the string, where a C string literal would end.
// The codes are int because values above 127 would be narrowing in a list of char.
std::string bytes(std::initializer_list<int> codes)
{
    std::string s;
    for (int c : codes)
        s.push_back(static_cast<char>(c));
    return s;
}

// The characters a stored value may hold: codes 32..255, tab, line feed, the list
// separator (11) and carriage return.
std::vector<int> domain()
{
    // These four and the 224 codes 32..255 make 228, the number of distinct stored characters
    // expected below.
    std::vector<int> codes{9, 10, 11, 13};
    for (int c = 32; c < 256; ++c)
        codes.push_back(c);
    return codes;
}

bool holdsAny(const std::string& s, const std::string& forbidden)
{
    return s.find_first_of(forbidden) != std::string::npos;
}

// Blank and tab are not in this set because stored text may hold them: '"' (34) is stored as 32, a
// blank, and the list separator (11) as 9, a tab.
const std::string FieldAndLineDelimiters = bytes({'"', ',', '\r', '\n'});

// Control codes outside the domain that Minus2 refuses; every other byte survives a round trip.
const std::set<int> Refused{0x00, 0x01, 0x0C, 0x0F, 0x1F};

// The byte that Windows-1251 leaves undefined: no stored value may hold it.
constexpr char Undefined = '\x98';

// How a byte was stored before 0x98 was kept out: two codes down within its band (32..255
// or 0..31), '$' and '.' on two control codes. Only 'љ' (0x9A), which this put on 0x98, is
// stored otherwise now.
int earlierStored(int c)
{
    // Two down from '$' (36) would be 34, the quote, and from '.' (46) it would be 44, the comma.
    // That is why these two leave their band.
    if (c == '$')
        return 0x1E;
    if (c == '.')
        return 0x1F;
    // Adding 222 modulo 224 is a step of two down that wraps within the band: 'A' (65) gives 32 +
    // 255 % 224 = 63, and a blank gives 32 + 222 = 254. Adding 30 modulo 32 does the same for
    // control codes: 13 gives 43 % 32 = 11.
    return c >= 32 ? 32 + (c - 32 + 222) % 224 : (c + 30) % 32;
}

} // namespace

// Lets std::string be a column type for addColumn and QFETCH. The macro must stand outside every
// namespace.
Q_DECLARE_METATYPE(std::string)

class TestCoder : public QObject {
    Q_OBJECT

private slots:
    void everyDomainCharacterRoundTripsToADistinctStoredCharacter();
    void storedTextKeepsDelimitersAndWhitespaceOut();
    void carriedControlCodesRoundTrip();
    void refusedControlCodesThrow();
    void storedTextNeverHoldsTheUndefinedByte();
    void textsStoredEarlierStillRead();
    void longTextsAgreeWithSingleBytes();
    void everyLengthAgreesWithSingleBytes();
    void minus2IntoAgreesWithMinus2();
    void textsRoundTrip_data();
    void textsRoundTrip();
    void plus2AcceptsEveryByte();

    void everyNumberInTheDomainRoundTrips();
    void edgeNumbers_data();
    void edgeNumbers();
    void xxehIgnoresTrailingCharacters();
    void xxehRefusesShortText_data();
    void xxehRefusesShortText();
    void xxehOverflows_data();
    void xxehOverflows();
    void hexxRefusesNumbersBelowMinusOne();
    void numbersStoredEarlierStillRead();

    void getBool_data();
    void getBool();
    void getBoolRefusesPositionBelowOne();
    void makeBool_data();
    void makeBool();
    void makeBoolRefusesEmptyArray();
};

void TestCoder::everyDomainCharacterRoundTripsToADistinctStoredCharacter()
{
    const Coder cod;
    std::set<std::string> stored;
    for (int c : domain()) {
        const std::string in = bytes({c});
        const std::string out = cod.Minus2(in);
        QCOMPARE(out.size(), std::size_t(1));
        QVERIFY2(cod.Plus2(out) == in, qPrintable(QString("code %1").arg(c)));
        stored.insert(out);
    }
    // The set drops duplicates, so the full count proves that no two characters share a stored
    // form.
    QCOMPARE(stored.size(), std::size_t(228));
}

void TestCoder::storedTextKeepsDelimitersAndWhitespaceOut()
{
    const Coder cod;
    for (int c : domain()) {
        const std::string out = cod.Minus2(bytes({c}));
        QVERIFY2(!holdsAny(out, FieldAndLineDelimiters), qPrintable(QString("code %1").arg(c)));
    }
    // Only a blank or tab in the plain text is checked here; the stored form of another character
    // may still be one of them.
    QVERIFY(cod.Minus2(" ") != " ");
    QVERIFY(cod.Minus2("\t") != "\t");
}

void TestCoder::carriedControlCodesRoundTrip()
{
    const Coder cod;
    std::set<std::string> stored;
    for (int c = 0; c < 256; ++c) {
        if (Refused.count(c))
            continue;
        const std::string in = bytes({c});
        const std::string out = cod.Minus2(in);
        QVERIFY2(cod.Plus2(out) == in, qPrintable(QString("code %1").arg(c)));
        QVERIFY2(!holdsAny(out, FieldAndLineDelimiters), qPrintable(QString("code %1").arg(c)));
        stored.insert(out);
    }
    // 256 codes less the five refused. The four delimiters and 0x98 are the five bytes that no
    // stored text holds, so the carried codes use up every other byte and a further code could not
    // be carried without a clash.
    QCOMPARE(stored.size(), std::size_t(251));
}

void TestCoder::refusedControlCodesThrow()
{
    const Coder cod;
    // By the step of two, 0x0C would land on line feed (42 % 32 = 10) and 0x0F on carriage return
    // (45 % 32 = 13), while 0x00 and 0x01 would land on 0x1E and 0x1F, which '$' and '.' hold.
    for (int c : Refused) {
        // The refused byte stands between ordinary letters, so a check of the first or last byte
        // alone would not find it.
        const std::string in = "ab" + bytes({c}) + "cd";
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, cod.Minus2(in));
    }
}

void TestCoder::storedTextNeverHoldsTheUndefinedByte()
{
    const Coder cod;
    for (int c = 0; c < 256; ++c) {
        if (Refused.count(c))
            continue;
        QVERIFY2(cod.Minus2(bytes({c})).find(Undefined) == std::string::npos,
                 qPrintable(QString("code %1").arg(c)));
    }
    // "Словарь: љубав" with the letter that used to be stored as 0x98.
    QVERIFY(cod.Minus2(bytes({0xD1, 0xEB, 0xEE, 0xE2, ':', ' ', 0x9A, 0xF3, 0xE1, 0xE0, 0xE2})).find(Undefined)
            == std::string::npos);
}

// Files written so far hold each byte as it was stored then; they read back the same, 0x98
// (the earlier 'љ') included.
void TestCoder::textsStoredEarlierStillRead()
{
    const Coder cod;
    for (int c : domain()) {
        // 'љ' is skipped only for writing: the earlier rule puts it on 0x98 (32 + 344 % 224 =
        // 152), which Minus2 must not produce. Reading is checked for it as well.
        if (c != 0x9A)
            QVERIFY2(cod.Minus2(bytes({c})) == bytes({earlierStored(c)}), qPrintable(QString("code %1").arg(c)));
        QVERIFY2(cod.Plus2(bytes({earlierStored(c)})) == bytes({c}), qPrintable(QString("code %1").arg(c)));
    }
    QVERIFY(cod.Plus2(std::string(1, Undefined)) == bytes({0x9A}));
}

// The long loops run many bytes at a time; every byte value at every place of a long text
// must come out as it does alone.
void TestCoder::longTextsAgreeWithSingleBytes()
{
    const Coder cod;
    std::string all, carried;
    for (int round = 0; round < 3; ++round)
        for (int c = 0; c < 256; ++c) {
            // 37 is odd, so c * 37 modulo 256 meets every byte value once per round, in a
            // scattered order; the round number shifts that order by one.
            all.push_back(static_cast<char>((c * 37 + round) & 0xFF));
            if (!Refused.count(c))
                carried.push_back(static_cast<char>(c));
        }
    // Cutting from 0 to 66 bytes off both ends moves the start across more than one 64-byte block
    // and changes the length by two each time. At least 768 - 132 = 636 bytes of the first text
    // remain.
    for (std::size_t cut = 0; cut < 67; ++cut) {
        const std::string text = all.substr(cut, all.size() - 2 * cut);
        const std::string loaded = cod.Plus2(text);
        // The size is compared first, so the indexing below stays inside the result.
        QCOMPARE(loaded.size(), text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
            if (loaded[i] != cod.Plus2(text.substr(i, 1))[0])
                QFAIL(qPrintable(QString("Plus2 of byte %1 at %2").arg(int(static_cast<unsigned char>(text[i]))).arg(i)));
        const std::string plain = carried.substr(cut, carried.size() - 2 * cut);
        const std::string stored = cod.Minus2(plain);
        for (std::size_t i = 0; i < plain.size(); ++i)
            if (stored[i] != cod.Minus2(plain.substr(i, 1))[0])
                QFAIL(qPrintable(QString("Minus2 of byte %1 at %2").arg(int(static_cast<unsigned char>(plain[i]))).arg(i)));
        QVERIFY(cod.Plus2(stored) == plain);
    }
    // A refused byte far into a long text is still found.
    std::string refused(5000, 'a');
    // With blocks of 64 bytes this is place 33 of the 68th block (67 * 64 + 33), far from both the
    // start and the end.
    refused[4321] = '\x1F';
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, cod.Minus2(refused));
}

// The vector loops take 32 or 64 bytes at a time and the rest apart: every length up to a
// few blocks, each with every byte value somewhere in it, and a refused byte in the rest.
void TestCoder::everyLengthAgreesWithSingleBytes()
{
    const Coder cod;
    std::string carried;
    for (int c = 0; c < 256; ++c)
        if (!Refused.count(c))
            carried.push_back(static_cast<char>(c));
    // Tables of what each byte becomes alone. The entries of refused bytes stay zero in the first
    // table and are not read, since the texts are drawn from the carried bytes.
    std::string single(256, '\0'), loadedSingle(256, '\0');
    for (int c = 0; c < 256; ++c) {
        loadedSingle[c] = cod.Plus2(std::string(1, static_cast<char>(c)))[0];
        if (!Refused.count(c))
            single[c] = cod.Minus2(std::string(1, static_cast<char>(c)))[0];
    }
    for (std::size_t n = 0; n <= 200; ++n) {
        std::string text(n, '\0');
        // 251 carried bytes is a prime number, so steps of 7 do not repeat a byte within 200
        // places, and adding n starts each length at another byte.
        for (std::size_t i = 0; i < n; ++i)
            text[i] = carried[(i * 7 + n) % carried.size()];
        const std::string stored = cod.Minus2(text);
        const std::string loaded = cod.Plus2(text);
        QCOMPARE(stored.size(), n);
        for (std::size_t i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (stored[i] != single[c] || loaded[i] != loadedSingle[c])
                QFAIL(qPrintable(QString("byte %1 at %2 of %3").arg(int(c)).arg(i).arg(n)));
        }
        // An empty text has no place for a refused byte, and the remainder by n below would divide
        // by zero.
        if (n == 0)
            continue;
        for (int refused : Refused) {
            std::string bad = text;
            bad[n - 1 - (n * 5) % n] = static_cast<char>(refused);
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, cod.Minus2(bad));
        }
    }
}

// Minus2 into a buffer, in place or not, gives Minus2's bytes and refuses what it refuses.
void TestCoder::minus2IntoAgreesWithMinus2()
{
    const Coder cod;
    std::string carried;
    for (int round = 0; round < 2; ++round)
        for (int c = 0; c < 256; ++c)
            if (!Refused.count((c * 37 + round) & 0xFF))
                carried.push_back(static_cast<char>((c * 37 + round) & 0xFF));
    // The lengths stand on both sides of a 64-byte block: nothing, one byte, just under, exact,
    // just over, and several blocks with a rest.
    for (std::size_t n : {0, 1, 63, 64, 65, 130, 300}) {
        const std::string text = carried.substr(0, n);
        // One '#' on each side of the target shows a write before its start or past its end.
        std::string to(n + 2, '#');
        cod.Minus2Into(text.data(), n, to.data() + 1);
        QVERIFY(to.substr(1, n) == cod.Minus2(text));
        QCOMPARE(to.front(), '#');
        QCOMPARE(to.back(), '#');
        std::string inPlace = text;
        // Source and target are the same memory here, so a byte must be read before its place is
        // overwritten.
        cod.Minus2Into(inPlace.data(), n, inPlace.data());
        QVERIFY(inPlace == cod.Minus2(text));
    }
    std::string bad = carried.substr(0, 100);
    // Place 70 lies past the first 64 bytes, so earlier bytes may already have been converted when
    // the refusal comes. The tests below ask only for the exception, not for what the target then
    // holds.
    bad[70] = '\x0C';
    std::string to(bad.size(), '\0');
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, cod.Minus2Into(bad.data(), bad.size(), to.data()));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, cod.Minus2Into(bad.data(), bad.size(), bad.data()));
}

void TestCoder::textsRoundTrip_data()
{
    QTest::addColumn<std::string>("text");
    QTest::newRow("empty") << std::string();
    QTest::newRow("delimiters and whitespace")
        << std::string("  \"quoted\", and, commas\t\r\nsecond line\r\n\ttabbed \"  ");
    // Two separators in a row stand for an empty part, which must not be merged away.
    QTest::newRow("packed list value") << bytes({11, 'a', 11, 'b', 'c', 11, 11, ' ', 'd'});
    // "Ёжик ёлка Ящер" in Windows-1251.
    QTest::newRow("cyrillic") << bytes({0xA8, 0xE6, 0xE8, 0xEA, ' ', 0xB8, 0xEB, 0xEA, 0xE0, ' ',
                                        0xDF, 0xF9, 0xE5, 0xF0, 0xC0, 0xFF});
    // The two characters with stored codes of their own, repeated and side by side.
    QTest::newRow("dollar and period") << std::string("$1.50 $$ ..");
    QTest::newRow("hash text") << std::string("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA");
}

void TestCoder::textsRoundTrip()
{
    QFETCH(std::string, text);
    const Coder cod;
    const std::string stored = cod.Minus2(text);
    QCOMPARE(stored.size(), text.size());
    QVERIFY(!holdsAny(stored, FieldAndLineDelimiters));
    QVERIFY(cod.Plus2(stored) == text);
}

void TestCoder::plus2AcceptsEveryByte()
{
    const Coder cod;
    std::string all;
    for (int c = 0; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    // Only the length is checked: Plus2 must take even bytes that Minus2 does not write, such as a
    // quote, without throwing.
    QCOMPARE(cod.Plus2(all).size(), all.size());
}

void TestCoder::everyNumberInTheDomainRoundTrips()
{
    const Coder cod;
    const std::string forbidden = bytes({'"', ',', '(', ' ', '\t', '\r', '\n'});
    // The counter is an int so that it can pass 32767 and end the loop; a 16-bit one could not.
    for (int n = -1; n <= 32767; ++n) {
        const std::string stored = cod.Hexx(static_cast<std::int16_t>(n));
        // The width is fixed at two characters for every number, which is how Xxeh knows where a
        // number ends.
        QCOMPARE(stored.size(), std::size_t(2));
        if (cod.Xxeh(stored) != n)
            QFAIL(qPrintable(QString("Xxeh(Hexx(%1)) = %2").arg(n).arg(cod.Xxeh(stored))));
        if (n >= 0 && holdsAny(stored, forbidden))
            QFAIL(qPrintable(QString("Hexx(%1) holds a delimiter or blank").arg(n)));
        // The blank is missing from this set, so the stored form of -1 may hold one, unlike that
        // of the other numbers.
        if (n == -1 && holdsAny(stored, bytes({'"', ',', '(', '\t', '\r', '\n'})))
            QFAIL("Hexx(-1) holds a delimiter");
        if (stored.find(Undefined) != std::string::npos)
            QFAIL(qPrintable(QString("Hexx(%1) holds the byte 0x98").arg(n)));
    }
}

// Digit 119 used to be written as 0x98 itself (2303 = 12 * 182 + 119, 21658 = 119 * 182);
// a number line of such a file still reads.
void TestCoder::numbersStoredEarlierStillRead()
{
    const Coder cod;
    // '-' is code 45, 12 above '!' (33), the digit 0, and 0x98 (152) is 119 above it.
    QCOMPARE(int(cod.Xxeh(std::string{'-', Undefined})), 2303);
    QCOMPARE(int(cod.Xxeh(std::string{Undefined, '!'})), 21658);
    QCOMPARE(int(cod.Xxeh(std::string{Undefined, Undefined})), 21777);
    // The first two numbers have 119 as the low digit (2485 = 13 * 182 + 119), the last two as the
    // high digit (21839 = 119 * 182 + 181).
    for (int n : {2303, 2485, 21658, 21839})
        QCOMPARE(int(cod.Xxeh(cod.Hexx(static_cast<std::int16_t>(n)))), n);
}

void TestCoder::edgeNumbers_data()
{
    QTest::addColumn<int>("number");
    // 181 is the highest number with a zero high digit and 182 the first with a high digit of 1.
    // Digits 1, 7 and 11, counted from '!', would fall on '"', '(' and ','. The top value is 180 *
    // 182 + 7.
    for (int n : {-1, 0, 1, 7, 11, 181, 182, 32766, 32767})
        QTest::addRow("%d", n) << n;
}

void TestCoder::edgeNumbers()
{
    QFETCH(int, number);
    const Coder cod;
    const std::string stored = cod.Hexx(static_cast<std::int16_t>(number));
    QCOMPARE(stored.size(), std::size_t(2));
    QCOMPARE(int(cod.Xxeh(stored)), number);
}

void TestCoder::xxehIgnoresTrailingCharacters()
{
    const Coder cod;
    // The tail begins with a quote and holds a comma, so only the first two characters may decide
    // the number.
    for (int n : {-1, 0, 1234, 32767})
        QCOMPARE(int(cod.Xxeh(cod.Hexx(static_cast<std::int16_t>(n)) + "\"rest, of line")), n);
}

void TestCoder::xxehRefusesShortText_data()
{
    QTest::addColumn<std::string>("text");
    QTest::newRow("empty") << std::string();
    QTest::newRow("one character") << std::string("A");
}

void TestCoder::xxehRefusesShortText()
{
    QFETCH(std::string, text);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Coder().Xxeh(text));
}

void TestCoder::xxehOverflows_data()
{
    QTest::addColumn<std::string>("text");
    QTest::newRow("highest bytes") << bytes({0xFF, 0xFF});
    // Digit 181 in the high place gives 181 * 182 = 32942, which a 16-bit number cannot hold.
    QTest::newRow("high digit just past 32767") << bytes({33 + 181, 33});
}

void TestCoder::xxehOverflows()
{
    QFETCH(std::string, text);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Coder().Xxeh(text));
}

void TestCoder::hexxRefusesNumbersBelowMinusOne()
{
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Coder().Hexx(-2));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Coder().Hexx(-32768));
}

void TestCoder::getBool_data()
{
    QTest::addColumn<std::string>("flags");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("expected");
    QTest::newRow("'0' at 1") << std::string("0") << 1 << false;
    QTest::newRow("'1' at 1") << std::string("1") << 1 << true;
    // Only '0' means false; any other character counts as true.
    QTest::newRow("'x' at 1") << std::string("x") << 1 << true;
    // A position past the end reads as true, so a flag string that is too short gives true for the
    // flags it lacks.
    QTest::newRow("'0' at 2, past the end") << std::string("0") << 2 << true;
    QTest::newRow("'10' at 2") << std::string("10") << 2 << false;
    QTest::newRow("empty at 1") << std::string() << 1 << true;
}

void TestCoder::getBool()
{
    QFETCH(std::string, flags);
    QFETCH(int, position);
    QFETCH(bool, expected);
    QCOMPARE(Coder().GetBool(flags, static_cast<std::int16_t>(position)), expected);
}

void TestCoder::getBoolRefusesPositionBelowOne()
{
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Coder().GetBool("0", 0));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Coder().GetBool("0", -5));
}

void TestCoder::makeBool_data()
{
    QTest::addColumn<std::vector<bool>>("flags");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("true false true") << std::vector<bool>{true, false, true} << std::string("101");
    QTest::newRow("one false") << std::vector<bool>{false} << std::string("0");
}

void TestCoder::makeBool()
{
    QFETCH(std::vector<bool>, flags);
    QFETCH(std::string, expected);
    const Coder cod;
    const std::string made = cod.MakeBool(flags);
    QVERIFY(made == expected);
    // Positions count from 1, hence i + 1. The cast to bool is needed because an element of
    // std::vector<bool> is a proxy, which QCOMPARE cannot match with a bool.
    for (std::size_t i = 0; i < flags.size(); ++i)
        QCOMPARE(cod.GetBool(made, static_cast<std::int16_t>(i + 1)), bool(flags[i]));
}

void TestCoder::makeBoolRefusesEmptyArray()
{
    // The type is out_of_range here, not the invalid_argument that the other methods throw for bad
    // input.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Coder().MakeBool({}));
}

QTEST_APPLESS_MAIN(TestCoder)
#include "tst_coder.moc"
