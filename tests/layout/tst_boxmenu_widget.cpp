// The commands of the box popup menu on the real window: retype, header position, title box,
// header refresh and removal, each chosen from the popup.

#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include "databox/databox.h"
#include "window/view.h"
#include "support/layoutfixture.h"

namespace {

struct Window : layouttest::Window {
    // Three phrase boxes (box 1 the title) and two entries holding one, two, three.
    void threeBoxes()
    {
        add({"AddFrase", "AddFrase", "AddFrase"});
        for (int e = 1; e <= 2; ++e) {
            click("AddKarv");
            box(0)->setData(QStringLiteral("one"));
            box(1)->setData(QStringLiteral("two"));
            box(2)->setData(QStringLiteral("three"));
        }
        list()->setCurrentRow(0);
    }
    QList<bool> bolds(int n)
    {
        QList<bool> out;
        for (int slot = 0; slot < n; ++slot)
            out << box(slot)->Font().Bold();
        return out;
    }
};

} // namespace

class TestBoxMenu : public QObject {
    Q_OBJECT
private slots:
    void currentKindDoesNothing_data();
    void currentKindDoesNothing();
    void retype_data();
    void retype();
    void numberBox();
    void retypingAListAsks_data();
    void retypingAListAsks();
    void retypingTheTitleBox_data();
    void retypingTheTitleBox();
    void headerPosition();
    void titleBoxFromBothMenus();
    void refreshHeader();
    void removeFirstOfThree();
    void removeLastAndOnly();
};

void TestBoxMenu::currentKindDoesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("choice");
    QTest::newRow("phrase") << "AddFrase" << "mTyp(1)";
    QTest::newRow("phrase on a number box") << "AddNum" << "mTyp(1)";
    QTest::newRow("list") << "AddList" << "mTyp(4)";
}

void TestBoxMenu::currentKindDoesNothing()
{
    QFETCH(QString, button);
    QFETCH(QString, choice);
    Window w;
    w.add({button});
    w.box(0)->setData(QStringLiteral("x"));
    w.view.document().markSaved();
    const int length = w.box(0)->Length();
    w.rightClick(0, choice);
    QVERIFY(!w.view.state().Changed);
    QVERIFY(w.ask->messages.isEmpty());
    QCOMPARE(w.box(0)->Length(), length);
    QVERIFY(w.box(0)->Data().endsWith(QLatin1Char('x')));
}

void TestBoxMenu::retype_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("length");
    QTest::newRow("phrase to text") << "AddFrase" << 2 << 3000;
    QTest::newRow("text to word") << "AddText" << 0 << 100;
    QTest::newRow("number to text") << "AddNum" << 2 << 3000;
    QTest::newRow("picture to phrase") << "AddPic" << 1 << 1700;
}

// The new kind at its default size, the header and its position kept, the value from
// HeadNam as the form value, every entry's value untouched.
void TestBoxMenu::retype()
{
    QFETCH(QString, button);
    QFETCH(int, kind);
    QFETCH(int, length);
    Window w;
    w.add({"AddFrase", button});
    w.click("AddKarv");
    w.box(1)->setData(QStringLiteral("запись"));
    w.list()->setCurrentRow(0);
    const QString header = w.box(1)->Header();
    const int pose = w.box(1)->HeadPose();
    const QPointF place = w.view.boxPlace(1);
    w.view.HeadNam()->setText(QStringLiteral("образец"));
    w.view.document().markSaved();
    w.rightClick(1, QStringLiteral("mTyp(%1)").arg(kind));
    const karv::KarvState& s = w.view.state();
    QCOMPARE(w.box(1)->BoxType(), kind);
    QCOMPARE(w.box(1)->Length(), length);
    QCOMPARE(w.box(1)->Header(), header);
    QCOMPARE(w.box(1)->HeadPose(), pose);
    QCOMPARE(w.view.boxPlace(1), place);
    QCOMPARE(s.Format(2).FormValue, QStringLiteral("образец"));
    QCOMPARE(s.Values(s.EntryOrder(1), 2), QStringLiteral("запись"));
    QVERIFY(s.Changed);
}

void TestBoxMenu::numberBox()
{
    Window w;
    w.add({"AddFrase"});
    w.box(0)->setData(QStringLiteral("x"));
    w.rightClick(0, QStringLiteral("mTyp(5)"));
    QCOMPARE(w.box(0)->BoxType(), int(karv::KindPhrase));
    QCOMPARE(w.box(0)->Length(), 500);
    QCOMPARE(w.box(0)->Data(), QString());
    w.rightClick(0);
    QCOMPARE(w.checkedKinds(), QList<int>{5});
    // The snapshot records it as a number box.
    w.view.GetFormat();
    QCOMPARE(w.view.state().Format(1).Kind, int(karv::KindNumber));
}

void TestBoxMenu::retypingAListAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestBoxMenu::retypingAListAsks()
{
    QFETCH(bool, yes);
    Window w;
    w.add({"AddList"});
    w.click("AddKarv");
    const QString entryList = boxtest::packed({QStringLiteral("a"), QStringLiteral("b")});
    w.box(0)->setData(entryList);
    w.list()->setCurrentRow(0);
    w.view.HeadNam()->setText(QStringLiteral("Слово"));
    const QString formValue = w.view.state().Format(1).FormValue;
    w.view.document().markSaved();
    w.ask->answers.enqueue(yes ? Prompter::Answer::Yes : Prompter::Answer::No);
    w.rightClick(0, QStringLiteral("mTyp(1)"));
    QCOMPARE(w.ask->texts(), QStringList{QStringLiteral("Это уничтожит элементы списка. Выполнить?")});
    QCOMPARE(w.ask->messages[0].buttons, Prompter::Buttons::YesNo);
    const karv::KarvState& s = w.view.state();
    QCOMPARE(w.box(0)->BoxType(), yes ? int(karv::KindPhrase) : int(karv::KindList));
    QCOMPARE(s.Format(1).FormValue, yes ? QStringLiteral("Слово") : formValue);
    QCOMPARE(s.Values(s.EntryOrder(1), 1), entryList);
    QCOMPARE(s.Changed, yes);
}

void TestBoxMenu::retypingTheTitleBox_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("titled");
    QTest::newRow("title to picture") << 0 << 3 << false;
    QTest::newRow("title to list") << 0 << 4 << false;
    QTest::newRow("title to word") << 0 << 0 << false;
    QTest::newRow("title to text") << 0 << 2 << true;
    QTest::newRow("title to number") << 0 << 5 << true;
    QTest::newRow("the box after the title") << 1 << 3 << true;
}

void TestBoxMenu::retypingTheTitleBox()
{
    QFETCH(int, slot);
    QFETCH(int, kind);
    QFETCH(bool, titled);
    Window w;
    w.threeBoxes();
    w.rightClick(slot, QStringLiteral("mTyp(%1)").arg(kind));
    QCOMPARE(int(w.view.state().TitleBox), titled ? 1 : int(karv::NoTitleBox));
    QCOMPARE(w.bolds(3), (QList<bool>{titled, false, false}));
    const QStringList items = titled ? QStringList{"000 Форма", "001 one", "002 one"}
                                     : QStringList{"000 Форма", "001", "002"};
    QCOMPARE(w.items(), items);
}

void TestBoxMenu::headerPosition()
{
    Window w;
    w.add({"AddText"});
    w.view.document().markSaved();
    const QSize before = w.box(0)->size();
    w.rightClick(0, QStringLiteral("mPos(5)"));
    QCOMPARE(w.box(0)->HeadPose(), 5);
    QVERIFY(w.box(0)->size() != before);   // laid out again, header on the left
    QVERIFY(w.view.state().Changed);
    w.rightClick(0);
    QCOMPARE(w.checkedPoses(), QList<int>{5});
}

void TestBoxMenu::titleBoxFromBothMenus()
{
    Window w;
    w.threeBoxes();
    w.view.document().markSaved();
    w.rightClick(2, QStringLiteral("mFront"));
    QCOMPARE(w.view.state().TitleBox, 3);
    QCOMPARE(w.bolds(3), (QList<bool>{false, false, true}));
    QCOMPARE(w.items(), (QStringList{"000 Форма", "001 three", "002 three"}));
    QVERIFY(w.view.state().Changed);

    // While entering data the title menu alone is offered, for every kind.
    w.list()->setCurrentRow(1);
    w.view.document().markSaved();
    w.rightClick(1, QStringLiteral("mFront2"));
    QCOMPARE(w.lastPopup(), w.view.menu("mMisk"));
    QCOMPARE(w.view.state().TitleBox, 2);
    QCOMPARE(w.bolds(3), (QList<bool>{false, true, false}));
    QCOMPARE(w.items(), (QStringList{"000 Форма", "001 two", "002 two"}));
    QVERIFY(w.view.state().Changed);

    // The current title again: nothing visible changes.
    w.rightClick(1, QStringLiteral("mFront2"));
    QCOMPARE(w.bolds(3), (QList<bool>{false, true, false}));
    QCOMPARE(w.items(), (QStringList{"000 Форма", "001 two", "002 two"}));
}

void TestBoxMenu::refreshHeader()
{
    Window w;
    w.add({"AddFrase"});
    w.view.HeadNam()->setText(QStringLiteral("Фамилия"));
    w.view.document().markSaved();
    w.rightClick(0, QStringLiteral("mRenew"));
    QCOMPARE(w.box(0)->Header(), QStringLiteral("Фамилия"));
    QVERIFY(w.view.state().Changed);
}

// Box 3 the title, output order 3, 1, 2; removing box 1 leaves two boxes showing two and
// three, box 2 (formerly 3) the title and bold, and the order 2, 1.
void TestBoxMenu::removeFirstOfThree()
{
    Window w;
    w.threeBoxes();
    w.rightClick(2, QStringLiteral("mFront"));
    w.ask->orders.enqueue({2, 0, 1});
    w.view.mBoxOrder_Click();
    QCOMPARE(w.view.state().OutOrder(1), 3);
    w.box(0)->setData(QStringLiteral("form one"));
    w.box(1)->setData(QStringLiteral("form two"));
    const QPointF second = w.view.boxPlace(1);
    const QPointF third = w.view.boxPlace(2);
    w.view.document().markSaved();

    w.rightClick(0, QStringLiteral("mDelBox"));
    const karv::KarvState& s = w.view.state();
    QCOMPARE(s.BoxCount, 2);
    QVERIFY(w.box(0)->isVisible());
    QVERIFY(w.box(1)->isVisible());
    QVERIFY(!w.box(2)->isVisible());
    QCOMPARE(w.view.boxPlace(0), second);
    QCOMPARE(w.view.boxPlace(1), third);
    QCOMPARE(s.TitleBox, 2);
    QCOMPARE(w.bolds(3).mid(0, 2), (QList<bool>{false, true}));
    QCOMPARE(s.OutOrder(1), 2);
    QCOMPARE(s.OutOrder(2), 1);
    QCOMPARE(s.Format(1).FormValue, QStringLiteral("form two"));
    QCOMPARE(s.Format(2).FormValue, QString());
    QCOMPARE(w.items(), (QStringList{"000 Форма", "001 three", "002 three"}));
    QVERIFY(s.Changed);
    for (int p = 1; p <= 2; ++p) {
        w.list()->setCurrentRow(p);
        QCOMPARE(w.box(0)->Data(), QStringLiteral("two"));
        QCOMPARE(w.box(1)->Data(), QStringLiteral("three"));
        QCOMPARE(s.Values(s.EntryOrder(p), 3), QString());
    }
    // The order dialog shows two lines now, the removed box's header not among them.
    w.list()->setCurrentRow(0);
    w.box(0)->setHeader(QStringLiteral("Два"));
    w.box(1)->setHeader(QStringLiteral("Три"));
    w.view.mBoxOrder_Click();
    QCOMPARE(w.ask->orderRequests.last(), (QStringList{"Три", "Два"}));
}

void TestBoxMenu::removeLastAndOnly()
{
    Window w;
    w.add({"AddFrase", "AddText"});
    const QPointF first = w.view.boxPlace(0);
    w.rightClick(1, QStringLiteral("mDelBox"));
    QCOMPARE(w.view.state().BoxCount, 1);
    QCOMPARE(w.view.boxPlace(0), first);
    QCOMPARE(w.box(0)->BoxType(), int(karv::KindPhrase));
    QVERIFY(!w.box(1)->isVisible());
    QCOMPARE(w.view.state().TitleBox, 1);
    w.rightClick(0, QStringLiteral("mDelBox"));
    QCOMPARE(w.view.state().BoxCount, 0);
    QCOMPARE(w.view.state().TitleBox, int(karv::NoTitleBox));
    QVERIFY(!w.box(0)->isVisible());
    QVERIFY(!w.box(0)->Font().Bold());
    // The next box starts afresh in slot 0, last in the order.
    w.click("AddList");
    QCOMPARE(w.view.state().BoxCount, 1);
    QCOMPARE(w.view.state().OutOrder(1), 1);
    QVERIFY(!w.box(0)->Font().Bold());
}

QTEST_MAIN(TestBoxMenu)
#include "tst_boxmenu_widget.moc"
