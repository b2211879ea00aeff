// The five add buttons on the real window: kind, header, place, title box and the limit.

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>
#include <cmath>

#include "databox/databox.h"
#include "window/view.h"
#include "support/karvbuilder.h"
#include "support/viewfixture.h"

using viewtest::Window;

class TestBoxCommands : public QObject {
    Q_OBJECT
private slots:
    void firstBox_data();
    void firstBox();
    void placementFollowsTheGenerator_data();
    void placementFollowsTheGenerator();
    void placementWorkedNumbers_data();
    void placementWorkedNumbers();
    void pictureHeader_data();
    void pictureHeader();
    void titleOnlyOnTheFirstBox_data();
    void titleOnlyOnTheFirstBox();
    void boldOnlyOnTheTitleBox();
    void limitOfFortyNine();
    void onlyWhileTheFormRowIsEdited();
    void newBoxLeavesEntriesAlone();
};

void TestBoxCommands::firstBox_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("headPose");
    QTest::addColumn<bool>("title");
    QTest::addColumn<bool>("tabStop");
    QTest::newRow("number") << "AddNum" << int(karv::KindPhrase) << 500 << 5 << true << true;
    QTest::newRow("phrase") << "AddFrase" << int(karv::KindPhrase) << 1700 << 1 << true << true;
    QTest::newRow("text") << "AddText" << int(karv::KindText) << 3000 << 1 << true << true;
    QTest::newRow("picture") << "AddPic" << int(karv::KindPicture) << 0 << 11 << false << false;
    QTest::newRow("list") << "AddList" << int(karv::KindList) << 1500 << 1 << false << true;
}

void TestBoxCommands::firstBox()
{
    QFETCH(QString, button);
    QFETCH(int, kind);
    QFETCH(int, length);
    QFETCH(int, headPose);
    QFETCH(bool, title);
    QFETCH(bool, tabStop);
    Window w;
    w.click("AddKarv");
    w.list()->setCurrentRow(0);
    w.view.document().markSaved();
    w.click(button);
    const karv::KarvState& s = w.view.state();
    DataBox* box = w.box(0);
    QCOMPARE(s.BoxCount, 1);
    QVERIFY(box->isVisible());
    QCOMPARE(box->BoxType(), kind);
    QCOMPARE(box->Length(), length);
    QCOMPARE(box->HeadPose(), headPose);
    QCOMPARE(box->Font().Bold(), title);
    QCOMPARE(s.TitleBox, title ? 1 : karv::NoTitleBox);
    QCOMPARE(w.list()->item(1)->text(), title ? QStringLiteral("001 ") : QStringLiteral("001"));
    QCOMPARE(s.OutOrder(1), 1);
    QCOMPARE(s.Format(1).FormValue, kind == karv::KindList ? QString(DataBox::ItemSep) : QString());
    QVERIFY(s.Changed);
    // Word and picture boxes have no value control to visit with Tab.
    QCOMPARE(box->focusProxy() != nullptr && box->focusProxy()->focusPolicy() & Qt::TabFocus,
             tabStop);
    if (kind != karv::KindPicture)
        QCOMPARE(box->Header(), QStringLiteral("Новое поле"));
}

void TestBoxCommands::placementFollowsTheGenerator_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("bottom");
    QTest::newRow("number") << "AddNum" << 700 << 700;
    QTest::newRow("phrase") << "AddFrase" << 3000 << 700;
    QTest::newRow("text") << "AddText" << 3000 << 1500;
    QTest::newRow("picture") << "AddPic" << 1500 << 1500;
    QTest::newRow("list") << "AddList" << 1000 << 3000;
}

void TestBoxCommands::placementFollowsTheGenerator()
{
    QFETCH(QString, button);
    QFETCH(int, right);
    QFETCH(int, bottom);
    Window w;
    const double W = w.view.outerWidth();
    const double H = w.view.outerHeight();
    for (quint32 seed : {1u, 77u, 4096u}) {
        w.view.seedRandom(seed);
        QRandomGenerator same(seed);
        const double r1 = same.generateDouble();
        const double r2 = same.generateDouble();
        const int slot = w.view.state().BoxCount;
        w.click(button);
        const QPointF at = w.view.boxPlace(slot);
        QCOMPARE(at.x(), 2200 + std::floor(r1 * (W - right - 2200 + 1)));
        QCOMPARE(at.y(), 900 + std::floor(r2 * (H - bottom - 900 + 1)));
        QVERIFY(at.x() >= 2200 && at.x() <= W - right);
        QVERIFY(at.y() >= 900 && at.y() <= H - bottom);
    }
    // The box table takes the place over at the next snapshot.
    w.view.GetFormat();
    QCOMPARE(double(w.view.state().Format(3).Left), w.view.boxPlace(2).x());
}

void TestBoxCommands::placementWorkedNumbers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    // Seed 1 draws r1 = 0.5579443481282050 and r2 = 0.6951468956434482; the window is
    // 9000 x 8100 twips. Number box: 2200 + floor(r1 * (9000 - 700 - 2200 + 1)) =
    // 2200 + floor(3404.018) = 5604, and 900 + floor(r2 * (8100 - 700 - 900 + 1)) =
    // 900 + floor(4519.150) = 5419; the others alike with their margins.
    QTest::newRow("number") << "AddNum" << 5604 << 5419;
    QTest::newRow("phrase") << "AddFrase" << 4320 << 5419;
    QTest::newRow("text") << "AddText" << 4320 << 4863;
    QTest::newRow("picture") << "AddPic" << 5157 << 4863;
    QTest::newRow("list") << "AddList" << 5436 << 3820;
}

void TestBoxCommands::placementWorkedNumbers()
{
    QFETCH(QString, button);
    QFETCH(int, left);
    QFETCH(int, top);
    Window w;
    w.view.setOuterSize(9000, 8100);
    QCOMPARE(qRound(w.view.outerWidth()), 9000);
    QCOMPARE(qRound(w.view.outerHeight()), 8100);
    w.view.seedRandom(1);
    w.click(button);
    QCOMPARE(w.view.boxPlace(0), QPointF(left, top));
    QCOMPARE(int(w.view.state().Format(1).Left), left);
    QCOMPARE(int(w.view.state().Format(1).Top), top);
}

void TestBoxCommands::pictureHeader_data()
{
    QTest::addColumn<QString>("karvName");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("header");
    QTest::newRow("named") << "Кошки" << "cat.bmp" << ".\\Кошки\\cat.bmp";
    QTest::newRow("unnamed") << "" << "cat.bmp" << ".\\\\cat.bmp";
}

void TestBoxCommands::pictureHeader()
{
    QFETCH(QString, karvName);
    QFETCH(QString, head);
    QFETCH(QString, header);
    Window w;
    w.ask->strings.enqueue(karvName);
    w.view.mNaming_Click();
    w.view.HeadNam()->setText(head);
    w.click("AddPic");
    QCOMPARE(w.box(0)->Header(), header);
}

void TestBoxCommands::titleOnlyOnTheFirstBox_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("title");
    // A list, a picture or a word box added first titles nothing, and the phrase after it
    // does not take the title either.
    QTest::newRow("list first") << "AddList" << int(karv::NoTitleBox);
    QTest::newRow("picture first") << "AddPic" << int(karv::NoTitleBox);
    QTest::newRow("text first") << "AddText" << 1;
    QTest::newRow("number first") << "AddNum" << 1;
    QTest::newRow("phrase first") << "AddFrase" << 1;
}

void TestBoxCommands::titleOnlyOnTheFirstBox()
{
    QFETCH(QString, first);
    QFETCH(int, title);
    Window w;
    w.click(first);
    w.click("AddFrase");
    QCOMPARE(int(w.view.state().TitleBox), title);
    QCOMPARE(w.box(0)->Font().Bold(), title == 1);
    QVERIFY(!w.box(1)->Font().Bold());
    QCOMPARE(w.view.state().OutOrder(2), 2);
}

// Controls keep their font through a reset; a new box is bold only as the title box.
void TestBoxCommands::boldOnlyOnTheTitleBox()
{
    Window w;
    const karv::KarvState& s = w.view.state();
    w.view.open(karvtest::KarvBuilder()
                    .box(karv::KindPhrase, QStringLiteral("Имя"), 2300, 1000)
                    .box(karv::KindPhrase, QStringLiteral("Город"), 2300, 2000)
                    .title(2));
    QVERIFY(w.box(1)->Font().Bold());
    w.view.Reset();
    w.click("AddList");
    w.click("AddFrase");
    QCOMPARE(s.TitleBox, karv::NoTitleBox);
    QVERIFY(!w.box(0)->Font().Bold());
    QVERIFY(!w.box(1)->Font().Bold());
}

void TestBoxCommands::limitOfFortyNine()
{
    Window w;
    const QString buttons[] = {"AddNum", "AddFrase", "AddText", "AddPic", "AddList"};
    for (int i = 0; i < 49; ++i)
        w.click(buttons[i % 5]);
    QCOMPARE(w.view.state().BoxCount, 49);
    w.view.document().markSaved();
    const QString before = w.box(49)->Header();
    for (const QString& b : buttons)
        w.click(b);
    QCOMPARE(w.view.state().BoxCount, 49);
    QVERIFY(!w.box(49)->isVisible());
    QCOMPARE(w.box(49)->Header(), before);
    QVERIFY(!w.view.state().Changed);
    for (int slot = 0; slot < 49; ++slot)
        QVERIFY(w.box(slot)->isVisible());
}

void TestBoxCommands::onlyWhileTheFormRowIsEdited()
{
    Window w;
    w.click("AddKarv");
    QCOMPARE(w.view.currentPosition(), 1);
    w.click("AddFrase");
    QCOMPARE(w.view.state().BoxCount, 0);
    w.list()->setCurrentRow(0);
    w.click("Locker");
    w.view.AddFrase_Click();
    QCOMPARE(w.view.state().BoxCount, 0);
}

void TestBoxCommands::newBoxLeavesEntriesAlone()
{
    Window w;
    w.click("AddFrase");
    for (const char* v : {"one", "two"}) {
        w.list()->setCurrentRow(w.view.state().EntryCount);
        w.click("AddKarv");
        w.box(0)->setData(QString::fromLatin1(v));
    }
    w.list()->setCurrentRow(0);
    w.click("AddText");
    const karv::KarvState& s = w.view.state();
    for (int p = 1; p <= 2; ++p) {
        w.list()->setCurrentRow(p);
        QCOMPARE(w.box(0)->Data(), p == 1 ? QStringLiteral("one") : QStringLiteral("two"));
        QCOMPARE(w.box(1)->Data(), QString());
        QCOMPARE(s.Values(s.EntryOrder(p), 2), QString());
    }
    QCOMPARE(s.Format(2).FormValue, QString());
    QCOMPARE((QList<int>{s.OutOrder(1), s.OutOrder(2)}), (QList<int>{1, 2}));
}

QTEST_MAIN(TestBoxCommands)
#include "tst_boxcommands_widget.moc"
