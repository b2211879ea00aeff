// The karv file's line format: round trips, the line layout, the older format, and damaged,
// truncated and oversize files.
#include "karv/karvfile.h"

#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <algorithm>

#include "karv/lockpass.h"
#include "karv/textborder.h"
#include "support/filelines.h"
#include "support/rawkarv.h"

using filetest::linesOf;
using karv::KarvState;
using karvfile::FileFormat;

namespace {

const QChar Sep(11);   // list item separator

using rawkarv::FileBuilder;

void addBox(KarvState& s, int kind, const QString& header, int pose = 1)
{
    ++s.BoxCount;
    karv::BoxFormat& f = s.Format(s.BoxCount);
    f.Kind = static_cast<std::int16_t>(kind);
    f.Header = header;
    f.HeadPose = static_cast<std::int16_t>(pose);
    f.Left = static_cast<std::int16_t>(100 * s.BoxCount);
    f.Top = static_cast<std::int16_t>(50 * s.BoxCount);
    f.FormValue = QStringLiteral("форма %1").arg(s.BoxCount);
}

KarvState emptyState()
{
    KarvState s;
    s.reset();
    return s;
}

QByteArray write(const KarvState& s)
{
    const std::optional<QByteArray> bytes = karvfile::writeKarv(s, Coder());
    if (!bytes)
        qFatal("the writer refused a karv that it can carry");
    return *bytes;
}

// Reads into a reset state; `asked` counts the calls for the older format's name.
KarvState read(const QByteArray& bytes, FileFormat* format = nullptr, int* asked = nullptr,
               const QString& name = QStringLiteral("Old"))
{
    KarvState s = emptyState();
    const FileFormat f = karvfile::readKarv(bytes, s, Coder(), [&] {
        if (asked)
            ++*asked;
        return name;
    });
    if (format)
        *format = f;
    return s;
}

// The limits and invariants that every loaded karv keeps, whatever its file held.
void checkSound(const KarvState& s)
{
    QVERIFY(s.BoxCount >= 0 && s.BoxCount <= karv::MaxBoxes);
    QVERIFY(s.EntryCount >= 0 && s.EntryCount <= karv::MaxEntries);
    QVERIFY(s.TitleBox == karv::NoTitleBox || (s.TitleBox >= 1 && s.TitleBox <= s.BoxCount));
    QVERIFY(s.FormWidth > 0 && s.FormHeight > 0);
    for (int p = 1; p <= s.EntryCount; ++p)
        QCOMPARE(s.EntryOrder(p), p);
    QList<int> order;
    for (int b = 1; b <= s.BoxCount; ++b) {
        order.append(s.OutOrder(b));
        QVERIFY(s.Format(b).Kind >= 0 && s.Format(b).Kind <= 5);
        QVERIFY(s.Format(b).HeadPose >= 1 && s.Format(b).HeadPose <= 12);
        QVERIFY(s.Format(b).Left >= 0 && s.Format(b).Top >= 0);
    }
    std::sort(order.begin(), order.end());
    for (int b = 1; b <= s.BoxCount; ++b)
        QCOMPARE(order.at(b - 1), b);
}

// A karv with every kind of box and two entries, with the values that are hard to store.
KarvState richState()
{
    KarvState s = emptyState();
    s.KarvName = QStringLiteral("Книги \"редкие\", 2-е");
    s.FormWidth = 12345;
    s.FormHeight = 9876;
    addBox(s, karv::KindWord, QStringLiteral("Слово"), 2);
    addBox(s, karv::KindPhrase, QStringLiteral("Имя, \"прозвище\""), 5);
    addBox(s, karv::KindText, QStringLiteral("Заметки"), 12);
    addBox(s, karv::KindPicture, QStringLiteral("Фото"), 7);
    addBox(s, karv::KindList, QStringLiteral("Авторы"), 9);
    addBox(s, karv::KindNumber, QStringLiteral("Год"), 3);
    s.TitleBox = 2;
    s.LockPass = *lockpass::hashPassword(QStringLiteral("ключ"));
    s.OutOrder(1) = 6; s.OutOrder(2) = 1; s.OutOrder(3) = 5;
    s.OutOrder(4) = 2; s.OutOrder(5) = 4; s.OutOrder(6) = 3;
    s.Format(5).FormValue = QString(Sep);
    const QStringList first = {
        QString(),
        QStringLiteral("  Ёлка, \"зелёная\"\t"),
        QStringLiteral("строка 1\r\nстрока 2\r\n\r\n\tотступ, \"и\" (скобки)  "),
        QStringLiteral(".\\Книги\\кот.bmp"),
        QString(Sep) + QStringLiteral("Пушкин") + Sep + Sep + QStringLiteral(" Гоголь, Н. В. "),
        QStringLiteral("1837"),
    };
    const QStringList second = {QStringLiteral("hidden"), QStringLiteral("\t"), QStringLiteral("\r\n"),
                                QString(), QString(Sep), QStringLiteral("-0")};
    karv::insertEntryAfter(s, 0);
    karv::insertEntryAfter(s, 1);
    for (int b = 1; b <= 6; ++b) {
        s.Values(1, b) = first.at(b - 1);
        s.Values(2, b) = second.at(b - 1);
    }
    return s;
}

} // namespace

class TestKarvFile : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsEveryField();
    void maximumSizeRoundTrip();
    void everyLineIsItsValueEncoded();
    void movedEntriesComeBackInListOrder();
    void lineLayout_data();
    void lineLayout();
    void olderFormatAsksNameAndPrefixesPictures();
    void fileWithTheUndefinedByteStillLoads();
    void versionZeroIsTheOlderFormat();
    void olderPlainPasswordBecomesHash();
    void truncatedFilesLoadWithinLimits();
    void oversizeCountsStayInStep_data();
    void oversizeCountsStayInStep();
    void damagedNumbersAreMadeSafe();
    void numbersBeyondTheFileAreClamped();
    void uncarriedCharacterRefusesTheSave_data();
    void uncarriedCharacterRefusesTheSave();
    void uncarriedCharacterAmongManyEntriesRefusesTheSave();
    void readerTellsAPlainKarv_data();
    void readerTellsAPlainKarv();
    void meanwhileSeesTheBoxesAndNoValue_data();
    void meanwhileSeesTheBoxesAndNoValue();
};

void TestKarvFile::roundTripKeepsEveryField()
{
    const KarvState original = richState();
    FileFormat format = FileFormat::Older;
    int asked = 0;
    const KarvState back = read(write(original), &format, &asked);
    QCOMPARE(format, FileFormat::Current);
    QCOMPARE(asked, 0);
    QCOMPARE(back.KarvName, original.KarvName);
    QCOMPARE(back.BoxCount, original.BoxCount);
    QCOMPARE(back.EntryCount, original.EntryCount);
    QCOMPARE(back.FormWidth, original.FormWidth);
    QCOMPARE(back.FormHeight, original.FormHeight);
    QCOMPARE(back.TitleBox, original.TitleBox);
    QCOMPARE(back.LockPass, original.LockPass);
    QVERIFY(lockpass::verify(QStringLiteral("ключ"), back.LockPass));
    for (int b = 1; b <= original.BoxCount; ++b) {
        QCOMPARE(back.Format(b), original.Format(b));
        QCOMPARE(back.OutOrder(b), original.OutOrder(b));
        for (int p = 1; p <= original.EntryCount; ++p)
            QCOMPARE(back.Values(p, b), original.Values(original.EntryOrder(p), b));
    }
}

void TestKarvFile::maximumSizeRoundTrip()
{
    QRandomGenerator random(20240611);
    // Every character the file carries: the code page's printable range, tab, CR, LF, code 11.
    QString alphabet = QStringLiteral("\t\r\n") + Sep;
    for (int code = 32; code < 256; ++code) {
        const QString c = textborder::fromCp1251(QByteArray(1, static_cast<char>(code)));
        if (textborder::canCarry(c))
            alphabet += c;
    }
    const auto randomText = [&] {
        QString t;
        const int n = random.bounded(12);
        for (int i = 0; i < n; ++i)
            t += alphabet.at(random.bounded(alphabet.size()));
        return t;
    };
    KarvState s = emptyState();
    s.KarvName = randomText();
    for (int b = 1; b <= karv::MaxBoxes; ++b) {
        addBox(s, random.bounded(6), randomText(), 1 + random.bounded(12));
        s.Format(b).FormValue = randomText();
        s.Format(b).Left = static_cast<std::int16_t>(random.bounded(32768));
        s.Format(b).Top = static_cast<std::int16_t>(random.bounded(32768));
    }
    for (int p = 0; p < karv::MaxEntries; ++p)
        karv::insertEntryAfter(s, random.bounded(s.EntryCount + 1));
    for (int r = 1; r <= karv::MaxEntries; ++r)
        for (int b = 1; b <= karv::MaxBoxes; ++b)
            s.Values(r, b) = randomText();
    for (int k = karv::MaxBoxes; k > 1; --k)
        std::swap(s.OutOrder(k), s.OutOrder(1 + random.bounded(k)));
    s.TitleBox = 50;
    s.FormWidth = 32767;
    s.FormHeight = 1;

    const KarvState back = read(write(s));
    QCOMPARE(back.KarvName, s.KarvName);
    QCOMPARE(back.EntryCount, karv::MaxEntries);
    QCOMPARE(back.BoxCount, karv::MaxBoxes);
    QCOMPARE(back.TitleBox, 50);
    QCOMPARE(back.FormWidth, 32767);
    QCOMPARE(back.FormHeight, 1);
    QCOMPARE(back.Format, s.Format);
    QCOMPARE(back.OutOrder, s.OutOrder);
    for (int p = 1; p <= karv::MaxEntries; ++p)
        for (int b = 1; b <= karv::MaxBoxes; ++b)
            if (back.Values(p, b) != s.Values(s.EntryOrder(p), b))
                QFAIL(qPrintable(QStringLiteral("entry %1, box %2 differs").arg(p).arg(b)));
}

// The writer encodes many texts at a time; the file must still be, byte for byte, each value
// encoded on its own line: values of every length around the blocks of the code-page loops,
// texts that need the table (such as '№'), and more text than one run holds.
void TestKarvFile::everyLineIsItsValueEncoded()
{
    QRandomGenerator random(20261222);
    const QString alphabet = QStringLiteral("abcXYZ 019,.\"$()\t\r\nабвЁёЯя№€«»") + Sep;
    const auto randomText = [&](int n) {
        QString t;
        for (int i = 0; i < n; ++i)
            t += alphabet.at(random.bounded(alphabet.size()));
        return t;
    };
    KarvState s = emptyState();
    s.KarvName = QStringLiteral("Проба");
    addBox(s, karv::KindText, QStringLiteral("Текст"));
    addBox(s, karv::KindList, QStringLiteral("Список"));
    addBox(s, karv::KindPhrase, QStringLiteral("Фраза"));
    for (int p = 0; p < karv::MaxEntries; ++p)
        karv::insertEntryAfter(s, p);
    for (int r = 1; r <= karv::MaxEntries; ++r)
        for (int b = 1; b <= 3; ++b)
            s.Values(r, b) = randomText(r % 3 == 0 ? random.bounded(200) : (r + b) % 70);
    karv::exchangeEntries(s, 7);

    FileBuilder expected;
    expected.version(1).text(s.KarvName).num(3).num(karv::MaxEntries).num(s.FormWidth).num(s.FormHeight);
    for (int b = 1; b <= 3; ++b) {
        const karv::BoxFormat& f = s.Format(b);
        expected.box(f.Kind, f.Left, f.Top, f.HeadPose, f.FormValue, f.Header);
    }
    expected.num(s.TitleBox).text(s.LockPass);
    for (int p = 1; p <= karv::MaxEntries; ++p)
        for (int b = 1; b <= 3; ++b)
            expected.text(s.Values(s.EntryOrder(p), b));
    for (int k = 1; k <= 3; ++k)
        expected.num(s.OutOrder(k));
    QVERIFY(expected.bytes.size() > 64 * 1024);
    QCOMPARE(write(s), expected.bytes);
}

void TestKarvFile::movedEntriesComeBackInListOrder()
{
    KarvState s = emptyState();
    addBox(s, karv::KindPhrase, QStringLiteral("Имя"));
    for (const char* name : {"первая", "вторая", "третья"}) {
        const int p = karv::insertEntryAfter(s, s.EntryCount);
        s.Values(s.EntryOrder(p), 1) = QString::fromUtf8(name);
    }
    karv::exchangeEntries(s, 2);   // move position 3 up twice: rows 3, 1, 2
    karv::exchangeEntries(s, 1);
    QCOMPARE(s.EntryOrder(1), 3);

    const KarvState back = read(write(s));
    QCOMPARE(back.EntryCount, 3);
    const QStringList expected = {QStringLiteral("третья"), QStringLiteral("первая"),
                                  QStringLiteral("вторая")};
    for (int p = 1; p <= 3; ++p) {
        QCOMPARE(back.EntryOrder(p), p);
        QCOMPARE(back.Values(p, 1), expected.at(p - 1));
    }
}

void TestKarvFile::lineLayout_data()
{
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("lines");
    QTest::newRow("empty karv") << 0 << 0 << 8;
    QTest::newRow("2 boxes, 3 entries") << 2 << 3 << 28;
    QTest::newRow("entries without boxes") << 0 << 4 << 8;
}

void TestKarvFile::lineLayout()
{
    QFETCH(int, boxes);
    QFETCH(int, entries);
    QFETCH(int, lines);
    KarvState s = emptyState();
    for (int b = 0; b < boxes; ++b)
        addBox(s, karv::KindText, QStringLiteral("Поле"));
    for (int p = 0; p < entries; ++p) {
        karv::insertEntryAfter(s, p);
        for (int b = 1; b <= boxes; ++b)
            s.Values(p + 1, b) = QStringLiteral("a\r\nb");
    }
    const QByteArray bytes = write(s);
    QVERIFY(bytes.endsWith("\r\n"));
    const QList<QByteArray> all = linesOf(bytes);
    QCOMPARE(all.size(), lines);
    for (const QByteArray& line : all) {
        QVERIFY(line.endsWith('\r'));
        QCOMPARE(line.count('\r'), 1);
    }
    const Coder cod;
    QCOMPARE(all.at(0).chopped(1).toStdString(), cod.Minus2("version ") + cod.Hexx(1));
    if (boxes == 0) {
        // Title box -1, then the empty password line.
        QCOMPARE(all.at(6).chopped(1).toStdString(), cod.Hexx(-1));
        QCOMPARE(all.at(7), QByteArray("\r"));
    }
}

// A file written before 0x98 was kept out of stored values holds it for digit 119 of a number
// and for the letter 'љ' of a text. It loads as it did, and the next save holds no 0x98.
void TestKarvFile::fileWithTheUndefinedByteStillLoads()
{
    FileBuilder f;
    // Each 'љ' of a text line was stored as 0x98, where Minus2 now writes another code.
    const auto earlierText = [&f](const QString& t) {
        std::string line = f.cod.Minus2(textborder::toCp1251String(t));
        const std::string now = f.cod.Minus2("\x9A");
        std::replace(line.begin(), line.end(), now[0], '\x98');
        return line;
    };
    const QString header = QStringLiteral("Љубав и љиљан");
    const QString value = QStringLiteral("Сања, Љиљана");
    f.version(1).text("Старый").num(1).num(1).num(8880).num(7725);
    // 2303 = 12 * 182 + 119 and 2485 = 13 * 182 + 119: their low digit was 0x98.
    f.num(karv::KindPhrase).raw("-\x98").raw(".\x98").num(1).raw(earlierText(QString())).raw(earlierText(header));
    f.num(1).text(QString()).raw(earlierText(value)).num(1);
    QVERIFY(f.bytes.contains('\x98'));

    const KarvState s = read(f.bytes);
    QCOMPARE(s.Format(1).Left, std::int16_t(2303));
    QCOMPARE(s.Format(1).Top, std::int16_t(2485));
    QCOMPARE(s.Format(1).Header, header);
    QCOMPARE(s.Values(1, 1), value);
    QCOMPARE(s.TitleBox, std::int16_t(1));

    const QByteArray again = write(s);
    QVERIFY(!again.contains('\x98'));
    const KarvState back = read(again);
    QCOMPARE(back.Format(1).Left, std::int16_t(2303));
    QCOMPARE(back.Format(1).Header, header);
    QCOMPARE(back.Values(1, 1), value);
}

void TestKarvFile::olderFormatAsksNameAndPrefixesPictures()
{
    FileBuilder f;
    f.num(2).num(2).num(9000).num(8000);
    f.box(karv::KindPicture, 0, 0, 1, QString(), QStringLiteral("Фото"));
    f.box(karv::KindPhrase, 0, 0, 1, QString(), QStringLiteral("Имя"));
    f.num(2).text(QString());
    f.text(QStringLiteral("кот.bmp")).text(QStringLiteral("Мурка"));
    f.text(QString()).text(QStringLiteral("пёс.bmp"));
    f.num(2).num(1);

    FileFormat format = FileFormat::Current;
    int asked = 0;
    const KarvState s = read(f.bytes, &format, &asked, QStringLiteral("Звери"));
    QCOMPARE(format, FileFormat::Older);
    QCOMPARE(asked, 1);
    QCOMPARE(s.KarvName, QStringLiteral("Звери"));
    QCOMPARE(s.BoxCount, 2);
    QCOMPARE(s.EntryCount, 2);
    QCOMPARE(s.FormWidth, 9000);
    QCOMPARE(s.Values(1, 1), QStringLiteral(".\\Звери\\кот.bmp"));
    QCOMPARE(s.Values(1, 2), QStringLiteral("Мурка"));
    QCOMPARE(s.Values(2, 1), QString());
    QCOMPARE(s.Values(2, 2), QStringLiteral("пёс.bmp"));
    QCOMPARE(s.OutOrder(1), 2);
    QCOMPARE(s.TitleBox, 2);
}

void TestKarvFile::versionZeroIsTheOlderFormat()
{
    // Its first two lines are then read as the box and entry counts of the older format.
    FileBuilder f;
    f.version(0).num(0).num(8000).num(7000).num(-1).text(QString());
    FileFormat format = FileFormat::Current;
    int asked = 0;
    const KarvState s = read(f.bytes, &format, &asked);
    QCOMPARE(format, FileFormat::Older);
    QCOMPARE(asked, 1);
    QCOMPARE(s.KarvName, QStringLiteral("Old"));
    QCOMPARE(s.EntryCount, 0);
    QCOMPARE(s.FormWidth, 8000);
    checkSound(s);

    FileBuilder two;
    two.version(2).text(QStringLiteral("Later")).num(0).num(0);
    QCOMPARE(read(two.bytes, &format).KarvName, QStringLiteral("Later"));
    QCOMPARE(format, FileFormat::Current);
}

void TestKarvFile::olderPlainPasswordBecomesHash()
{
    FileBuilder f;
    f.version(1).text(QStringLiteral("K")).num(0).num(0).num(9000).num(8000).num(-1);
    f.text(QStringLiteral("старый пароль"));
    const KarvState s = read(f.bytes);
    QVERIFY(lockpass::isHashForm(s.LockPass));
    QVERIFY(lockpass::verify(QStringLiteral("старый пароль"), s.LockPass));
    QVERIFY(!lockpass::verify(QStringLiteral("другой"), s.LockPass));
    // The next save writes the hash, never the password.
    const QByteArray again = write(s);
    QVERIFY(!again.contains(f.bytes.split('\n').at(7)));
    QCOMPARE(read(again).LockPass, s.LockPass);
}

void TestKarvFile::truncatedFilesLoadWithinLimits()
{
    const KarvState original = richState();
    const QByteArray bytes = write(original);
    QList<qsizetype> cuts;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes.at(i) == '\n') {
            cuts.append(i + 1);   // after the line
            cuts.append(i);       // between CR and LF
            cuts.append(i - 1);   // before the line end
            if (i >= 2)
                cuts.append(i - 2);   // inside the line
        }
    cuts.append(0);
    cuts.append(1);
    for (qsizetype cut : cuts) {
        const KarvState s = read(bytes.left(cut));
        checkSound(s);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("cut at byte %1").arg(cut)));
    }
    // Cut after the password line: the layout is whole and the entries are empty.
    const QList<QByteArray> lines = linesOf(bytes);
    qsizetype at = 0;
    for (int i = 0; i < 6 + 6 * 6 + 2; ++i)
        at += lines.at(i).size() + 1;
    const KarvState head = read(bytes.left(at));
    QCOMPARE(head.BoxCount, 6);
    QCOMPARE(head.EntryCount, 2);
    QCOMPARE(head.Format, original.Format);
    QCOMPARE(head.Values(1, 2), QString());
}

void TestKarvFile::oversizeCountsStayInStep_data()
{
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("entries");
    QTest::newRow("60 boxes") << 60 << 3;
    QTest::newRow("600 entries") << 2 << 600;
    QTest::newRow("both") << 51 << 501;
}

void TestKarvFile::oversizeCountsStayInStep()
{
    QFETCH(int, boxes);
    QFETCH(int, entries);
    FileBuilder f;
    f.version(1).text(QStringLiteral("Big")).num(boxes).num(entries).num(9000).num(8000);
    for (int b = 1; b <= boxes; ++b)
        f.box(karv::KindPhrase, b, b, 1, QString(), QStringLiteral("h%1").arg(b));
    f.num(2).text(*lockpass::hashPassword(QStringLiteral("pw")));
    for (int p = 1; p <= entries; ++p)
        for (int b = 1; b <= boxes; ++b)
            f.text(QStringLiteral("%1/%2").arg(p).arg(b));
    for (int k = boxes; k >= 1; --k)
        f.num(k);

    const KarvState s = read(f.bytes);
    checkSound(s);
    const int keptBoxes = std::min(boxes, karv::MaxBoxes);
    const int keptEntries = std::min(entries, karv::MaxEntries);
    QCOMPARE(s.BoxCount, keptBoxes);
    QCOMPARE(s.EntryCount, keptEntries);
    QCOMPARE(s.Format(keptBoxes).Header, QStringLiteral("h%1").arg(keptBoxes));
    // The lines after the cut part are still read in step.
    QCOMPARE(s.TitleBox, 2);
    QVERIFY(lockpass::verify(QStringLiteral("pw"), s.LockPass));
    QCOMPARE(s.Values(1, 1), QStringLiteral("1/1"));
    QCOMPARE(s.Values(keptEntries, keptBoxes), QStringLiteral("%1/%2").arg(keptEntries).arg(keptBoxes));
    // The file's order, downwards, keeps the boxes that remain in the same order.
    for (int k = 1; k <= keptBoxes; ++k)
        QCOMPARE(s.OutOrder(k), keptBoxes + 1 - k);
}

void TestKarvFile::damagedNumbersAreMadeSafe()
{
    FileBuilder f;
    f.version(1).text(QStringLiteral("D")).num(3).raw("  ").num(0).raw("x");   // entries -183
    f.box(9, 100, 200, 0, QStringLiteral("v"), QStringLiteral("A"));   // kind and position out of range
    f.raw("").num(300).num(400).num(13).text(QString()).text(QStringLiteral("B"));   // kind line unreadable
    f.num(karv::KindList).raw("\xFF\xFF").raw("\xFF\xFF");   // Left and Top overflow
    f.num(4).text(QString()).text(QStringLiteral("C"));
    f.num(7).text(QString());   // title box beyond the boxes
    f.num(3).num(3).num(40);    // output order with a repeat and a stranger

    const KarvState s = read(f.bytes);
    checkSound(s);
    QCOMPARE(s.EntryCount, 0);
    QCOMPARE(s.FormWidth, karv::DesignWidth);
    QCOMPARE(s.FormHeight, karv::DesignHeight);
    QCOMPARE(s.Format(1).Kind, karv::KindPhrase);
    QCOMPARE(s.Format(1).HeadPose, 1);
    QCOMPARE(s.Format(1).Left, 100);
    QCOMPARE(s.Format(1).FormValue, QStringLiteral("v"));
    QCOMPARE(s.Format(2).Kind, karv::KindPhrase);
    QCOMPARE(s.Format(2).HeadPose, 1);
    QCOMPARE(s.Format(2).Left, 300);
    QCOMPARE(s.Format(2).Header, QStringLiteral("B"));
    QCOMPARE(s.Format(3).Kind, karv::KindList);
    QCOMPARE(s.Format(3).Left, 0);
    QCOMPARE(s.Format(3).HeadPose, 4);
    QCOMPARE(s.Format(3).Header, QStringLiteral("C"));
    QCOMPARE(s.TitleBox, karv::NoTitleBox);
    QCOMPARE(s.OutOrder(1), 3);
    QCOMPARE(s.OutOrder(2), 1);
    QCOMPARE(s.OutOrder(3), 2);
}

void TestKarvFile::numbersBeyondTheFileAreClamped()
{
    KarvState s = emptyState();
    addBox(s, karv::KindPhrase, QStringLiteral("Имя"));
    s.Format(1).Left = -40;
    s.FormWidth = -1;
    s.TitleBox = -7;
    const KarvState back = read(write(s));
    QCOMPARE(back.Format(1).Left, 0);
    QCOMPARE(back.TitleBox, karv::NoTitleBox);
    QCOMPARE(back.FormWidth, karv::DesignWidth);   // 0 is no window size
}

void TestKarvFile::uncarriedCharacterRefusesTheSave_data()
{
    QTest::addColumn<int>("where");   // 0 name, 1 header, 2 form value, 3 entry value
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    const QString tail = QStringLiteral(" нельзя сохранить в файле карва. Замените его и сохраните снова.");
    QTest::newRow("name") << 0 << QStringLiteral("КарвΩ") << QStringLiteral("Имя карва: символ «Ω» (U+03A9)") + tail;
    QTest::newRow("header") << 1 << QStringLiteral("Имя✓") << QStringLiteral("Заглавие поля 2: символ «✓» (U+2713)") + tail;
    QTest::newRow("form value") << 2 << QStringLiteral("a\u0001") << QStringLiteral("Форма, поле «Город»: символ U+0001") + tail;
    QTest::newRow("entry value, emoji") << 3 << QStringLiteral("ok 😀") << QStringLiteral("Запись 2, поле «Город»: символ «😀» (U+1F600)") + tail;
}

void TestKarvFile::uncarriedCharacterRefusesTheSave()
{
    QFETCH(int, where);
    QFETCH(QString, value);
    QFETCH(QString, message);
    KarvState s = emptyState();
    addBox(s, karv::KindPhrase, QStringLiteral("Имя"));
    addBox(s, karv::KindPhrase, QStringLiteral("Город"));
    karv::insertEntryAfter(s, 0);
    karv::insertEntryAfter(s, 0);   // the new entry is at position 1, row 2
    QCOMPARE(s.EntryOrder(2), 1);
    QVERIFY(!karvfile::findUncarried(s));
    switch (where) {
    case 0: s.KarvName = value; break;
    case 1: s.Format(2).Header = value; break;
    case 2: s.Format(2).FormValue = value; break;
    default: s.Values(1, 2) = value; break;
    }
    const std::optional<karvfile::Uncarried> u = karvfile::findUncarried(s);
    QVERIFY(u);
    QCOMPARE(karvfile::uncarriedMessage(*u, s), message);
    QVERIFY(!karvfile::writeKarv(s, Coder()));
}

// Many entries are written side by side: a character the file cannot carry in any of them,
// the first or one of the last, still leaves nothing written.
void TestKarvFile::uncarriedCharacterAmongManyEntriesRefusesTheSave()
{
    KarvState s = emptyState();
    addBox(s, karv::KindPhrase, QStringLiteral("Имя"));
    addBox(s, karv::KindText, QStringLiteral("Заметка"));
    for (int p = 1; p <= karv::MaxEntries; ++p) {
        karv::insertEntryAfter(s, p - 1);
        s.Values(p, 1) = QStringLiteral("Запись «%1» — №%1…").arg(p);
        s.Values(p, 2) = QStringLiteral("строка\r\nещё").repeated(p % 7);
    }
    QVERIFY(karvfile::writeKarv(s, Coder()));
    for (const int p : {1, 250, 499, 500}) {
        KarvState t = s;
        t.Values(p, 2) += QStringLiteral("😀");
        QVERIFY2(!karvfile::writeKarv(t, Coder()), qPrintable(QString::number(p)));
    }
}

// The reader tells whether anything it read may need cleaning: a control code other than the
// tab and the list separator, or a CR or LF without its other half, in any text.
void TestKarvFile::readerTellsAPlainKarv_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("plain");
    const QString text = QStringLiteral("Мурка, 3 года\tсерая") + Sep + QStringLiteral("ещё");
    const QString lines = QStringLiteral("первая\r\nвторая\r\n");
    QTest::newRow("plain") << "Кошки" << "Имя" << text << 2 << true;
    QTest::newRow("line ends in pairs") << "Кошки" << "Имя" << lines << 2 << true;
    QTest::newRow("a long value, a control code far in")
        << "Кошки" << "Имя" << QString(text.repeated(20)).insert(301, QChar(0x1B)) << 2 << false;
    QTest::newRow("a control code in a value") << "Кошки" << "Имя" << QStringLiteral("a\x07" "b") << 2 << false;
    QTest::newRow("a lone LF in a value") << "Кошки" << "Имя" << QStringLiteral("a\nb") << 2 << false;
    QTest::newRow("a lone CR at a value's end") << "Кошки" << "Имя" << QStringLiteral("ab\r") << 2 << false;
    QTest::newRow("an LF first in a value") << "Кошки" << "Имя" << QStringLiteral("\nab") << 2 << false;
    QTest::newRow("a control code in a header") << "Кошки" << "И\x02мя" << text << 2 << false;
    QTest::newRow("a control code in the name") << "Ко\x1Bшки" << "Имя" << text << 2 << false;
    // Many entries are decoded side by side: what one of the last of them holds is told too.
    QTest::newRow("500 entries, plain") << "Кошки" << "Имя" << text << 500 << true;
    QTest::newRow("500 entries, a lone LF in the last") << "Кошки" << "Имя" << QStringLiteral("a\nb") << 500 << false;
    QTest::newRow("300 entries, a control code in the last") << "Кошки" << "Имя" << QStringLiteral("a\x07" "b") << 300 << false;
}

// Every value is read into the row of its entry, and a value or text that needs cleaning is
// told wherever it stands.
void TestKarvFile::readerTellsAPlainKarv()
{
    QFETCH(QString, name);
    QFETCH(QString, header);
    QFETCH(QString, value);
    QFETCH(int, entries);
    QFETCH(bool, plain);
    FileBuilder f;
    f.head(name, 2, entries).box(karv::KindText, QString(), header).box(karv::KindPhrase, QString(), QStringLiteral("Ещё"));
    f.num(1).text(QString());
    for (int p = 1; p < entries; ++p)
        f.text(QStringLiteral("%1 один").arg(p)).text(QStringLiteral("%1 два").arg(p));
    f.text(QStringLiteral("три")).text(value);
    f.num(1).num(2);
    KarvState s = emptyState();
    karvfile::ReadNotes notes;
    notes.plain = !plain;
    karvfile::readKarv(f.bytes, s, Coder(), [] { return QString(); }, &notes);
    QCOMPARE(int(s.EntryCount), entries);
    for (int p = 1; p < entries; ++p) {
        QCOMPARE(s.Values(p, 1), QStringLiteral("%1 один").arg(p));
        QCOMPARE(s.Values(p, 2), QStringLiteral("%1 два").arg(p));
    }
    QCOMPARE(s.Values(entries, 2), value);
    QCOMPARE(notes.plain, plain);
}

void TestKarvFile::meanwhileSeesTheBoxesAndNoValue_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("cut");   // bytes cut off the end of the file
    QTest::newRow("no entries") << 0 << 0;
    QTest::newRow("one entry") << 1 << 0;
    QTest::newRow("a full karv") << 500 << 0;
    QTest::newRow("a full karv, cut short") << 500 << 5000;
}

// What runs while the values are decoded sees the box table read and the value table as the
// caller left it, once, on the calling thread; the values are all in when the read returns.
void TestKarvFile::meanwhileSeesTheBoxesAndNoValue()
{
    QFETCH(int, entries);
    QFETCH(int, cut);
    FileBuilder f;
    f.head(QStringLiteral("Кошки"), 2, entries).box(karv::KindText, QString(), QStringLiteral("Имя"))
        .box(karv::KindPhrase, QStringLiteral("форма"), QStringLiteral("Город"));
    f.num(2).text(QString());
    for (int p = 1; p <= entries; ++p)
        f.text(QStringLiteral("%1 «имя»").arg(p)).text(QStringLiteral("%1 — город").arg(p));
    f.num(2).num(1);
    const QByteArray bytes = f.bytes.left(f.bytes.size() - cut);
    KarvState s = emptyState();
    int ran = 0;
    bool sawBoxes = false, sawValue = false, sameThread = false;
    const QThread* caller = QThread::currentThread();
    karvfile::readKarv(bytes, s, Coder(), [] { return QString(); }, nullptr, [&] {
        ++ran;
        sameThread = QThread::currentThread() == caller;
        sawBoxes = s.BoxCount == 2 && s.Format(2).Header == QStringLiteral("Город") && s.TitleBox == 2;
        const KarvState& seen = s;
        for (int r = 1; r <= karv::MaxEntries; ++r)
            for (int b = 1; b <= 2; ++b)
                sawValue = sawValue || !seen.Values(r, b).isEmpty();
    });
    QCOMPARE(ran, 1);
    QVERIFY(sameThread);
    QVERIFY(sawBoxes);
    QVERIFY(!sawValue);
    if (cut == 0) {
        QCOMPARE(int(s.EntryCount), entries);
        for (int p = 1; p <= entries; ++p)
            QCOMPARE(s.Values(p, 2), QStringLiteral("%1 — город").arg(p));
    } else {
        QCOMPARE(s.Values(1, 1), QStringLiteral("1 «имя»"));
    }
}

QTEST_APPLESS_MAIN(TestKarvFile)
#include "tst_karvfile.moc"
