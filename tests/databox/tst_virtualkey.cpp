// Key numbers reported by the box: Windows virtual key codes for Qt keys.
#include "databox/virtualkey.h"

#include <QTest>

class TestVirtualKey : public QObject {
    Q_OBJECT
private slots:
    void codes_data();
    void codes();
};

void TestVirtualKey::codes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<int>("code");
    QTest::newRow("left") << int(Qt::Key_Left) << false << 37;
    QTest::newRow("up") << int(Qt::Key_Up) << false << 38;
    QTest::newRow("right") << int(Qt::Key_Right) << false << 39;
    QTest::newRow("down") << int(Qt::Key_Down) << false << 40;
    QTest::newRow("return") << int(Qt::Key_Return) << false << 13;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << true << 13;
    QTest::newRow("escape") << int(Qt::Key_Escape) << false << 27;
    QTest::newRow("delete") << int(Qt::Key_Delete) << false << 46;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << false << 8;
    QTest::newRow("tab") << int(Qt::Key_Tab) << false << 9;
    QTest::newRow("backtab") << int(Qt::Key_Backtab) << false << 9;
    QTest::newRow("A") << int(Qt::Key_A) << false << 65;
    QTest::newRow("Z") << int(Qt::Key_Z) << false << 90;
    QTest::newRow("0") << int(Qt::Key_0) << false << 48;
    QTest::newRow("9") << int(Qt::Key_9) << false << 57;
    QTest::newRow("keypad 7") << int(Qt::Key_7) << true << 103;
    QTest::newRow("shifted 1") << int(Qt::Key_Exclam) << false << 49;
    QTest::newRow("F5") << int(Qt::Key_F5) << false << 116;
    QTest::newRow("shift") << int(Qt::Key_Shift) << false << 16;
    QTest::newRow("comma") << int(Qt::Key_Comma) << false << 188;
    // Russian letters report the Latin key they sit on.
    QTest::newRow("Й on Q") << 0x0419 << false << 81;
    QTest::newRow("Ф on A") << 0x0424 << false << 65;
    QTest::newRow("Я on Z") << 0x042F << false << 90;
    QTest::newRow("Х on [") << 0x0425 << false << 219;
    QTest::newRow("Ё on `") << 0x0401 << false << 192;
    QTest::newRow("unknown") << int(Qt::Key_unknown) << false << 0;
}

void TestVirtualKey::codes()
{
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QTEST(virtualkey::fromQtKey(key, keypad), "code");
}

QTEST_APPLESS_MAIN(TestVirtualKey)
#include "tst_virtualkey.moc"
