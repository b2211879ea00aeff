// The karv file format pinned by a small karv checked in as bytes (golden/zveri.karv): the
// writer must write exactly these bytes for this karv, and the reader must read them back to
// it. Every other file test builds its expected bytes with the encoder the writer uses; this
// one does not, so a change of the encoder or the line layout fails here.
//   ORDOLIN_WRITE_GOLDEN=1 tst_karvgolden, run in tests/karv, writes the file anew (only for
//   a wanted change of the format)

#include <QFile>
#include <QTest>

#include "coder/coder.h"
#include "karv/karvfile.h"
#include "karv/karvstate.h"

using namespace karv;

namespace {

// Five boxes, one of each kind that holds a value, the phrase titling three entries, an
// output order of its own, and texts with Cyrillic, line breaks, list items and quotes.
KarvState golden()
{
    KarvState s;
    s.reset();
    s.KarvName = QStringLiteral("Звери");
    s.FormWidth = 9120;
    s.FormHeight = 7980;
    s.BoxCount = 5;
    const QChar sep(11);
    s.Format(1) = {KindPhrase, QStringLiteral("Имя"), 1, QStringLiteral("?"), 2300, 1000};
    s.Format(2) = {KindText, QStringLiteral("Заметки"), 4, QString(), 2300, 1800};
    s.Format(3) = {KindList, QStringLiteral("Корм"), 1, QString(sep), 5600, 3600};
    s.Format(4) = {KindPicture, QStringLiteral(".\\Звери\\Фото"), 11, QString(), 5600, 1000};
    s.Format(5) = {KindNumber, QStringLiteral("Вес, г"), 5, QString(), 2300, 4200};
    s.TitleBox = 1;
    const int order[] = {1, 5, 2, 3, 4};
    for (int k = 1; k <= 5; ++k)
        s.OutOrder(k) = static_cast<std::int16_t>(order[k - 1]);
    const QStringList names = {QStringLiteral("Ёж"), QStringLiteral("Кот \"Барсик\""),
                               QStringLiteral("Уж")};
    for (int p = 1; p <= 3; ++p) {
        insertEntryAfter(s, p - 1);
        s.Values(p, 1) = names[p - 1];
        s.Values(p, 2) = QStringLiteral("строка %1\r\nещё одна").arg(p);
        s.Values(p, 3) = sep + QStringLiteral("мясо") + sep + QStringLiteral("рыба, %1").arg(p);
        s.Values(p, 4) = QStringLiteral(".\\Звери\\%1.png").arg(p);
        s.Values(p, 5) = QString::number(p * 125);
    }
    exchangeEntries(s, 1);
    return s;
}

} // namespace

class TestKarvGolden : public QObject {
    Q_OBJECT
private slots:
    void writerWritesTheCheckedInBytes();
    void readerReadsThemBack();
};

void TestKarvGolden::writerWritesTheCheckedInBytes()
{
    const std::optional<QByteArray> bytes = karvfile::writeKarv(golden(), Coder());
    QVERIFY(bytes);
    if (qEnvironmentVariableIsSet("ORDOLIN_WRITE_GOLDEN")) {
        QFile out(QStringLiteral("golden/zveri.karv"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(*bytes);
    }
    const QString path = QStringLiteral(GOLDEN_KARV);
    QVERIFY2(!path.isEmpty(), "golden/zveri.karv is missing");
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray expected = f.readAll();
    QCOMPARE(bytes->size(), expected.size());
    QCOMPARE(*bytes, expected);
}

void TestKarvGolden::readerReadsThemBack()
{
    QFile f(QStringLiteral(GOLDEN_KARV));
    QVERIFY(f.open(QIODevice::ReadOnly));
    KarvState s;
    s.reset();
    const karvfile::FileFormat format =
        karvfile::readKarv(f.readAll(), s, Coder(), [] { return QStringLiteral("спрошено"); });
    QCOMPARE(format, karvfile::FileFormat::Current);
    const KarvState g = golden();
    QCOMPARE(s.KarvName, g.KarvName);
    QCOMPARE(s.BoxCount, g.BoxCount);
    QCOMPARE(s.EntryCount, g.EntryCount);
    QCOMPARE(s.TitleBox, g.TitleBox);
    QCOMPARE(s.FormWidth, g.FormWidth);
    QCOMPARE(s.FormHeight, g.FormHeight);
    for (int b = 1; b <= g.BoxCount; ++b) {
        QCOMPARE(s.Format(b), g.Format(b));
        QCOMPARE(s.OutOrder(b), g.OutOrder(b));
    }
    for (int p = 1; p <= g.EntryCount; ++p)
        for (int b = 1; b <= g.BoxCount; ++b)
            QCOMPARE(s.Values(s.EntryOrder(p), b), g.Values(g.EntryOrder(p), b));
}

QTEST_APPLESS_MAIN(TestKarvGolden)
#include "tst_karvgolden.moc"
