// What the reader lets in: regular files of a karv's size only, bytes that plainly hold a
// karv, and a loaded state cleaned of what the file could not carry, so it saves again.
#include "karv/karvinput.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "support/noblock.h"

#include "support/rawkarv.h"

using karv::KarvState;
using karvinput::Dropped;
using karvinput::Refusal;
using rawkarv::FileBuilder;
using Where = karvfile::Uncarried::Where;

Q_DECLARE_METATYPE(std::optional<Refusal>)

namespace {

KarvState emptyState()
{
    KarvState s;
    s.reset();
    return s;
}

// Reads and cleans as the window's load does.
KarvState load(const QByteArray& bytes, std::vector<Dropped>* dropped = nullptr)
{
    KarvState s = emptyState();
    const karvfile::FileFormat f =
        karvfile::readKarv(bytes, s, Coder(), [] { return QStringLiteral("Old"); });
    const std::vector<Dropped> d = karvinput::cleanLoaded(s, f == karvfile::FileFormat::Current);
    if (dropped)
        *dropped = d;
    return s;
}

// Two boxes, a word box and a text box, and two entries.
QByteArray smallKarv()
{
    KarvState s = emptyState();
    s.KarvName = QStringLiteral("Книги");
    s.BoxCount = 2;
    s.Format(1) = {karv::KindWord, QStringLiteral("Слово"), 1, QStringLiteral("форма"), 100, 900};
    s.Format(2) = {karv::KindText, QStringLiteral("Заметки"), 1, QString(), 2000, 900};
    s.OutOrder(1) = 1;
    s.OutOrder(2) = 2;
    for (int p = 0; p < 2; ++p) {
        karv::insertEntryAfter(s, p);
        s.Values(p + 1, 1) = QStringLiteral("слово %1").arg(p);
        s.Values(p + 1, 2) = QStringLiteral("строка\r\nещё");
    }
    return *karvfile::writeKarv(s, Coder());
}

QByteArray withoutFirstLines(const QByteArray& bytes, int n)
{
    qsizetype at = 0;
    for (int i = 0; i < n; ++i)
        at = bytes.indexOf('\n', at) + 1;
    return bytes.mid(at);
}

} // namespace

class TestKarvInput : public QObject {
    Q_OBJECT
private slots:
    void onlyRegularFilesOfAKarvsSize_data();
    void onlyRegularFilesOfAKarvsSize();
    void plainlyNoKarv_data();
    void plainlyNoKarv();
    void everyCutOrDamagedKarvStillPasses();
    void uncarriedCharactersAreDroppedAndNamed();
    void lineEndsStayAsRead();
    void longTextsStayWhole_data();
    void longTextsStayWhole();
    void typedNameOfAnOlderFileIsLeftAlone();
    void droppedMessageNamesEachPlace();
    void cleanedKarvSavesAndComesBackTheSame();
};

void TestKarvInput::onlyRegularFilesOfAKarvsSize_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<std::optional<Refusal>>("refusal");
    QTest::newRow("regular") << "regular" << std::optional<Refusal>();
    QTest::newRow("empty") << "empty" << std::optional<Refusal>();
    QTest::newRow("missing") << "missing" << std::optional(Refusal::CannotOpen);
    QTest::newRow("folder") << "folder" << std::optional(Refusal::NotRegular);
    QTest::newRow("FIFO") << "fifo" << std::optional(Refusal::NotRegular);
    QTest::newRow("device") << "/dev/zero" << std::optional(Refusal::NotRegular);
    QTest::newRow("one byte too many") << "over" << std::optional(Refusal::TooLarge);
    QTest::newRow("2 GB") << "2g" << std::optional(Refusal::TooLarge);
}

// Each is answered at once: nothing blocks and nothing large is read.
void TestKarvInput::onlyRegularFilesOfAKarvsSize()
{
    QFETCH(QString, kind);
    QFETCH(std::optional<Refusal>, refusal);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("k.karv"));
    const QByteArray content = smallKarv();
    if (kind == QLatin1String("regular"))
        QVERIFY(rawkarv::writeFile(path, content));
    else if (kind == QLatin1String("empty"))
        QVERIFY(rawkarv::writeFile(path, {}));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("k.karv")));
    else if (kind == QLatin1String("fifo"))
        QVERIFY(rawkarv::makeFifo(path));
    else if (kind.startsWith(u'/'))
        path = kind;
    else if (kind == QLatin1String("over") || kind == QLatin1String("2g")) {
        const qint64 size = kind == QLatin1String("over") ? karvinput::MaxFileBytes + 1
                                                          : 2LL * 1024 * 1024 * 1024;
        if (!rawkarv::makeSparse(path, size))
            QSKIP("this file system holds no such file");
    }
    // Refused at once: no waiting on a FIFO, and next to nothing read of a refused file.
    std::optional<noblock::FifoWatch> watch;
    if (kind == QLatin1String("fifo"))
        watch.emplace(path);
    const qint64 readBefore = noblock::bytesRead();
    const karvinput::FileBytes got = karvinput::readFileBytes(path);
    const qint64 read = noblock::bytesRead() - readBefore;
    QVERIFY2(!watch || !watch->released(), "the read waited on the FIFO for a writer");
    if (got.refusal)
        QVERIFY2(read < 65536, qPrintable(QStringLiteral("%1 bytes read").arg(read)));
    QCOMPARE(got.refusal, refusal);
    if (kind == QLatin1String("regular"))
        QCOMPARE(got.bytes, content);
    else
        QVERIFY(got.bytes.isEmpty());
}

void TestKarvInput::plainlyNoKarv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("karv");
    const QByteArray current = smallKarv();
    QTest::newRow("current format") << current << true;
    QTest::newRow("older format") << withoutFirstLines(current, 2) << true;
    QTest::newRow("older, no boxes") << FileBuilder().num(0).num(0).bytes << true;
    QTest::newRow("older, 50 boxes, 500 entries") << FileBuilder().num(50).num(500).bytes << true;
    QTest::newRow("version line only") << current.left(current.indexOf('\r')) << true;
    QTest::newRow("version, then NUL bytes") << current.left(12) + QByteArray(64, '\0') << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("one count line") << FileBuilder().num(0).bytes << false;
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20) << false;
    QTest::newRow("UTF-8 text")
        << QStringLiteral("Список покупок\nхлеб\nмолоко\n").toUtf8() << false;
    QTest::newRow("two-letter lines") << QByteArray("ab\r\ncd\r\nef\r\n") << false;
    QTest::newRow("51 boxes") << FileBuilder().num(51).num(0).bytes << false;
    QTest::newRow("501 entries") << FileBuilder().num(1).num(501).bytes << false;
    QTest::newRow("count with a tail") << FileBuilder().raw("!!x").num(0).bytes << false;
    QTest::newRow("older, NUL further on")
        << withoutFirstLines(current, 2) + QByteArray(1, '\0') << false;
}

void TestKarvInput::plainlyNoKarv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, karv);
    QCOMPARE(karvinput::looksLikeKarv(bytes, Coder()), karv);
}

// A karv cut anywhere after the beginning of its version line, or with any single byte after
// it damaged, is still read as far as it goes.
void TestKarvInput::everyCutOrDamagedKarvStillPasses()
{
    const QByteArray bytes = smallKarv();
    const Coder cod;
    for (qsizetype cut = 7; cut <= bytes.size(); ++cut)
        QVERIFY2(karvinput::looksLikeKarv(bytes.left(cut), cod), qPrintable(QString::number(cut)));
    for (qsizetype i = 7; i < bytes.size(); ++i) {
        for (char damage : {'\0', '\r', '\n', '\x13', '\xFF'}) {
            QByteArray damaged = bytes;
            damaged[i] = damage;
            QVERIFY2(karvinput::looksLikeKarv(damaged, cod), qPrintable(QString::number(i)));
        }
    }
    const QByteArray older = withoutFirstLines(bytes, 2);
    for (qsizetype cut = 6; cut <= older.size(); ++cut)
        QVERIFY(karvinput::looksLikeKarv(older.left(cut), cod));
}

// Control codes that a damaged byte brings in are dropped from every kind of text: the
// name, a header, a word box's value, a form value and an entry value.
void TestKarvInput::uncarriedCharactersAreDroppedAndNamed()
{
    FileBuilder f;
    f.version().text(QStringLiteral("Кни\x13ги")).num(2).num(2).num(8880).num(7725);
    f.num(karv::KindWord).num(100).num(900).num(1).text(QStringLiteral("фо\x05рма")).text(QStringLiteral("Сл\x13ово"));
    f.box(karv::KindPhrase, QString(), QStringLiteral("Имя"));
    f.num(2).text(QString());
    f.text(QStringLiteral("сло\x13во\x13\x14")).text(QStringLiteral("Анна"));
    f.text(QStringLiteral("чисто")).text(QStringLiteral("Бо\x1Bрис"));
    f.num(1).num(2);
    std::vector<Dropped> dropped;
    const KarvState s = load(f.bytes, &dropped);
    QCOMPARE(s.KarvName, QStringLiteral("Книги"));
    QCOMPARE(s.Format(1).FormValue, QStringLiteral("форма"));
    QCOMPARE(s.Format(1).Header, QStringLiteral("Слово"));
    QCOMPARE(s.Values(1, 1), QStringLiteral("слово"));
    QCOMPARE(s.Values(1, 2), QStringLiteral("Анна"));
    QCOMPARE(s.Values(2, 2), QStringLiteral("Борис"));
    QCOMPARE(s.TitleBox, 2);

    struct Want {
        Where where;
        int position, box;
        QString characters;
    };
    const QList<Want> want = {
        {Where::KarvName, 0, 0, QStringLiteral("\x13")},
        {Where::FormValue, 0, 1, QStringLiteral("\x05")},
        {Where::Header, 0, 1, QStringLiteral("\x13")},
        {Where::EntryValue, 1, 1, QStringLiteral("\x13\x14")},
        {Where::EntryValue, 2, 2, QStringLiteral("\x1B")},
    };
    QCOMPARE(dropped.size(), std::size_t(want.size()));
    for (qsizetype i = 0; i < want.size(); ++i) {
        const Dropped& d = dropped.at(static_cast<std::size_t>(i));
        QCOMPARE(d.where, want.at(i).where);
        QCOMPARE(d.position, want.at(i).position);
        QCOMPARE(d.box, want.at(i).box);
        QCOMPARE(d.characters, want.at(i).characters);
    }
}

// A lone LF or CR in a value, as another program writes it, stays as it was read: a load and
// a save of an untouched karv write the very bytes that were read.
void TestKarvInput::lineEndsStayAsRead()
{
    FileBuilder f;
    f.head(QStringLiteral("K"), 2, 1);
    f.box(karv::KindText, QStringLiteral("форма\nдве"), QStringLiteral("Заметки"));
    f.box(karv::KindPhrase, QString(), QStringLiteral("Имя\nдругое"));
    f.num(-1).text(QString());
    f.text(QStringLiteral("a\nb\rc\r\nd\n\n\r\r\n")).text(QStringLiteral("x\ry"));
    f.num(1).num(2);
    std::vector<Dropped> dropped;
    const KarvState s = load(f.bytes, &dropped);
    QVERIFY(dropped.empty());
    QCOMPARE(s.Format(1).FormValue, QStringLiteral("форма\nдве"));
    QCOMPARE(s.Values(1, 1), QStringLiteral("a\nb\rc\r\nd\n\n\r\r\n"));
    QCOMPARE(s.Values(1, 2), QStringLiteral("x\ry"));
    QCOMPARE(s.Format(2).Header, QStringLiteral("Имя\nдругое"));
    const std::optional<QByteArray> saved = karvfile::writeKarv(s, Coder());
    QVERIFY(saved);
    QCOMPARE(*saved, f.bytes);
}

// A text of any length comes in whole and goes out whole: the file's size is the only bound.
void TestKarvInput::longTextsStayWhole_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::newRow("70,000") << qsizetype(70000);
    QTest::newRow("1,000,000") << qsizetype(1000000);
}

void TestKarvInput::longTextsStayWhole()
{
    QFETCH(qsizetype, length);
    QString note;
    note.reserve(length);
    while (note.size() < length)
        note += QStringLiteral("строка %1 заметки\r\n").arg(note.size());
    note.truncate(length);
    const QString title(length, u'я');
    FileBuilder f;
    f.head(QStringLiteral("K"), 2, 1);
    f.box(karv::KindPhrase, QString(), QStringLiteral("Имя"));
    f.box(karv::KindText, QString(), QString(length, u'h'));
    f.num(1).text(QString());
    f.text(title).text(note);
    f.num(1).num(2);
    QElapsedTimer clock;
    clock.start();
    std::vector<Dropped> dropped;
    const KarvState s = load(f.bytes, &dropped);
    QVERIFY(clock.elapsed() < 2000);
    QVERIFY(dropped.empty());
    QCOMPARE(s.Values(1, 1), title);
    QCOMPARE(s.Values(1, 2), note);
    QCOMPARE(s.Format(2).Header.size(), length);
    const std::optional<QByteArray> saved = karvfile::writeKarv(s, Coder());
    QVERIFY(saved);
    QCOMPARE(*saved, f.bytes);
}

void TestKarvInput::typedNameOfAnOlderFileIsLeftAlone()
{
    KarvState s = emptyState();
    s.KarvName = QStringLiteral("Име\x13");
    QVERIFY(karvinput::cleanLoaded(s, false).empty());
    QCOMPARE(s.KarvName, QStringLiteral("Име\x13"));
    QCOMPARE(karvinput::cleanLoaded(s, true).size(), std::size_t(1));
    QCOMPARE(s.KarvName, QStringLiteral("Име"));
}

void TestKarvInput::droppedMessageNamesEachPlace()
{
    KarvState s = emptyState();
    s.BoxCount = 2;
    s.Format(1).Header = QStringLiteral("Имя");
    std::vector<Dropped> dropped = {
        {Where::Header, 0, 2, QStringLiteral("\x13")},
        {Where::EntryValue, 3, 1, QStringLiteral("\x01\x1B")},
        {Where::FormValue, 0, 2, QStringLiteral("\x05")},
        {Where::Password, 0, 0, QStringLiteral("\x02")},
    };
    QCOMPARE(karvinput::droppedMessage(dropped, s),
             QStringLiteral("Файл карва повреждён. При загрузке убрано то, что в карве храниться "
                            "не может:\n"
                            "Заглавие поля 2: символ U+0013\n"
                            "Запись 3, поле «Имя»: символы U+0001, U+001B\n"
                            "Форма, поле 2: символ U+0005\n"
                            "Пароль карва: недопустимые символы"));
    // The places past the first eight are counted, the word agreeing with the number.
    for (const auto& [size, tail] : {std::pair{9, "\nи ещё в 1 месте."}, {11, "\nи ещё в 3 местах."},
                                     {29, "\nи ещё в 21 месте."}, {16, "\nи ещё в 8 местах."}}) {
        dropped.resize(std::size_t(size), dropped.front());
        QVERIFY2(karvinput::droppedMessage(dropped, s).endsWith(QString::fromUtf8(tail)), tail);
    }
}

// What a damaged file brings is kept out, so the writer takes the loaded karv, and reading
// the saved file again changes and reports nothing.
void TestKarvInput::cleanedKarvSavesAndComesBackTheSame()
{
    QByteArray damaged = smallKarv();
    for (qsizetype i = 12; i < damaged.size(); i += 7)
        if (damaged.at(i) != '\r' && damaged.at(i) != '\n')
            damaged[i] = '\x11';
    std::vector<Dropped> dropped;
    const KarvState first = load(damaged, &dropped);
    QVERIFY(!dropped.empty());
    const std::optional<QByteArray> saved = karvfile::writeKarv(first, Coder());
    QVERIFY(saved);
    const KarvState second = load(*saved, &dropped);
    QVERIFY(dropped.empty());
    QCOMPARE(second.Values, first.Values);
    QCOMPARE(second.Format, first.Format);
    QCOMPARE(second.KarvName, first.KarvName);
}

QTEST_GUILESS_MAIN(TestKarvInput)
#include "tst_karvinput.moc"
