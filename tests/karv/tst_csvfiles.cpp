// Tables read from files as karvtool and the window read them: a file not valid in the
// encoding it is read in is refused at the first row and column that does not fit, and no
// detection garbles UTF-8; hostile files (a flood of separators or of rows, one huge value)
// are read no further than a karv holds, within a small multiple of the file's size in
// memory, as the system measures the peak.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "karv/csvimport.h"
#include "karv/karvinput.h"
#include "karv/textborder.h"
#include "support/peakmemory.h"

namespace {

QByteArray cp1251(const QString& text) { return textborder::toCp1251(text); }

// 300 rows of names in UTF-8, with row `odd` (from 2, the header being row 1) written in
// Windows-1251 where it is not 0.
QByteArray names(bool utf8, int odd)
{
    QByteArray out = utf8 ? QByteArray("Имя,Город\r\n") : cp1251(QStringLiteral("Имя,Город\r\n"));
    for (int r = 2; r <= 301; ++r) {
        const QString row = QStringLiteral("Иван %1,Тверь\r\n").arg(r);
        out += (r == odd) == utf8 ? cp1251(row) : row.toUtf8();
    }
    return out;
}

bool put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file of `size` bytes made of `pattern` over and over, written in pieces.
bool putRepeated(const QString& path, const QByteArray& head, const QByteArray& pattern,
                 qint64 size, const QByteArray& tail = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(head) != head.size())
        return false;
    const QByteArray piece = pattern.repeated(static_cast<qsizetype>((1 << 20) / pattern.size()));
    for (qint64 left = size - head.size() - tail.size(); left > 0;) {
        const qint64 n = std::min<qint64>(left, piece.size());
        if (f.write(piece.constData(), n) != n)
            return false;
        left -= n;
    }
    return f.write(tail) == tail.size();
}

} // namespace

class TestCsvFiles : public QObject {
    Q_OBJECT
private slots:
    void encodings_data();
    void encodings();
    void hostileFilesAreBounded_data();
    void hostileFilesAreBounded();

private:
    QTemporaryDir dir_;
};

void TestCsvFiles::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("refusal");   // empty: read, giving `cell` in the last row
    QTest::addColumn<QStringList>("last");   // the last row read

    const int D = int(csvimport::Encoding::Detect);
    const QString mixed = QStringLiteral(
        "в строке 152, столбце «Имя» байт 0xc8, которого нет в кодировке UTF-8, а в ней записан "
        "остальной файл; сохраните таблицу в одной кодировке");
    QTest::newRow("UTF-8, one row in Windows-1251") << names(true, 152) << D << mixed << QStringList();
    QTest::newRow("UTF-8 with a mark, one row in Windows-1251")
        << QByteArray("\xEF\xBB\xBF") + names(true, 152) << D << mixed << QStringList();
    QTest::newRow("UTF-8, the last row in Windows-1251")
        << names(true, 301) << D
        << QStringLiteral("в строке 301, столбце «Имя» байт 0xc8, которого нет в кодировке UTF-8, "
                          "а в ней записан остальной файл; сохраните таблицу в одной кодировке")
        << QStringList();
    QTest::newRow("Windows-1251, one row in UTF-8")
        << names(false, 40) << D
        << QStringLiteral("в строке 40, столбце «Имя» текст в кодировке UTF-8, а остальной файл — "
                          "в Windows-1251; сохраните таблицу в одной кодировке")
        << QStringList();
    QTest::newRow("UTF-8 throughout") << names(true, 0) << D << QString() << QStringList{"Иван 301", "Тверь"};
    QTest::newRow("Windows-1251 throughout")
        << names(false, 0) << D << QString() << QStringList{"Иван 301", "Тверь"};
    // "Фё", "Пё" and "Я»" are valid UTF-8 pairs by chance; the rest of the file is not.
    QTest::newRow("Windows-1251 with pairs valid in UTF-8")
        << cp1251(QStringLiteral("Имя,Кличка\r\nФёдор,«Ёж»\r\nПётр,Я»\r\nСёма,ФЁ\r\n")) << D
        << QString() << QStringList{"Сёма", "ФЁ"};
    QTest::newRow("UTF-8 asked, Windows-1251 given")
        << names(false, 0) << int(csvimport::Encoding::Utf8)
        << QStringLiteral("в заглавии столбца 1 байт 0xc8, которого нет в кодировке UTF-8")
        << QStringList();
    QTest::newRow("UTF-8 asked, one row in Windows-1251")
        << names(true, 77) << int(csvimport::Encoding::Utf8)
        << QStringLiteral("в строке 77, столбце «Имя» байт 0xc8, которого нет в кодировке UTF-8")
        << QStringList();
    QTest::newRow("Windows-1251 asked for UTF-8 text of no 0x98")
        << QByteArray("a\r\n\xD0\x81\xD0\xB6\r\n") << int(csvimport::Encoding::Cp1251) << QString()
        << QStringList{textborder::fromCp1251(QByteArray("\xD0\x81\xD0\xB6"))};
}

void TestCsvFiles::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, refusal);
    QFETCH(QStringList, last);
    const QString path = dir_.filePath(QStringLiteral("t.csv"));
    QVERIFY(put(path, bytes));
    const karvinput::FileBytes file = karvinput::readFileBytes(path);
    QVERIFY(!file.refusal);
    const auto read = csvimport::readTable(file.bytes, csvimport::Encoding(encoding));
    if (!refusal.isEmpty()) {
        QVERIFY(std::holds_alternative<QString>(read));
        QCOMPARE(std::get<QString>(read), refusal);
        return;
    }
    const auto* why = std::get_if<QString>(&read);
    QVERIFY2(!why, why ? qPrintable(*why) : "");
    const csvimport::Table& t = std::get<csvimport::Table>(read);
    QCOMPARE(t.rows.last(), last);
    for (const QStringList& row : t.rows)
        QVERIFY(!row.join(QString()).contains(QChar(0x98)));
}

void TestCsvFiles::hostileFilesAreBounded_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("refusal");   // empty: read whole
    QTest::addColumn<int>("multiple");      // the memory the read may take beyond the file's bytes

    const qint64 MiB = 1 << 20;
    QTest::newRow("64 MB of commas") << QByteArray() << QByteArray(",") << QByteArray() << 64 * MiB
                                     << QStringLiteral("в таблице больше 49 столбцов, а полей в "
                                                       "карве не больше 49")
                                     << 0;
    QTest::newRow("100 MB of rows") << QByteArray() << QByteArray("x\n") << QByteArray() << 100 * MiB
                                    << QStringLiteral("в таблице больше 500 строк с записями, а "
                                                      "записей в карве не больше 500")
                                    << 0;
    QTest::newRow("256 MB of commas") << QByteArray() << QByteArray(",") << QByteArray()
                                      << karvinput::MaxFileBytes
                                      << QStringLiteral("в таблице больше 49 столбцов, а полей в "
                                                        "карве не больше 49")
                                      << 0;
    QTest::newRow("a row of commas after the header")
        << QByteArray("a,b\r\n") << QByteArray(",") << QByteArray() << 64 * MiB
        << QStringLiteral("в строке 2 полей больше, чем столбцов в заглавии (2)") << 0;
    QTest::newRow("one value of 64 MB") << QByteArray("a\r\n\"") << QByteArray("ж") << QByteArray("\"\r\n")
                                        << 64 * MiB + 7 << QString() << 4;
}

// The file is read as karvtool and the window read it; the memory held beyond the file's own
// bytes stays within `multiple` times the file and a few megabytes (the old reader took 28
// times the file for the commas and ran out for the rows).
void TestCsvFiles::hostileFilesAreBounded()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, tail);
    QFETCH(qint64, size);
    QFETCH(QString, refusal);
    QFETCH(int, multiple);
    const QString path = dir_.filePath(QStringLiteral("hostile.csv"));
    QVERIFY(putRepeated(path, head, pattern, size, tail));
    {
        karvinput::FileBytes file = karvinput::readFileBytes(path);
        QVERIFY(!file.refusal);
        QCOMPARE(file.bytes.size(), size);
        if (!memtest::resetPeak())
            QSKIP("the system does not let the peak memory be set back");
        const qint64 before = memtest::peakKiB();
        QVERIFY(before > 0);
        {
            const auto read = csvimport::readTable(file.bytes);
            if (refusal.isEmpty()) {
                QVERIFY(std::holds_alternative<csvimport::Table>(read));
                QCOMPARE(std::get<csvimport::Table>(read).rows.size(), 1);
            } else {
                QVERIFY(std::holds_alternative<QString>(read));
                QCOMPARE(std::get<QString>(read), refusal);
            }
        }
        const qint64 taken = memtest::peakKiB() - before;
        const qint64 bound = multiple * size / 1024 + 8 * 1024;
        if (memtest::peakIsOwn)
            QVERIFY2(taken <= bound, qPrintable(QStringLiteral("%1 KiB beyond the file, at most %2")
                                                .arg(taken)
                                                .arg(bound)));
    }
    QFile::remove(path);
}

QTEST_APPLESS_MAIN(TestCsvFiles)
#include "tst_csvfiles.moc"
