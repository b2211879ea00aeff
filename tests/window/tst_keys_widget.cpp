// The window's keyboard: the command shortcuts shown in the menus and run from wherever the
// focus is, the keys of the search buttons, and the Alt letters of the menu bar.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "databox/databox.h"
#include "window/guide.h"
#include "window/view.h"
#include "support/caption.h"
#include "support/viewfixture.h"

namespace {

struct Window : viewtest::Window {
    QTemporaryDir dir;

    // Active, with a phrase box and two entries; the focus in the box's edit line, where
    // a key that no shortcut takes would be typed.
    QLineEdit* focusedBox()
    {
        view.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&view);
        view.AddFrase_Click();
        view.AddKarv_Click();
        view.AddKarv_Click();
        QLineEdit* line = fras(0);
        line->setFocus();
        line->setText(QStringLiteral("Анна"));
        return line;
    }
};

} // namespace

class TestKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void shortcutsShownInTheMenus_data();
    void shortcutsShownInTheMenus();
    void shortcutsRunTheirCommands_data();
    void shortcutsRunTheirCommands();
    void searchKeysClickTheButtons_data();
    void searchKeysClickTheButtons();
    void altLettersOpenTheMenus_data();
    void altLettersOpenTheMenus();
};

void TestKeys::shortcutsShownInTheMenus_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::newRow("mNew") << "mNew" << "Ctrl+N" << "Новый";
    QTest::newRow("mSave") << "mSave" << "Ctrl+S" << "Сохранить";
    QTest::newRow("mSaveAs") << "mSaveAs" << "Ctrl+Shift+S" << "Сохранить как";
    QTest::newRow("mLoad") << "mLoad" << "Ctrl+O" << "Загрузить";
    QTest::newRow("mExit") << "mExit" << "Ctrl+Q" << "Выход";
    QTest::newRow("mGuide") << "mGuide" << "F1" << "Справка";
}

// The menu shows the key beside the unchanged caption.
void TestKeys::shortcutsShownInTheMenus()
{
    QFETCH(QString, item);
    QFETCH(QString, key);
    QFETCH(QString, caption);
    Window w;
    QAction* a = w.view.menuItem(qPrintable(item));
    QVERIFY(a);
    QCOMPARE(a->shortcut(), QKeySequence(key));
    QCOMPARE(viewtest::shown(a->text()), caption);
}

enum Effect { AsksTheName, SavesInPlace, SaveDialog, OpenDialog, Ends, Guide };

void TestKeys::shortcutsRunTheirCommands_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("effect");
    QTest::newRow("Ctrl+N") << "Ctrl+N" << int(AsksTheName);
    QTest::newRow("Ctrl+S") << "Ctrl+S" << int(SavesInPlace);
    QTest::newRow("Ctrl+Shift+S") << "Ctrl+Shift+S" << int(SaveDialog);
    QTest::newRow("Ctrl+O") << "Ctrl+O" << int(OpenDialog);
    QTest::newRow("Ctrl+Q") << "Ctrl+Q" << int(Ends);
    QTest::newRow("F1") << "F1" << int(Guide);
}

// Pressed while a box has the focus, each key runs its command and types nothing.
void TestKeys::shortcutsRunTheirCommands()
{
    QFETCH(QString, key);
    QFETCH(int, effect);
    Window w;
    QLineEdit* line = w.focusedBox();
    const karv::KarvState& s = w.view.state();
    w.view.document().setKarvPath(w.dir.filePath(QStringLiteral("k.karv")));
    w.ask->answers.enqueue(Prompter::Answer::No);   // the unsaved-changes question, if asked
    QTest::keySequence(line, QKeySequence(key));

    const QStringList texts = w.ask->texts();
    switch (effect) {
    case AsksTheName:
        QVERIFY(texts.contains(QStringLiteral("Как назвать карв?")));
        QCOMPARE(s.BoxCount, 0);
        break;
    case SavesInPlace:
        QCOMPARE(texts, QStringList{QStringLiteral("Сохранено успешно.")});
        QVERIFY(w.ask->fileRequests.isEmpty());
        QVERIFY(QFile::exists(s.KarvPath));
        break;
    case SaveDialog:
    case OpenDialog:
        QCOMPARE(w.ask->fileRequests.size(), 1);
        QCOMPARE(w.ask->fileRequests.at(0).save, effect == SaveDialog);
        break;
    case Ends:
        QVERIFY(!w.view.isVisible());
        break;
    case Guide:
        QVERIFY(texts.isEmpty());
        QVERIFY(w.view.guide() && w.view.guide()->isVisible());
        w.view.guide()->close();
        break;
    }
    if (effect != AsksTheName)
        QCOMPARE(line->text(), QStringLiteral("Анна"));
}

void TestKeys::searchKeysClickTheButtons_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("button");
    QTest::newRow("Ctrl+F") << "Ctrl+F" << "Find";
    QTest::newRow("F3") << "F3" << "Next";
}

// The search keys click their buttons once, leave the focus where it was, and are named in
// the buttons' tooltips; the captions stay.
void TestKeys::searchKeysClickTheButtons()
{
    QFETCH(QString, key);
    QFETCH(QString, button);
    Window w;
    QLineEdit* line = w.focusedBox();
    QPushButton* b = w.button(button);
    const QString caption = b->text();
    QSignalSpy clicked(b, &QPushButton::clicked);
    w.ask->strings.enqueue(QStringLiteral("анна"));   // the search word, if asked
    QTest::keySequence(line, QKeySequence(key));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(b->text(), caption);
    QVERIFY(b->toolTip().contains(QKeySequence(key).toString(QKeySequence::NativeText)));
    if (button == QLatin1String("Next"))
        QCOMPARE(w.view.currentPosition(), 1);
}

void TestKeys::altLettersOpenTheMenus_data()
{
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Alt+К") << QChar(u'К') << "mKarv" << "Карв";
    QTest::newRow("Alt+П") << QChar(u'П') << "mCounting" << "Посчитать";
    QTest::newRow("Alt+М") << QChar(u'М') << "mHelp" << "Помощь";
}

// Alt and a marked letter open the menu instead of typing the letter into the box; the
// menu bar reads its captions as before.
void TestKeys::altLettersOpenTheMenus()
{
    QFETCH(QChar, letter);
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    Window w;
    QLineEdit* line = w.focusedBox();
    QMenu* m = w.view.menu(qPrintable(menu));
    QCOMPARE(m->title().remove(QLatin1Char('&')), caption);
    QTest::sendKeyEvent(QTest::Click, line, Qt::Key(letter.unicode()), QString(letter.toLower()),
                        Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), m);
    m->hide();
    QCOMPARE(line->text(), QStringLiteral("Анна"));
}

QTEST_MAIN(TestKeys)
#include "tst_keys_widget.moc"
