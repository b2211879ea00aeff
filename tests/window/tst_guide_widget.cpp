// The guide "Справка": opened by F1 from the help menu, its sections reached by its links,
// its pictures built into the program.

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

#include "window/guide.h"
#include "window/view.h"
#include "support/viewfixture.h"

namespace {

// A set for the names, because they are only looked up. Lists for the rest, so a target linked
// from two places counts twice.
struct Anchors {
    QSet<QString> names;
    QStringList links;
    QStringList images;
};

// What the browser made of the page: anchor names, link targets and pictures.
Anchors anchorsOf(const QTextDocument* doc)
{
    Anchors out;
    for (QTextBlock b = doc->begin(); b != doc->end(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            for (const QString& n : f.anchorNames())
                out.names.insert(n);
            // A format that only names a section is an anchor too, but with an empty href. Without
            // the second test it would add an empty link, which sectionsAndLinksResolve rejects.
            if (f.isAnchor() && !f.anchorHref().isEmpty())
                out.links << f.anchorHref();
            if (f.isImageFormat())
                out.images << f.toImageFormat().name();
        }
    return out;
}

} // namespace

class TestGuide : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void openedByF1FromTheHelpMenu();
    void sectionsAndLinksResolve();
    void picturesAreBuiltIn();
    void aLinkShowsItsSection();
};

void TestGuide::openedByF1FromTheHelpMenu()
{
    viewtest::Window w;
    w.view.activateWindow();
    // Qt matches a window's shortcuts against the active window, so the test waits for activation
    // before it presses the key.
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    QAction* guide = w.view.menuItem("mGuide");
    QVERIFY(guide);
    QCOMPARE(guide->shortcut(), QKeySequence(Qt::Key_F1));
    const QList<QAction*> items = w.view.menu("mHelp")->actions();
    QCOMPARE(items.indexOf(w.view.menuItem("mAbout")), 0);
    QCOMPARE(items.indexOf(guide), 1);
    QVERIFY(!w.view.guide());
    // The key goes to the entry list and not to the action, so the shortcut has to work while a
    // child widget receives the key.
    QTest::keyClick(w.list(), Qt::Key_F1);
    QVERIFY(w.view.guide());
    QVERIFY(w.view.guide()->isVisible());
    QVERIFY(w.ask->messages.isEmpty());
    // Once made, the same window is shown again.
    Guide* first = w.view.guide();
    // Closing must do no more than hide the guide: the same pointer, visible again, shows that it
    // was neither deleted nor made a second time.
    first->close();
    guide->trigger();
    QCOMPARE(w.view.guide(), first);
    QVERIFY(first->isVisible());
}

// Every section the guide promises is there, and every link inside it leads to a section.
void TestGuide::sectionsAndLinksResolve()
{
    Guide guide;
    const Anchors a = anchorsOf(guide.text()->document());
    for (const char* section : {"start", "form", "kinds", "entries", "lists", "pictures", "fixing",
                                "output", "search", "undo", "files", "keys"})
        QVERIFY2(a.names.contains(QString::fromLatin1(section)), section);
    QVERIFY(a.links.size() >= 12);
    for (const QString& link : a.links) {
        // Links stay within the page: "#keys" passes this check, and mid(1) leaves "keys" to be
        // looked up among the names.
        QVERIFY2(link.startsWith(QLatin1Char('#')), qPrintable(link));
        QVERIFY2(a.names.contains(link.mid(1)), qPrintable(link));
    }
    // The texts it names are the window's own.
    const QString text = guide.text()->toPlainText();
    for (const char* words : {"000 Форма", "Заглавие:", "Фиксировать", "Повторите пароль:",
                              "Не найдено:", "Shift+F10", "Ctrl+Insert", "Alt+R"})
        QVERIFY2(text.contains(QString::fromUtf8(words)), words);
}

void TestGuide::picturesAreBuiltIn()
{
    Guide guide;
    const Anchors a = anchorsOf(guide.text()->document());
    QVERIFY(a.images.size() >= 2);
    for (const QString& name : a.images) {
        // Picture names are resolved against the page's own address. The resulting path begins
        // with a slash, and a colon before it makes a Qt resource path, so the image loads only
        // when it is compiled in.
        const QUrl url = Guide::page().resolved(QUrl(name));
        const QImage image(QLatin1Char(':') + url.path());
        QVERIFY2(!image.isNull(), qPrintable(url.toString()));
        QVERIFY(image.width() > 300);
    }
}

void TestGuide::aLinkShowsItsSection()
{
    Guide guide;
    // Kept low so that the page is taller than the view; otherwise the scroll bar would have no
    // range and no jump would show.
    guide.resize(600, 300);
    guide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&guide));
    QScrollBar* bar = guide.text()->verticalScrollBar();
    const int start = bar->value();
    guide.showSection(QStringLiteral("keys"));
    // Tried repeatedly, because the scroll position may settle only after the event loop has run.
    QTRY_VERIFY(bar->value() > start + 200);
    guide.showSection(QStringLiteral("form"));
    QTRY_VERIFY(bar->value() > start && bar->value() < bar->maximum());
    guide.showSection(QString());
    QTRY_COMPARE(bar->value(), start);
}

QTEST_MAIN(TestGuide)
#include "tst_guide_widget.moc"
