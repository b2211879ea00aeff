#include "window/scrollbarcache.h"
#include "window/starticons.h"

#include <QApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>

#include <memory>

namespace {

// A scroll bar that tells the option it paints with, as its paint event makes it.
class Bar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    QStyleOptionSlider option() const
    {
        QStyleOptionSlider o;
        initStyleOption(&o);
        o.subControls = QStyle::SC_All;
        return o;
    }
};

// The platform style drawing scroll bars through a cache of its own.
class CachedBars : public QProxyStyle {
public:
    explicit CachedBars(const QString& base) : QProxyStyle(base) {}
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        if (control == CC_ScrollBar
            && cache.draw(baseStyle(), qstyleoption_cast<const QStyleOptionSlider*>(option), painter, widget))
            return;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    mutable ScrollBarCache cache;
};

// A background no scroll bar looks like: stripes of colour, half of them translucent.
QImage striped(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, QColor::fromHsv((x * 7 + y * 3) % 360, 200, 180, (x / 3) % 2 ? 255 : 120));
    return image;
}

} // namespace

class TestScrollBarCache : public QObject {
    Q_OBJECT

private slots:
    void copiesAreThePixelsTheStyleDraws_data();
    void copiesAreThePixelsTheStyleDraws();
    void oneCacheFollowsEveryChange();
    void aPainterItCannotCopyIntoIsLeftToTheStyle();
    void theProgramsScrollBarsLookAsTheStylesDo();
};

void TestScrollBarCache::copiesAreThePixelsTheStyleDraws_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("vertical, at the start") << int(Qt::Vertical) << QSize(14, 85) << 40 << 0 << true;
    QTest::newRow("vertical, half way") << int(Qt::Vertical) << QSize(14, 85) << 40 << 20 << true;
    QTest::newRow("vertical, at the end") << int(Qt::Vertical) << QSize(14, 313) << 480 << 480 << true;
    QTest::newRow("horizontal") << int(Qt::Horizontal) << QSize(98, 14) << 900 << 17 << true;
    QTest::newRow("horizontal, nothing to scroll") << int(Qt::Horizontal) << QSize(113, 14) << 0 << 0 << true;
    QTest::newRow("disabled") << int(Qt::Vertical) << QSize(14, 85) << 40 << 5 << false;
    QTest::newRow("too small for its arrows") << int(Qt::Vertical) << QSize(14, 9) << 40 << 5 << true;
}

// Drawn from the cache, first and again, into a picture at an offset as a window draws its
// widgets, a scroll bar is pixel for pixel what the style draws there.
void TestScrollBarCache::copiesAreThePixelsTheStyleDraws()
{
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(bool, enabled);
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    CachedBars cached(QStringLiteral("Fusion"));
    Bar ours{Qt::Orientation(orientation)}, theirs{Qt::Orientation(orientation)};
    ours.setStyle(&cached);
    theirs.setStyle(plain.get());
    for (Bar* bar : {&ours, &theirs}) {
        bar->resize(size);
        bar->setRange(0, maximum);
        bar->setPageStep(10);
        bar->setValue(value);
        bar->setEnabled(enabled);
    }
    const QImage background = striped(size + QSize(10, 6));
    QImage direct = background;
    theirs.render(&direct, QPoint(5, 3), QRegion(), QWidget::DrawChildren);
    for (int round = 0; round < 2; ++round) {
        QImage copied = background;
        ours.render(&copied, QPoint(5, 3), QRegion(), QWidget::DrawChildren);
        QCOMPARE(copied, direct);
    }
    QCOMPARE(cached.cache.looks(), std::size_t(1));
    // The platform style covers its whole rectangle: the copy is what was drawn.
    QCOMPARE(cached.cache.copied(), std::size_t(1));
}

// One cache, one bar moved, its range, size, direction and palette changed: each look is
// its own, never another's picture.
void TestScrollBarCache::oneCacheFollowsEveryChange()
{
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    CachedBars cached(QStringLiteral("Fusion"));
    Bar ours{Qt::Vertical}, theirs{Qt::Vertical};
    ours.setStyle(&cached);
    theirs.setStyle(plain.get());
    const auto alike = [&](const char* what) {
        const QImage a = ours.grab().toImage(), b = theirs.grab().toImage();
        if (a != b)
            QFAIL(what);
    };
    for (Bar* bar : {&ours, &theirs}) {
        bar->resize(14, 120);
        bar->setRange(0, 60);
        bar->setPageStep(10);
    }
    for (int round = 0; round < 2; ++round) {
        // Each look twice: the second showing draws from the picture.
        for (int sweep = 0; sweep < 2; ++sweep)
            for (int v = 0; v <= 60; v += 3) {
                ours.setValue(v);
                theirs.setValue(v);
                alike("value");
            }
        for (Bar* bar : {&ours, &theirs})
            bar->setMaximum(200 - 100 * round);
        alike("range");
        for (Bar* bar : {&ours, &theirs})
            bar->resize(14, 90 + 10 * round);
        alike("size");
        for (Bar* bar : {&ours, &theirs})
            bar->setLayoutDirection(round ? Qt::LeftToRight : Qt::RightToLeft);
        alike("direction");
        QPalette red = ours.palette();
        red.setColor(QPalette::Button, round ? Qt::green : Qt::red);
        for (Bar* bar : {&ours, &theirs})
            bar->setPalette(red);
        alike("palette");
        for (Bar* bar : {&ours, &theirs})
            bar->setRange(0, 60);
    }
    QVERIFY(cached.cache.copied() > 20);
}

void TestScrollBarCache::aPainterItCannotCopyIntoIsLeftToTheStyle()
{
    const std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Fusion")));
    Bar bar(Qt::Vertical);
    bar.setStyle(style.get());
    bar.resize(14, 85);
    const QStyleOptionSlider option = bar.option();
    ScrollBarCache cache;
    QImage image(40, 200, QImage::Format_ARGB32_Premultiplied);
    for (const auto& change : std::initializer_list<void (*)(QPainter&)>{
             [](QPainter& p) { p.scale(2, 2); }, [](QPainter& p) { p.setOpacity(0.5); },
             [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }}) {
        QPainter p(&image);
        change(p);
        QVERIFY(!cache.draw(style.get(), &option, &p, &bar));
    }
    QCOMPARE(cache.looks(), std::size_t(0));
}

// Under the program's style the scroll bars of a text area look as the platform style draws
// them, and the cache copies them.
void TestScrollBarCache::theProgramsScrollBarsLookAsTheStylesDo()
{
    const QString base = QApplication::style()->name();
    deferStartIcons();
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(base));
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("строка %1 «длинная» — и ещё немного текста, чтобы не вошла\n").arg(i);
    QPlainTextEdit ours, theirs;
    theirs.setStyle(plain.get());
    for (QPlainTextEdit* edit : {&ours, &theirs}) {
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setPlainText(text);
        edit->resize(200, 90);
        edit->verticalScrollBar()->setValue(7);
    }
    for (int round = 0; round < 2; ++round) {
        const QImage a = ours.verticalScrollBar()->grab().toImage();
        const QImage b = theirs.verticalScrollBar()->grab().toImage();
        QCOMPARE(a, b);
        QCOMPARE(ours.horizontalScrollBar()->grab().toImage(), theirs.horizontalScrollBar()->grab().toImage());
    }
}

QTEST_MAIN(TestScrollBarCache)
#include "tst_scrollbarcache_widget.moc"
