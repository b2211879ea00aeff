// The box layout as a pure function: the worked examples and the edges that matter.
#include "databox/boxgeometry.h"
#include "databox/boxkind.h"

#include <QTest>

using namespace boxgeometry;
using enum box::BoxKind;

namespace {

// A layout as it stands before the first call. The edit line needs a height from the start,
// because a list box uses that height and does not set it.
Layout fresh()
{
    Layout l;
    l.Fras.height = StartLineHeight;
    return l;
}

// Fills only what every kind needs. The height the list took and the picture's natural size keep
// their defaults, and a test that needs them sets them afterwards.
Input input(int kind, int pose, double length, double tall, double hw, double hh)
{
    Input in;
    in.kind = kind;
    in.headPose = pose;
    in.length = length;
    in.tall = tall;
    in.headWidth = hw;
    in.headHeight = hh;
    return in;
}

// The value control that the header stands beside.
Rect valueOf(const Layout& l, int kind)
{
    // A list box has two value controls; the list itself is the one returned, as the edit line is
    // placed from it. Kinds without a value control also end there, so they must not be passed.
    switch (kind) {
    case KindPhrase: return l.Fras;
    case KindText: return l.Tex;
    case KindPicture: return l.Border;
    default: return l.Lis;
    }
}

} // namespace

// Each test calls layOut with a previous layout and an input and compares the layout returned. The
// previous layout matters: whatever a kind or position does not set is carried over from it, and
// several tests start from another kind to show that.
class TestBoxGeometry : public QObject {
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void listEditLineFollowsList_data();
    void listEditLineFollowsList();
    void listFollowsTheHeightTheListTook();
    void pictureSizes_data();
    void pictureSizes();
    void emptyPictureBoxHoldsItsHeader_data();
    void emptyPictureBoxHoldsItsHeader();
    void wordBoxIsItsHeader();
    void positionOutsideRangeMovesNothing_data();
    void positionOutsideRangeMovesNothing();
    void withoutAutosizeTheBoxKeepsItsSize();
    void numberKindChangesNothing();
    void visibilityFollowsKind_data();
    void visibilityFollowsKind();
    void largerRoundsBeforeComparing();
    void emptyFrameHoldsItsText_data();
    void emptyFrameHoldsItsText();
};

void TestBoxGeometry::placement_data()
{
    // The columns follow the order of the values in each row: five inputs, then the header's
    // corner, the value's corner and the size of the box.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("pose");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("tall");
    QTest::addColumn<double>("hw");
    QTest::addColumn<double>("hh");
    QTest::addColumn<double>("hedLeft");
    QTest::addColumn<double>("hedTop");
    QTest::addColumn<double>("valueLeft");
    QTest::addColumn<double>("valueTop");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");

    // Text box 3000 x 1300 with a 600 x 195 header, all twelve positions.
    QTest::newRow("text 1") << int(KindText) << 1 << 3000.0 << 1300.0 << 600.0 << 195.0 << 0.0 << 0.0 << 0.0 << 195.0 << 3000.0 << 1495.0;
    // The header stands 100 left of the exact centre: (3000 - 600) / 2 = 1200, less 100. Positions
    // 1 to 3 put it above the value, at the left, the centre and the right.
    QTest::newRow("text 2") << int(KindText) << 2 << 3000.0 << 1300.0 << 600.0 << 195.0 << 1100.0 << 0.0 << 0.0 << 195.0 << 3000.0 << 1495.0;
    QTest::newRow("text 3") << int(KindText) << 3 << 3000.0 << 1300.0 << 600.0 << 195.0 << 2400.0 << 0.0 << 0.0 << 195.0 << 3000.0 << 1495.0;
    // Positions 4 to 6 put the header left of the value, at its top, middle and bottom. The value
    // starts at 600 plus a gap of 100, and that 700 is added to the width of the box.
    QTest::newRow("text 4") << int(KindText) << 4 << 3000.0 << 1300.0 << 600.0 << 195.0 << 0.0 << 0.0 << 700.0 << 0.0 << 3700.0 << 1300.0;
    // The middle is exact, without the shift of the horizontal centre: (1300 - 195) / 2 = 552.5.
    QTest::newRow("text 5") << int(KindText) << 5 << 3000.0 << 1300.0 << 600.0 << 195.0 << 0.0 << 552.5 << 700.0 << 0.0 << 3700.0 << 1300.0;
    QTest::newRow("text 6") << int(KindText) << 6 << 3000.0 << 1300.0 << 600.0 << 195.0 << 0.0 << 1105.0 << 700.0 << 0.0 << 3700.0 << 1300.0;
    // Positions 7 to 9 put the header on the right, one gap past the value: 3000 + 100 = 3100.
    QTest::newRow("text 7") << int(KindText) << 7 << 3000.0 << 1300.0 << 600.0 << 195.0 << 3100.0 << 0.0 << 0.0 << 0.0 << 3700.0 << 1300.0;
    QTest::newRow("text 8") << int(KindText) << 8 << 3000.0 << 1300.0 << 600.0 << 195.0 << 3100.0 << 552.5 << 0.0 << 0.0 << 3700.0 << 1300.0;
    QTest::newRow("text 9") << int(KindText) << 9 << 3000.0 << 1300.0 << 600.0 << 195.0 << 3100.0 << 1105.0 << 0.0 << 0.0 << 3700.0 << 1300.0;
    // Positions 10 to 12 put the header below, directly at the value's lower edge with no gap, so
    // the height is 1300 + 195 as it is with the header above.
    QTest::newRow("text 10") << int(KindText) << 10 << 3000.0 << 1300.0 << 600.0 << 195.0 << 0.0 << 1300.0 << 0.0 << 0.0 << 3000.0 << 1495.0;
    QTest::newRow("text 11") << int(KindText) << 11 << 3000.0 << 1300.0 << 600.0 << 195.0 << 1100.0 << 1300.0 << 0.0 << 0.0 << 3000.0 << 1495.0;
    QTest::newRow("text 12") << int(KindText) << 12 << 3000.0 << 1300.0 << 600.0 << 195.0 << 2400.0 << 1300.0 << 0.0 << 0.0 << 3000.0 << 1495.0;

    // Phrase box: the edit line is as high as the header; the centre is exact, no vertical alignment.
    QTest::newRow("phrase 1") << int(KindPhrase) << 1 << 1700.0 << 0.0 << 800.0 << 195.0 << 0.0 << 0.0 << 0.0 << 195.0 << 1700.0 << 390.0;
    // (1700 - 800) / 2 = 450, with nothing taken off.
    QTest::newRow("phrase 2") << int(KindPhrase) << 2 << 1700.0 << 0.0 << 800.0 << 195.0 << 450.0 << 0.0 << 0.0 << 195.0 << 1700.0 << 390.0;
    QTest::newRow("phrase 3") << int(KindPhrase) << 3 << 1700.0 << 0.0 << 800.0 << 195.0 << 900.0 << 0.0 << 0.0 << 195.0 << 1700.0 << 390.0;
    // Position 6 would mean the bottom, but header and edit line are equally high, so the top
    // stays 0.
    QTest::newRow("phrase 6") << int(KindPhrase) << 6 << 1700.0 << 0.0 << 800.0 << 195.0 << 0.0 << 0.0 << 900.0 << 0.0 << 2600.0 << 195.0;
    QTest::newRow("phrase 8") << int(KindPhrase) << 8 << 1700.0 << 0.0 << 800.0 << 195.0 << 1800.0 << 0.0 << 0.0 << 0.0 << 2600.0 << 195.0;
    QTest::newRow("phrase 11") << int(KindPhrase) << 11 << 1700.0 << 0.0 << 800.0 << 195.0 << 450.0 << 195.0 << 0.0 << 0.0 << 1700.0 << 390.0;

    // List box 1500 x 2200 with a 500 x 195 header; its block holds the edit line (285 high) too.
    QTest::newRow("list 2") << int(KindList) << 2 << 1500.0 << 2200.0 << 500.0 << 195.0 << 400.0 << 0.0 << 0.0 << 195.0 << 1500.0 << 2780.0;
    // The block is 2200 for the list, 100 for the gap and 285 for the edit line, 2585 in all.
    QTest::newRow("list 4") << int(KindList) << 4 << 1500.0 << 2200.0 << 500.0 << 195.0 << 0.0 << 0.0 << 600.0 << 0.0 << 2100.0 << 2585.0;
    // The header is centred on the list alone, not on the block: (2200 - 195) / 2 = 1002.5.
    QTest::newRow("list 5") << int(KindList) << 5 << 1500.0 << 2200.0 << 500.0 << 195.0 << 0.0 << 1002.5 << 600.0 << 0.0 << 2100.0 << 2585.0;
    QTest::newRow("list 9") << int(KindList) << 9 << 1500.0 << 2200.0 << 500.0 << 195.0 << 1600.0 << 2005.0 << 0.0 << 0.0 << 2100.0 << 2585.0;
    // Below, the header clears the whole block, so it starts at 2585 and not at the list's lower
    // edge.
    QTest::newRow("list 12") << int(KindList) << 12 << 1500.0 << 2200.0 << 500.0 << 195.0 << 1000.0 << 2585.0 << 0.0 << 0.0 << 1500.0 << 2780.0;

    // A header at least as wide as the value stands at left 0; the box is as wide as the header.
    QTest::newRow("wide header 2") << int(KindPhrase) << 2 << 500.0 << 0.0 << 800.0 << 195.0 << 0.0 << 0.0 << 0.0 << 195.0 << 800.0 << 390.0;
    QTest::newRow("wide header 3") << int(KindText) << 3 << 500.0 << 300.0 << 800.0 << 195.0 << 0.0 << 0.0 << 0.0 << 195.0 << 800.0 << 495.0;
    // The block is 300 + 100 + 285 = 685 high, and the header adds 195 to make 880.
    QTest::newRow("wide header 11") << int(KindList) << 11 << 500.0 << 300.0 << 800.0 << 195.0 << 0.0 << 685.0 << 0.0 << 0.0 << 800.0 << 880.0;
    // Equal widths are the edge of the rule: 800 against 800 already gives left 0.
    QTest::newRow("wide header 12") << int(KindPhrase) << 12 << 800.0 << 0.0 << 800.0 << 195.0 << 0.0 << 195.0 << 0.0 << 0.0 << 800.0 << 390.0;
    // The header stays inside the box: an almost as wide header does not go left of it,
    // a header higher than the value beside it stands at the top and the box holds it.
    QTest::newRow("off-centre stops at 0") << int(KindText) << 2 << 3000.0 << 1300.0 << 2950.0 << 195.0 << 0.0 << 0.0 << 0.0 << 195.0 << 3000.0 << 1495.0;
    // (3000 - 2800) / 2 - 100 is exactly 0, the widest header that needs no stop. In the row
    // above, 25 - 100 would be -75 and is held at 0.
    QTest::newRow("off-centre just fits") << int(KindText) << 11 << 3000.0 << 1300.0 << 2800.0 << 195.0 << 0.0 << 1300.0 << 0.0 << 0.0 << 3000.0 << 1495.0;
    // (100 - 195) / 2 would be negative, so the header stands at 0, and the box takes the header's
    // height instead of the value's.
    QTest::newRow("tall header, middle") << int(KindText) << 5 << 1000.0 << 100.0 << 600.0 << 195.0 << 0.0 << 0.0 << 700.0 << 0.0 << 1700.0 << 195.0;
    QTest::newRow("tall header, bottom right") << int(KindText) << 9 << 1000.0 << 100.0 << 600.0 << 195.0 << 1100.0 << 0.0 << 0.0 << 0.0 << 1700.0 << 195.0;
}

void TestBoxGeometry::placement()
{
    QFETCH(int, kind);
    QFETCH(int, pose);
    QFETCH(double, length);
    QFETCH(double, tall);
    QFETCH(double, hw);
    QFETCH(double, hh);

    // Autosize is on, so the expected width and height are those of the box fitted to its content.
    const Layout l = layOut(fresh(), input(kind, pose, length, tall, hw, hh), true);
    QTEST(l.Hed.left, "hedLeft");
    QTEST(l.Hed.top, "hedTop");
    QTEST(valueOf(l, kind).left, "valueLeft");
    QTEST(valueOf(l, kind).top, "valueTop");
    QCOMPARE(valueOf(l, kind).width, length);
    // A phrase box ignores the height given, which is 0 in its rows, and takes the header's.
    QCOMPARE(valueOf(l, kind).height, kind == KindPhrase ? hh : tall);
    QTEST(l.width, "width");
    QTEST(l.height, "height");
}

void TestBoxGeometry::listEditLineFollowsList_data()
{
    QTest::addColumn<int>("pose");
    for (int pose = 1; pose <= 12; ++pose)
        QTest::addRow("%d", pose) << pose;
}

void TestBoxGeometry::listEditLineFollowsList()
{
    QFETCH(int, pose);
    const Layout l = layOut(fresh(), input(KindList, pose, 1500, 2200, 500, 195), true);
    QCOMPARE(l.Fras.left, l.Lis.left);
    // The edit line is measured from the list, so it follows wherever the position moves the list.
    QCOMPARE(l.Fras.top, l.Lis.top + 2200 + Gap);
    QCOMPARE(l.Fras.width, 1500.0);
    // The edit line keeps the height it had; a list box never sets it.
    QCOMPARE(l.Fras.height, StartLineHeight);
}

void TestBoxGeometry::listFollowsTheHeightTheListTook()
{
    Input in = input(KindList, 10, 1500, 2200, 500, 195);
    // The list may take another height than the 2200 asked for. Everything below it must follow
    // the height taken, or the edit line would overlap the list by 5.
    in.listHeight = 2205;
    Layout before = fresh();
    // A list box takes the edit line's height as it finds it, so this one counts in full: the
    // header stands at 2205 + 100 + 240 = 2545, and the box is 2740 high.
    before.Fras.height = 240;  // left over from an earlier phrase layout
    const Layout l = layOut(before, in, true);
    QCOMPARE(l.Lis.height, 2205.0);
    QCOMPARE(l.Fras.top, 2305.0);
    QCOMPARE(l.Hed.top, 2205.0 + Gap + 240);
    QCOMPARE(l.height, 2205.0 + Gap + 240 + 195);
}

void TestBoxGeometry::pictureSizes_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("tall");
    QTest::addColumn<double>("picWidth");
    QTest::addColumn<double>("picHeight");

    QTest::newRow("natural size") << 0.0 << 0.0 << 1200.0 << 450.0;
    // A length without a height does not scale the picture; the natural size stands until both are
    // given.
    QTest::newRow("only length given") << 800.0 << 0.0 << 1200.0 << 450.0;
    QTest::newRow("fixed size") << 800.0 << 600.0 << 800.0 << 600.0;
}

void TestBoxGeometry::pictureSizes()
{
    QFETCH(double, length);
    QFETCH(double, tall);
    QFETCH(double, picWidth);
    QFETCH(double, picHeight);

    Input in = input(KindPicture, 1, length, tall, 500, 195);
    in.pictureWidth = 1200;
    in.pictureHeight = 450;
    Layout before = fresh();
    // A corner away from 0 and a tiny size, so that values left over from the last layout would
    // show.
    before.Pic = {30, 30, 1, 1};
    const Layout l = layOut(before, in, true);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(l.Pic, (Rect{0, 0, picWidth, picHeight}));
    // The picture's own place is within the border, so it starts at 0, while the border stands
    // below the header and is larger than the picture by Frame each way.
    QCOMPARE(l.Border, (Rect{0, 195, picWidth + Frame, picHeight + Frame}));
    QCOMPARE(l.width, picWidth + Frame);
    QCOMPARE(l.height, 195 + picHeight + Frame);
}

void TestBoxGeometry::emptyPictureBoxHoldsItsHeader_data()
{
    QTest::addColumn<int>("pose");
    // Only positions beside the value are tried, as there the header and not the border decides
    // the height.
    for (int pose : {4, 5, 6, 7, 8, 9})
        QTest::addRow("%d", pose) << pose;
}

void TestBoxGeometry::emptyPictureBoxHoldsItsHeader()
{
    QFETCH(int, pose);
    const Layout l = layOut(fresh(), input(KindPicture, pose, 0, 0, 500, 195), true);
    // With no picture the border shrinks to Frame by Frame. Left of it the header takes 500 + 100
    // = 600; from position 7 on the border starts at 0.
    QCOMPARE(l.Border, (Rect{pose <= 6 ? 600.0 : 0.0, 0, Frame, Frame}));
    // The header is higher than the border, so top, middle and bottom all come to 0.
    QCOMPARE(l.Hed.top, 0.0);
    QCOMPARE(l.height, 195.0);
    QCOMPARE(l.width, 500 + Gap + Frame);
}

void TestBoxGeometry::wordBoxIsItsHeader()
{
    // Position 5 has put the header at top 552.5, so a word box that failed to move it back to the
    // corner would be noticed.
    Layout before = layOut(fresh(), input(KindText, 5, 3000, 1300, 600, 195), true);
    // The length and height of 100 are smaller than the header and must have no effect.
    const Layout l = layOut(before, input(KindWord, 5, 100, 100, 600, 195), true);
    QCOMPARE(l.Hed, (Rect{0, 0, 600, 195}));
    QCOMPARE(l.width, 600.0);
    QCOMPARE(l.height, 195.0);
    QVERIFY(!l.showTex && !l.showFras && !l.showLis && !l.showBorder);
}

void TestBoxGeometry::positionOutsideRangeMovesNothing_data()
{
    QTest::addColumn<int>("pose");
    // One step past each end of the range 1..12, and a negative number.
    QTest::newRow("0") << 0;
    QTest::newRow("13") << 13;
    QTest::newRow("-1") << -1;
}

void TestBoxGeometry::positionOutsideRangeMovesNothing()
{
    QFETCH(int, pose);
    const Layout before = layOut(fresh(), input(KindPhrase, 5, 1700, 0, 800, 195), true);
    // The kind changes together with the bad position, which separates what depends on the kind
    // from what depends on the position.
    const Layout l = layOut(before, input(KindText, pose, 3000, 1300, 800, 195), true);
    QCOMPARE(l.Hed.left, before.Hed.left);
    QCOMPARE(l.Hed.top, before.Hed.top);
    // The text area is sized but stays where it stood; the box keeps its size.
    QCOMPARE(l.Tex, (Rect{before.Tex.left, before.Tex.top, 3000, 1300}));
    QCOMPARE(l.width, before.width);
    QCOMPARE(l.height, before.height);
    // Showing and hiding still follow the new kind, although nothing is moved.
    QVERIFY(l.showTex);
    QVERIFY(!l.showFras);
}

void TestBoxGeometry::withoutAutosizeTheBoxKeepsItsSize()
{
    const Layout before = layOut(fresh(), input(KindPhrase, 1, 1700, 0, 800, 195), true);
    // The new position would need 800 + 100 + 1700 = 2600 of width. With autosize off the controls
    // move, but the box keeps the 1700 x 390 of the earlier layout.
    const Layout l = layOut(before, input(KindPhrase, 4, 1700, 0, 800, 195), false);
    QCOMPARE(l.Fras.left, 900.0);
    QCOMPARE(l.Fras.top, 0.0);
    QCOMPARE(l.width, 1700.0);
    QCOMPARE(l.height, 390.0);
}

void TestBoxGeometry::numberKindChangesNothing()
{
    const Layout before = layOut(fresh(), input(KindText, 5, 3000, 1300, 600, 195), true);
    // Every input differs from the earlier one, so a number kind that used any of them would
    // change the layout.
    const Layout l = layOut(before, input(KindNumber, 1, 500, 0, 900, 300), true);
    QCOMPARE(l.Hed, before.Hed);
    QCOMPARE(l.Tex, before.Tex);
    QCOMPARE(l.width, before.width);
    QCOMPARE(l.height, before.height);
    QCOMPARE(l.showTex, before.showTex);
}

void TestBoxGeometry::visibilityFollowsKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("fras");
    QTest::addColumn<bool>("tex");
    QTest::addColumn<bool>("lis");
    QTest::addColumn<bool>("border");
    QTest::newRow("word") << int(KindWord) << false << false << false << false;
    QTest::newRow("phrase") << int(KindPhrase) << true << false << false << false;
    QTest::newRow("text") << int(KindText) << false << true << false << false;
    QTest::newRow("picture") << int(KindPicture) << false << false << false << true;
    QTest::newRow("list") << int(KindList) << true << false << true << false;
}

void TestBoxGeometry::visibilityFollowsKind()
{
    QFETCH(int, kind);
    // Start from a list box, which shows two value controls.
    const Layout before = layOut(fresh(), input(KindList, 1, 1500, 2200, 500, 195), true);
    // The kind comes after a list box, so controls must be hidden as well as shown: the text kind
    // has to hide both the edit line and the list.
    const Layout l = layOut(before, input(kind, 1, 1500, 1300, 500, 195), true);
    QTEST(l.showFras, "fras");
    QTEST(l.showTex, "tex");
    QTEST(l.showLis, "lis");
    QTEST(l.showBorder, "border");
}

void TestBoxGeometry::largerRoundsBeforeComparing()
{
    // Both values round to 1700, so the result is a whole number and not the larger input itself.
    QCOMPARE(Larger(1700.4, 1700.3), 1700.0);
    // The rounded value is returned, not only used for the comparison.
    QCOMPARE(Larger(599.6, 300), 600.0);
    QCOMPARE(Larger(10, 2500.5), 2500.0);  // halves go to the even neighbour
}

void TestBoxGeometry::emptyFrameHoldsItsText_data()
{
    QTest::addColumn<double>("textWidth");
    QTest::addColumn<double>("textHeight");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // The text with its margin would need only 840 x 630, so the least size decides in both
    // directions.
    QTest::newRow("short name: the least frame") << 600.0 << 390.0 << 1440.0 << 1080.0;
    // 240 is added to the text: 2880 + 240 = 3120. Width and height are decided apart, so the
    // height stays at its least value.
    QTest::newRow("long name: text and margin") << 2880.0 << 390.0 << 3120.0 << 1080.0;
    // Here both pass the least size: 1300 + 240 = 1540 and 900 + 240 = 1140.
    QTest::newRow("large face") << 1300.0 << 900.0 << 1540.0 << 1140.0;
}

// The frame of a missing picture is sized as a picture; a fixed-size box keeps its own size.
void TestBoxGeometry::emptyFrameHoldsItsText()
{
    QFETCH(double, textWidth);
    QFETCH(double, textHeight);
    QFETCH(double, width);
    QFETCH(double, height);
    QCOMPARE(emptyFrame(textWidth, textHeight), (Size{width, height}));
}

// No application object is created; the layout functions work on plain numbers and need no
// widgets.
QTEST_APPLESS_MAIN(TestBoxGeometry)
#include "tst_boxgeometry.moc"
