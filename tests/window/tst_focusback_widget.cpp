// The focus comes back where it was: after a file dialog to the control that had it, though
// another window took the activation; and to a box with its caret where it was, after a file
// dialog and after a popup menu closed with Escape.

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QtTest>

#include "databox/databox.h"
#include "window/view.h"
#include "support/viewfixture.h"

namespace {

// A file dialog as some window managers leave it: another window active while it runs, none
// afterwards.
class AwayPrompter : public ScriptedPrompter {
public:
    std::optional<QString> openFileName(const QString& startDir, const QString& name) override
    {
        away();
        return ScriptedPrompter::openFileName(startDir, name);
    }
    std::optional<QString> saveFileName(const QString& startDir, const QString& name) override
    {
        away();
        return ScriptedPrompter::saveFileName(startDir, name);
    }

private:
    void away()
    {
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&other);
        other.hide();
    }
};

struct Window {
    View view;
    AwayPrompter* ask = nullptr;

    Window()
    {
        auto prompter = std::make_unique<AwayPrompter>();
        ask = prompter.get();
        view.setPrompter(std::move(prompter));
        view.show();
        view.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&view);
        view.AddFrase_Click();
    }
    QLineEdit* line() { return view.Box(0)->findChild<QLineEdit*>(); }
};

} // namespace

class TestFocusBack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void afterAFileDialog_data();
    void afterAFileDialog();
    void afterEscapeFromAPopup();
    void afterAnEntryRemovedByKey();
};

void TestFocusBack::afterAFileDialog_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("inBox");
    QTest::newRow("Загрузить, from the entry list") << "load" << false;
    QTest::newRow("Загрузить, from a box") << "load" << true;
    QTest::newRow("Сохранить как, from a box") << "saveAs" << true;
    QTest::newRow("Импорт из CSV, from a box") << "import" << true;
}

void TestFocusBack::afterAFileDialog()
{
    QFETCH(QString, command);
    QFETCH(bool, inBox);
    Window w;
    w.line()->setText(QStringLiteral("Окрошка"));
    w.view.state().Changed = false;
    QWidget* had = inBox ? static_cast<QWidget*>(w.line()) : static_cast<QWidget*>(w.view.KarvList());
    had->setFocus();
    if (inBox)
        w.line()->setCursorPosition(3);
    if (command == QLatin1String("load"))
        w.view.mLoad_Click();
    else if (command == QLatin1String("saveAs"))
        w.view.mSaveAs_Click();
    else
        w.view.mImport_Click();
    QCOMPARE(w.ask->fileRequests.size(), 1);
    QTRY_VERIFY(w.view.isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), had);
    if (inBox) {
        QCOMPARE(w.line()->cursorPosition(), 3);
        QVERIFY(!w.line()->hasSelectedText());
    }
}

// Escape closes a popup menu; the box gets the focus back with its caret where it was.
void TestFocusBack::afterEscapeFromAPopup()
{
    Window w;
    w.line()->setText(QStringLiteral("Окрошка"));
    w.line()->setFocus(Qt::TabFocusReason);
    w.line()->setCursorPosition(4);
    QMenu menu(&w.view);
    menu.addAction(QStringLiteral("Пункт"));
    menu.popup(w.line()->mapToGlobal(QPoint(0, w.line()->height())));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QTest::keyClick(&menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu.isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.line()));
    QCOMPARE(w.line()->cursorPosition(), 4);
    QVERIFY(!w.line()->hasSelectedText());
}

// Alt+Delete from a box: a list box that refills for the next entry takes the focus for a
// moment; the box that had it gets it back without its whole text selected.
void TestFocusBack::afterAnEntryRemovedByKey()
{
    Window w;
    w.view.AddList_Click();
    for (const char* title : {"Щи", "Борщ"}) {
        w.view.AddKarv_Click();
        w.line()->setFocus();
        viewtest::typeText(w.line(), QString::fromUtf8(title));
        // Lists that differ: showing the other entry refills the list box.
        w.view.Box(1)->AddItem(QString::fromUtf8(title));
    }
    w.view.selectPosition(1);
    w.line()->setFocus(Qt::TabFocusReason);
    w.line()->setCursorPosition(1);
    QTest::keyClick(w.line(), Qt::Key_Delete, Qt::AltModifier);
    QCOMPARE(w.view.state().EntryCount, std::int16_t(1));
    QCOMPARE(w.line()->text(), QStringLiteral("Борщ"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.line()));
    QVERIFY(!w.line()->hasSelectedText());
}

QTEST_MAIN(TestFocusBack)
#include "tst_focusback_widget.moc"
