// A karv nobody touched is saved byte for byte: each file of a corpus (every box kind with
// empty and filled form values and values, lists with and without their separators, values
// ending lines with LF, CR and CR LF, a title box, an output order, a lock, a window size of
// another screen) is loaded through the window, browsed, unfixed and fixed again, and saved:
// the file written is the file read, Changed stays false and the history stays empty. A file
// of the older format is saved as the same karv in the current one.

#include <QFile>
#include <QtTest>
#include <memory>

#include "databox/databox.h"
#include "karv/karvfile.h"
#include "karv/lockpass.h"
#include "window/view.h"
#include "support/folderwindow.h"
#include "support/karvbuilder.h"
#include "support/rawkarv.h"

namespace {

const QChar Sep = DataBox::ItemSep;

QByteArray bytesOf(const karvtest::KarvBuilder& k)
{
    return karvfile::writeKarv(k.state(), Coder()).value_or(QByteArray());
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The six kinds, in this order, with `form` as every form value.
karvtest::KarvBuilder everyKind(const QString& form)
{
    karvtest::KarvBuilder k;
    k.name(QStringLiteral("Всё"));
    const int kinds[] = {karv::KindWord, karv::KindPhrase, karv::KindText, karv::KindPicture,
                         karv::KindList, karv::KindNumber};
    int n = 0;
    for (int kind : kinds) {
        k.box(kind, QStringLiteral("Поле %1").arg(n + 1), 2300 + 1900 * (n % 3),
              1000 + 2600 * (n / 3), 1 + n, form);
        ++n;
    }
    return k;
}

struct Window : foldertest::FolderWindow<> {
    // The positions shown one after another, the form row last.
    void browse()
    {
        for (int p = 1; p <= s().EntryCount; ++p)
            view->selectPosition(p);
        view->selectPosition(0);
    }
};

} // namespace

class TestUntouched : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void savedAsRead_data();
    void savedAsRead();
    void olderFormatSavedInTheCurrent();
};

void TestUntouched::savedAsRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("password");

    QTest::newRow("no box, no entry") << bytesOf(karvtest::KarvBuilder()) << QString();

    {
        karvtest::KarvBuilder k = everyKind(QString());
        k.entry({QString(), QString(), QString(), QString(), QString(), QString()}).entry();
        QTest::newRow("every kind, all empty") << bytesOf(k) << QString();
    }
    {
        karvtest::KarvBuilder k;
        k.box(karv::KindList, QStringLiteral("Список"), 2300, 1000);
        QTest::newRow("one list box, empty form value, no entry") << bytesOf(k) << QString();
        k.entry().entry({QString(Sep)});
        QTest::newRow("one list box, empty form value, entries") << bytesOf(k) << QString();
    }
    {
        karvtest::KarvBuilder k = everyKind(QStringLiteral("по форме"));
        k.format(4).FormValue = QStringLiteral(".\\Всё\\кот.bmp");
        k.format(5).FormValue = QString(Sep) + "а" + Sep + "б";
        k.format(6).FormValue = QStringLiteral("42");
        k.entry({QStringLiteral("слово"), QStringLiteral("  фраза, \"в кавычках\"\t"),
                 QStringLiteral("строка 1\r\nстрока 2\r\n"), QStringLiteral(".\\Всё\\пёс.png"),
                 QString(Sep) + "Пушкин" + Sep + Sep + " Гоголь ", QStringLiteral("1837")});
        k.entry();
        QTest::newRow("every kind, filled") << bytesOf(k) << QString();
    }
    {
        karvtest::KarvBuilder k;
        k.box(karv::KindList, QStringLiteral("Дети"), 2300, 1000, 1, QStringLiteral("без"))
            .box(karv::KindPhrase, QStringLiteral("Имя"), 4400, 1000)
            .title(2);
        k.entry({QStringLiteral("без разделителя") + Sep + "x", QStringLiteral("один")})
            .entry({QString(Sep) + Sep + Sep, QStringLiteral("два")})
            .entry({QString(Sep), QStringLiteral("три")})
            .entry({QStringLiteral("x") + Sep, QString()});
        QTest::newRow("lists with and without separators") << bytesOf(k) << QString();
    }
    {
        karvtest::KarvBuilder k;
        k.box(karv::KindText, QStringLiteral("Заметки"), 2300, 1000, 1,
              QStringLiteral("одна\nдве\r\nтри\r"))
            .box(karv::KindPhrase, QStringLiteral("Имя"), 2300, 4000)
            .title(2);
        k.entry({QStringLiteral("первая\nвторая\nтретья"), QStringLiteral("LF")})
            .entry({QStringLiteral("\r\nс CR\rи CR LF\r\n"), QStringLiteral("смесь")})
            .entry({QStringLiteral("\r"), QStringLiteral("CR")})
            .entry({QStringLiteral("\n"), QStringLiteral("LF")});
        QTest::newRow("line ends LF, CR and CR LF") << bytesOf(k) << QString();
    }
    {
        karvtest::KarvBuilder k = everyKind(QString());
        k.title(3).order({6, 1, 5, 2, 4, 3}).size(9001, 8003);
        k.entry({QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в")});
        QTest::newRow("title, output order, a size of another screen") << bytesOf(k) << QString();
        k.lock(*lockpass::hashPassword(QStringLiteral("ключ")));
        QTest::newRow("locked") << bytesOf(k) << QStringLiteral("ключ");
    }
}

void TestUntouched::savedAsRead()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, password);
    QVERIFY(!file.isEmpty());
    Window w;
    const QString in = w.path(QStringLiteral("in.karv"));
    QVERIFY(rawkarv::writeFile(in, file));
    w.ask->files.enqueue(in);
    w.view->mLoad_Click();
    QVERIFY(!w.s().Editable);
    QVERIFY(!w.s().Changed);

    // Browsed fixed, unfixed, browsed, fixed on the form row.
    w.browse();
    if (!password.isEmpty())
        w.ask->strings.enqueue(password);
    w.view->Locker_Click();
    QVERIFY(w.s().Editable);
    w.browse();
    w.view->Locker_Click();
    QVERIFY(!w.s().Editable);
    QVERIFY(!w.s().Changed);
    QCOMPARE(w.view->history()->count(), 0);

    const QString out = w.path(QStringLiteral("out.karv"));
    w.ask->files.enqueue(out);
    w.view->mSaveAs_Click();
    QVERIFY(!w.s().Changed);
    const QByteArray saved = contentOf(out);
    QCOMPARE(saved.size(), file.size());
    QCOMPARE(saved, file);
    QCOMPARE(w.view->history()->count(), 0);
}

// The older format keeps no version, no name and bare picture names; saved, it is the karv
// of the same content in the current format, its picture values in the karv's folder.
void TestUntouched::olderFormatSavedInTheCurrent()
{
    rawkarv::FileBuilder older;
    older.num(3).num(2).num(8880).num(7725);
    older.box(karv::KindPhrase, 2300, 1000, 1, QString(), QStringLiteral("Имя"));
    older.box(karv::KindPicture, 4400, 1000, 11, QString(), QStringLiteral("Фото"));
    older.box(karv::KindList, 2300, 3000, 1, QString(), QStringLiteral("Корм"));
    older.num(1).text(QString());
    older.text(QStringLiteral("Кот")).text(QStringLiteral("кот.bmp")).text(QString(Sep) + "рыба");
    older.text(QStringLiteral("Ёж")).text(QString()).text(QString());
    older.num(1).num(2).num(3);

    karvtest::KarvBuilder k;
    k.name(QStringLiteral("Звери"))
        .box(karv::KindPhrase, QStringLiteral("Имя"), 2300, 1000)
        .box(karv::KindPicture, QStringLiteral("Фото"), 4400, 1000, 11)
        .box(karv::KindList, QStringLiteral("Корм"), 2300, 3000)
        .title(1)
        .entry({QStringLiteral("Кот"), QStringLiteral(".\\Звери\\кот.bmp"), QString(Sep) + "рыба"})
        .entry({QStringLiteral("Ёж"), QString(), QString()});

    Window w;
    const QString in = w.path(QStringLiteral("old.karv"));
    QVERIFY(rawkarv::writeFile(in, older.bytes));
    w.ask->files.enqueue(in);
    w.ask->strings.enqueue(QStringLiteral("Звери"));
    w.view->mLoad_Click();
    QCOMPARE(w.s().KarvName, QStringLiteral("Звери"));
    QVERIFY(!w.s().Changed);
    w.browse();
    const QString out = w.path(QStringLiteral("new.karv"));
    w.ask->files.enqueue(out);
    w.view->mSaveAs_Click();
    QCOMPARE(contentOf(out), bytesOf(k));
    QVERIFY(!w.s().Changed);
}

QTEST_MAIN(TestUntouched)
#include "tst_untouched_widget.moc"
