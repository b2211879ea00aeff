// The delegate of the program's lists draws its items as Qt's style draws them whole: the
// same pixels, selected or not, current, with the focus, in a disabled list, scrolled.
#include "databox/lineitems.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

namespace {

// Sized as the program's delegate sizes, drawn as Qt's style draws the whole item.
class WholeItemDelegate : public LineItemDelegate {
public:
    using LineItemDelegate::LineItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    }
};

QString longLine(int n)
{
    const QString words = QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю. "
                                         "The quick brown fox jumps over the lazy dog. ");
    QString t;
    while (t.size() < n)
        t += words;
    return t.left(n);
}

QStringList sample()
{
    return {QStringLiteral("Бланк"),
            QStringLiteral("001 ") + longLine(300),
            QStringLiteral("002 Сто & одна \"кавычка\" — тире…"),
            QStringLiteral("003 строка\r\nвторая строка"),
            QStringLiteral("004 табуляция\tпосле"),
            QStringLiteral("005 עברית ועוד مرحبا بالعالم"),
            QStringLiteral("006 й ё ǅ x\u0301 ffi fl"),
            QString(),
            QStringLiteral("008 пробелы в конце   "),
            QStringLiteral("009 ") + longLine(40),
            QStringLiteral("010 \u200Bневидимый\u00A0пробел")};
}

QListWidget* makeList(QWidget* parent, LineItemDelegate* delegate, int x)
{
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setItemDelegate(delegate);
    delegate->setParent(list);
    list->addItems(sample());
    list->setGeometry(x, 0, 240, 260);
    return list;
}

} // namespace

class TestLineItems : public QObject {
    Q_OBJECT
private slots:
    void itemsLookAsTheStyleDrawsThem_data();
    void itemsLookAsTheStyleDrawsThem();
};

void TestLineItems::itemsLookAsTheStyleDrawsThem_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("scrolled");
    QTest::addColumn<bool>("active");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("nothing selected") << -1 << QList<int>{} << false << true << 0 << true << Qt::LeftToRight;
    QTest::newRow("selected without focus") << 1 << QList<int>{1, 2, 5, 6} << false << true << 0 << true << Qt::LeftToRight;
    QTest::newRow("current with the focus") << 2 << QList<int>{1, 2, 4, 9} << true << true << 0 << true << Qt::LeftToRight;
    QTest::newRow("current long item with the focus") << 1 << QList<int>{1, 3, 10} << true << true << 0 << true << Qt::LeftToRight;
    QTest::newRow("disabled") << 2 << QList<int>{0, 2, 8} << false << false << 0 << true << Qt::LeftToRight;
    QTest::newRow("scrolled sideways") << 6 << QList<int>{1, 6} << true << true << 400 << true << Qt::LeftToRight;
    QTest::newRow("right to left") << 2 << QList<int>{1, 2, 5} << true << true << 0 << true << Qt::RightToLeft;
    QTest::newRow("inactive window") << 2 << QList<int>{1, 2, 9} << false << true << 0 << false << Qt::LeftToRight;
}

void TestLineItems::itemsLookAsTheStyleDrawsThem()
{
    QFETCH(int, current);
    QFETCH(QList<int>, selected);
    QFETCH(bool, focused);
    QFETCH(bool, enabled);
    QFETCH(int, scrolled);
    QFETCH(bool, active);
    QFETCH(Qt::LayoutDirection, direction);
    QWidget window;
    // Each colour group its own colours, so that an item drawn in another group shows.
    QPalette colours = window.palette();
    const QColor text[] = {Qt::black, Qt::darkRed, Qt::darkGreen};
    const QColor highlight[] = {Qt::darkBlue, Qt::darkMagenta, Qt::darkCyan};
    const QColor highlightedText[] = {Qt::white, Qt::yellow, Qt::cyan};
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(g, QPalette::Text, text[g]);
        colours.setColor(g, QPalette::Highlight, highlight[g]);
        colours.setColor(g, QPalette::HighlightedText, highlightedText[g]);
    }
    window.setPalette(colours);
    window.setLayoutDirection(direction);
    window.resize(490, 270);
    QListWidget* ours = makeList(&window, new LineItemDelegate, 0);
    QListWidget* whole = makeList(&window, new WholeItemDelegate, 250);
    // Holds the focus while neither list has it.
    QLineEdit elsewhere(&window);
    elsewhere.setGeometry(0, 262, 60, 8);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (QListWidget* list : {ours, whole}) {
        list->setCurrentRow(current, QItemSelectionModel::NoUpdate);
        for (int row : selected)
            list->item(row)->setSelected(true);
        list->setEnabled(enabled);
        list->horizontalScrollBar()->setValue(scrolled);
    }
    elsewhere.setFocus();
    QTRY_VERIFY(elsewhere.hasFocus());
    QWidget other;
    if (!active) {
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!window.isActiveWindow());
    }
    QCOMPARE(ours->horizontalScrollBar()->value(), scrolled);
    QImage drawn, expected;
    for (auto [list, image] : {std::pair{ours, &drawn}, std::pair{whole, &expected}}) {
        if (focused) {
            list->setFocus();
            QTRY_VERIFY(list->hasFocus());
        }
        *image = list->viewport()->grab().toImage();
    }
    QCOMPARE(drawn.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            differing += drawn.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    QCOMPARE(differing, 0);
}

QTEST_MAIN(TestLineItems)
#include "tst_lineitems_widget.moc"
