// The export of entries: list items, the CSV's exact bytes and the JSON's shape.
#include "karv/karvexport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "support/karvbuilder.h"

namespace {

const QChar Sep(11);

// A phrase, a list and a picture box; the output order puts the list first.
karv::KarvState sample()
{
    karvtest::KarvBuilder k;
    k.name(QStringLiteral("Книги"))
        .box(karv::KindPhrase, QStringLiteral("Название"), 0, 0)
        .box(karv::KindList, QStringLiteral("Жанры"), 0, 0)
        .box(karv::KindPicture, QStringLiteral("Обложка"), 0, 0)
        .order({2, 1, 3})
        .title(1)
        .entry({QStringLiteral("Он сказал \"нет\", и всё"),
                Sep + QStringLiteral("проза") + Sep + QStringLiteral("  роман "),
                QStringLiteral(".\\Книги\\обл.jpg")})
        .entry({QStringLiteral("Вторая")});
    // Rows and list positions differ: position 1 is row 2.
    return k.rows({2, 1}).state();
}

} // namespace

class TestKarvExport : public QObject {
    Q_OBJECT
private slots:
    void csvBytes();
    void jsonShape();
};

void TestKarvExport::csvBytes()
{
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "\"Жанры\",\"Название\",\"Обложка\"\r\n"
        "\"проза; роман\",\"Он сказал \"\"нет\"\", и всё\",\".\\Книги\\обл.jpg\"\r\n"
        "\"\",\"Вторая\",\"\"\r\n";
    QCOMPARE(karvexport::toCsv(sample()), expected);
}

void TestKarvExport::jsonShape()
{
    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(karvexport::toJson(sample(), karvfile::FileFormat::Current), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject karv = doc.object();
    QCOMPARE(karv.value("name").toString(), QStringLiteral("Книги"));
    QCOMPARE(karv.value("format").toInt(), 1);

    const QJsonArray boxes = karv.value("boxes").toArray();
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes.at(0).toObject().value("box").toInt(), 2);
    QCOMPARE(boxes.at(0).toObject().value("kind").toString(), QStringLiteral("list"));
    QCOMPARE(boxes.at(1).toObject().value("header").toString(), QStringLiteral("Название"));
    QCOMPARE(boxes.at(1).toObject().value("title").toBool(), true);
    QCOMPARE(boxes.at(2).toObject().value("title").toBool(), false);

    const QJsonArray entries = karv.value("entries").toArray();
    QCOMPARE(entries.size(), 2);
    const QJsonArray first = entries.at(0).toArray();
    QCOMPARE(first.at(0).toArray(), QJsonArray({"проза", "роман"}));
    QCOMPARE(first.at(1).toString(), QStringLiteral("Он сказал \"нет\", и всё"));
    QCOMPARE(first.at(2).toString(), QStringLiteral(".\\Книги\\обл.jpg"));
    QCOMPARE(entries.at(1).toArray().at(1).toString(), QStringLiteral("Вторая"));

    const QJsonObject older =
        QJsonDocument::fromJson(karvexport::toJson(sample(), karvfile::FileFormat::Older)).object();
    QCOMPARE(older.value("format").toInt(), 0);
}

QTEST_APPLESS_MAIN(TestKarvExport)
#include "tst_karvexport.moc"
