// The window's start reads no picture: the menu bar's overflow icon is read when first drawn,
// and then it is the style's own.

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "window/view.h"

namespace {

// Whether an image format plugin is loaded into this process.
bool imagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("plugins/imageformats/");
}

} // namespace

class TestStartIcons : public QObject {
    Q_OBJECT

private slots:
    void startLoadsNoImagePlugin();
    void extensionIconIsTheStylesOwn();
};

void TestStartIcons::startLoadsNoImagePlugin()
{
    if (!QFile::exists(QStringLiteral("/proc/self/maps")))
        QSKIP("no /proc/self/maps here");
    QVERIFY(!imagePluginLoaded());
    View view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    QVERIFY(!imagePluginLoaded());
}

void TestStartIcons::extensionIconIsTheStylesOwn()
{
    View view;
    auto* extension = view.menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(extension);
    // The window's style is the application's own under a proxy.
    const auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    QVERIFY(proxy);
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(proxy->baseStyle()->name()));
    QVERIFY(plain);
    for (QStyle::StandardPixmap which : {QStyle::SP_ToolBarHorizontalExtensionButton,
                                         QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon deferred = QApplication::style()->standardIcon(which);
        QVERIFY(!deferred.isNull());
        const QImage shown = deferred.pixmap(QSize(16, 16)).toImage();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown, plain->standardIcon(which).pixmap(QSize(16, 16)).toImage());
    }
    QCOMPARE(extension->icon().pixmap(QSize(16, 16)).toImage(),
             plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(QSize(16, 16)).toImage());
}

QTEST_MAIN(TestStartIcons)
#include "tst_starticons_widget.moc"
