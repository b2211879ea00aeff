// Showing the entry that is shown already, as after moving it up or down: every box looks as
// a refill leaves it (a list with its first item current and alone selected, scrolled to the
// start, that item in the edit line; a picture read again once its file changed), and the
// karv keeps its values.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "databox/databox.h"
#include "window/view.h"
#include "support/boxfixture.h"
#include "support/folderwindow.h"
#include "support/viewfixture.h"

namespace {

using boxtest::packed;

// A title phrase box, a list box of 40 items and a picture box, and three entries; the
// third is shown.
struct Karv : foldertest::InFolder, viewtest::Window {
    QStringList items;

    Karv()
    {
        QDir().mkdir(QStringLiteral("New"));
        karvtest::KarvBuilder k;
        const int kinds[] = {karv::KindPhrase, karv::KindList, karv::KindPicture};
        for (int b = 1; b <= 3; ++b)
            k.box(kinds[b - 1], QStringLiteral("Поле %1").arg(b), 2300 + 2000 * (b - 1), 1000);
        k.title(1);
        for (int i = 1; i <= 40; ++i)
            items << QStringLiteral("пункт %1").arg(i);
        for (int p = 1; p <= 3; ++p)
            k.entry({QStringLiteral("запись %1").arg(p), packed(items),
                     QStringLiteral(".\\New\\cat.png")});
        view.open(k);
        picture(10, 10);
        view.selectPosition(3);
    }

    // The picture file, of the given size, written a second later than the one before.
    void picture(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = QStringLiteral("New/cat.png");
        QVERIFY(image.save(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        stamp = stamp.isValid() ? stamp.addSecs(1) : QDateTime::currentDateTime();
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    QDateTime stamp;

    QListWidget* lis() { return box(1)->findChild<QListWidget*>(QStringLiteral("Lis")); }
    QLineEdit* listLine() { return box(1)->findChild<QLineEdit*>(QStringLiteral("Fras")); }
    QSize shownPicture() { return box(2)->findChild<QLabel*>(QStringLiteral("Pic"))->pixmap().size(); }
};

} // namespace

class TestShowAgain : public QObject {
    Q_OBJECT
private slots:
    void listLooksRefilled_data();
    void listLooksRefilled();
    void changedPictureIsReadAgain();
    void showingAgainChangesNothing();
};

void TestShowAgain::listLooksRefilled_data()
{
    QTest::addColumn<int>("touch");   // 0 nothing, 1 another item current, 2 several selected, 3 scrolled
    QTest::newRow("untouched") << 0;
    QTest::newRow("another item current") << 1;
    QTest::newRow("several selected") << 2;
    QTest::newRow("scrolled down") << 3;
}

void TestShowAgain::listLooksRefilled()
{
    QFETCH(int, touch);
    Karv k;
    QListWidget* lis = k.lis();
    switch (touch) {
    case 1:
        lis->setCurrentRow(5);
        break;
    case 2:
        lis->selectionModel()->select(lis->model()->index(7, 0), QItemSelectionModel::Select);
        lis->selectionModel()->select(lis->model()->index(9, 0), QItemSelectionModel::Select);
        break;
    case 3:
        lis->verticalScrollBar()->setValue(lis->verticalScrollBar()->maximum());
        QVERIFY(lis->verticalScrollBar()->value() > 0);
        break;
    default: break;
    }
    k.click(QStringLiteral("Lift"));
    QCOMPARE(k.list()->currentRow(), 2);
    QCOMPARE(boxtest::itemsOf(lis), k.items);
    QCOMPARE(lis->currentRow(), 0);
    QCOMPARE(lis->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(lis->selectionModel()->selectedRows().first().row(), 0);
    QCOMPARE(lis->verticalScrollBar()->value(), 0);
    QCOMPARE(k.listLine()->text(), k.items.first());
    QCOMPARE(k.box(1)->Data(), packed(k.items));
    QCOMPARE(k.view.state().Values(k.view.state().EntryOrder(2), 2), packed(k.items));
    // The focus is where the click left it, not in the list's edit line.
    QVERIFY(!k.listLine()->hasFocus());
}

void TestShowAgain::changedPictureIsReadAgain()
{
    Karv k;
    QCOMPARE(k.shownPicture(), QSize(10, 10));
    k.picture(20, 30);
    k.click(QStringLiteral("Lift"));
    QCOMPARE(k.shownPicture(), QSize(20, 30));
    // A picture file that is gone shows the empty frame, as a refill does.
    QVERIFY(QFile::remove(QStringLiteral("New/cat.png")));
    k.click(QStringLiteral("Low"));
    QCOMPARE(k.view.state().EntryOrder(3), 3);
    QCOMPARE(k.shownPicture(), QSize(0, 0));
    k.picture(40, 10);
    k.click(QStringLiteral("Lift"));
    QCOMPARE(k.shownPicture(), QSize(40, 10));
}

// The list-click steps on the position shown store nothing and mark nothing changed.
void TestShowAgain::showingAgainChangesNothing()
{
    Karv k;
    k.view.document().markSaved();
    const karv::ValueTable values = k.view.state().Values;
    k.view.selectPosition(3);
    k.view.selectPosition(3);
    QVERIFY(!k.view.state().Changed);
    QVERIFY(k.view.state().Values == values);
    QCOMPARE(k.lis()->currentRow(), 0);
    QCOMPARE(k.box(0)->Data(), QStringLiteral("запись 3"));
}

QTEST_MAIN(TestShowAgain)
#include "tst_showagain_widget.moc"
