// A karv designed with every layout command is saved, loaded back into a fresh window, and
// shows the same layout, values and output order.

#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "databox/databox.h"
#include "window/view.h"
#include "layout/boxrules.h"
#include "support/layoutfixture.h"

using boxtest::packed;
using layouttest::Window;

namespace {

// What a person sees of one box, and what the karv keeps of it.
struct Seen {
    int kind, length, pose;
    QString header;
    QPointF place;
    bool bold, visible;
    bool operator==(const Seen&) const = default;
};

QList<Seen> seen(Window& w)
{
    QList<Seen> out;
    for (int slot = 0; slot < w.view.state().BoxCount; ++slot) {
        DataBox* b = w.box(slot);
        out.append({b->BoxType(), b->Length(), b->HeadPose(), b->Header(), w.view.boxPlace(slot),
                    b->Font().Bold(), b->isVisible()});
    }
    return out;
}

// The values every position shows, the form row first, box by box.
QList<QStringList> shown(Window& w)
{
    QList<QStringList> out;
    for (int p = 0; p <= w.view.state().EntryCount; ++p) {
        w.list()->setCurrentRow(p);
        QStringList values;
        for (int slot = 0; slot < w.view.state().BoxCount; ++slot)
            values << w.box(slot)->Data();
        out << values;
    }
    return out;
}

} // namespace

class TestDesignedKarv : public QObject {
    Q_OBJECT
private slots:
    void savedAndLoadedBack();
};

void TestDesignedKarv::savedAndLoadedBack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Window w;
    auto head = [&](const char* text) { w.view.HeadNam()->setText(QString::fromUtf8(text)); };
    head("Имя");
    w.click("AddFrase");      // box 1, the title
    head("Заметки");
    w.click("AddText");       // box 2
    head("Лишнее");
    w.click("AddFrase");      // box 3, removed below
    head("Цвета");
    w.click("AddList");       // box 4
    head("Возраст");
    w.click("AddFrase");      // box 5, made a number box
    head("cat.bmp");
    w.click("AddPic");        // box 6

    // Moved: by a drop on the window and by a drop on another box.
    w.view.Box_MouseDown(0, 1, 0, 30, 15);
    w.view.Form_DragDrop(0, 3030, 1215);
    w.view.Box_MouseDown(1, 1, 0, 0, 0);
    w.view.Box_DragDrop(0, 1, 0, 900);
    w.rightClick(4, QStringLiteral("mTyp(5)"));
    w.rightClick(1, QStringLiteral("mPos(8)"));
    w.rightClick(2, QStringLiteral("mDelBox"));      // boxes 4, 5, 6 become 3, 4, 5
    head("Ваш возраст");
    w.rightClick(3, QStringLiteral("mRenew"));
    w.rightClick(2, QStringLiteral("mPos(4)"));
    head("красный");
    w.rightClick(2, QStringLiteral("mInsert"));
    w.ask->strings.enqueue(QStringLiteral("2"));
    w.rightClick(2, QStringLiteral("mAddN"));
    w.ask->orders.enqueue({4, 2, 0, 3, 1});
    w.view.mBoxOrder_Click();

    // Two entries; the list menu edits the second during data entry, then the title moves.
    w.click("AddKarv");
    w.box(0)->setData(QStringLiteral("Мурка"));
    w.box(1)->setData(QStringLiteral("строка 1\r\nстрока 2"));
    w.box(3)->setData(QStringLiteral("7"));
    w.click("AddKarv");
    w.box(0)->setData(QStringLiteral("Барсик"));
    head("рыжий");
    w.rightClick(2, QStringLiteral("mInsert"));
    w.rightClick(3, QStringLiteral("mFront2"));
    w.list()->setCurrentRow(0);
    w.box(4)->setData(QStringLiteral(".\\New\\cat.bmp"));

    const karv::KarvState& s = w.view.state();
    QCOMPARE(s.BoxCount, 5);
    QCOMPARE(s.TitleBox, 4);
    QCOMPARE(layout::outputOrder(s), (QList<int>{5, 3, 1, 4, 2}));
    QCOMPARE(w.view.boxPlace(0), QPointF(3000, 1200));
    const QList<Seen> layoutBefore = seen(w);
    const QList<QStringList> valuesBefore = shown(w);
    const QStringList itemsBefore = w.items();
    QCOMPARE(valuesBefore[0][2], packed({"красный", "", "001", "002"}));
    QCOMPARE(valuesBefore[2][2], packed({"рыжий", "красный", "", "001", "002"}));

    const QString path = dir.filePath(QStringLiteral("designed.karv"));
    w.list()->setCurrentRow(0);
    QVERIFY(w.view.SaveTo(path));

    Window back;
    QVERIFY(back.view.LoadFrom(path));
    back.click("Locker");   // a loaded karv comes fixed; unfixed it shows its layout as made
    QCOMPARE(back.view.state().BoxCount, 5);
    QCOMPARE(back.view.state().TitleBox, 4);
    QCOMPARE(layout::outputOrder(back.view.state()), (QList<int>{5, 3, 1, 4, 2}));
    QCOMPARE(back.items(), itemsBefore);
    QCOMPARE(back.items()[1], QStringLiteral("001 7"));
    const QList<Seen> layoutAfter = seen(back);
    for (int slot = 0; slot < layoutBefore.size(); ++slot) {
        QCOMPARE(layoutAfter[slot].header, layoutBefore[slot].header);
        QCOMPARE(layoutAfter[slot].kind, layoutBefore[slot].kind);
        QCOMPARE(layoutAfter[slot].length, layoutBefore[slot].length);
        QCOMPARE(layoutAfter[slot].pose, layoutBefore[slot].pose);
        QCOMPARE(layoutAfter[slot].place, layoutBefore[slot].place);
        QCOMPARE(layoutAfter[slot].bold, layoutBefore[slot].bold);
        QVERIFY(layoutAfter[slot].visible);
    }
    QCOMPARE(shown(back), valuesBefore);
}

QTEST_MAIN(TestDesignedKarv)
#include "tst_designedkarv_widget.moc"
