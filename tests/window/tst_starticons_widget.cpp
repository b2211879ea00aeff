// The window's start reads no picture: the menu bar's overflow icon is read when first drawn,
// and then it is the style's own. A PNG picture is read without the image format plugins.

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "databox/boxkind.h"
#include "databox/databox.h"
#include "window/view.h"

namespace {

// A blue picture of 3 x 2 pixels.
const unsigned char BluePng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x12, 0x16, 0xf1,
    0x4d, 0x00, 0x00, 0x00, 0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x60, 0xf8, 0x0f,
    0x43, 0x30, 0x16, 0x00, 0x35, 0xde, 0x05, 0xfb, 0xe2, 0x96, 0x60, 0x9e, 0x00, 0x00, 0x00, 0x00,
    0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Whether an image format plugin is loaded into this process.
bool imagePluginLoaded()
{
    // On Linux this lists each file mapped into the process, so a loaded plugin library shows up
    // by its path. A failed open also gives false, which is why the caller skips first where the
    // file is missing.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("plugins/imageformats/");
}

} // namespace

class TestStartIcons : public QObject {
    Q_OBJECT

private slots:
    // Declared first because Qt Test runs slots in declaration order, and a plugin loaded by an
    // earlier test could still be mapped here.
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
    // Lets work queued by showing the window run before the second look at the mappings.
    QCoreApplication::processEvents();
    QVERIFY(!imagePluginLoaded());

    QTemporaryDir dir;
    // PNG bytes under a .jpg name: the picture has to be recognised by its content, not its
    // extension.
    QFile png(dir.filePath(QStringLiteral("blue.jpg")));
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.write(reinterpret_cast<const char*>(BluePng), sizeof BluePng);
    // Closing flushes the buffered bytes, so the box finds the whole file.
    png.close();
    const QString before = QDir::currentPath();
    // The box gets a relative path, so the file's folder must be current while it loads. The old
    // folder is restored before the checks, since a failing one returns at once.
    QDir::setCurrent(dir.path());
    DataBox box;
    box.ChangeAll(box::KindPicture, QStringLiteral("Картинка"), QStringLiteral(".\\blue.jpg"), 1);
    QDir::setCurrent(before);
    const QImage shown = box.findChild<QLabel*>(QStringLiteral("Pic"))->pixmap().toImage();
    // A label left without a picture would give 0 x 0 here.
    QCOMPARE(shown.size(), QSize(3, 2));
    QCOMPARE(shown.pixelColor(1, 1), QColor(0, 0, 255));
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
    // A second instance of the base style, without the proxy, serves as the reference; the caller
    // owns what create() returns.
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(proxy->baseStyle()->name()));
    QVERIFY(plain);
    for (QStyle::StandardPixmap which : {QStyle::SP_ToolBarHorizontalExtensionButton,
                                         QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon deferred = QApplication::style()->standardIcon(which);
        QVERIFY(!deferred.isNull());
        const QImage shown = deferred.pixmap(QSize(16, 16)).toImage();
        // Two null images compare equal, so without this check the comparison could pass with
        // nothing drawn.
        QVERIFY(!shown.isNull());
        QCOMPARE(shown, plain->standardIcon(which).pixmap(QSize(16, 16)).toImage());
    }
    // The loop asked the style; this checks the icon the button itself holds.
    QCOMPARE(extension->icon().pixmap(QSize(16, 16)).toImage(),
             plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(QSize(16, 16)).toImage());
}

QTEST_MAIN(TestStartIcons)
#include "tst_starticons_widget.moc"
