// Keys in every layout: the Ctrl shortcuts by their key's place under a Russian layout alone
// (the keys come as that layout delivers them: Cyrillic key symbols with the native codes of
// the Latin keys), and the Alt letters of the question boxes, Inp and the order dialog in the
// Latin and in the Russian layout.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "databox/databox.h"
#include "layout/orderen.h"
#include "window/inp.h"
#include "window/russian.h"
#include "window/view.h"
#include "support/viewfixture.h"
#include "support/whenmodal.h"

namespace {

// A key of the Russian layout: the Qt key of its Cyrillic letter, its X key code and key symbol.
struct RuKey {
    int key;            // the upper-case letter, as Qt names a Cyrillic key
    quint32 code;       // the X key code of the key (the Latin letter's place)
    quint32 symbol;     // the X key symbol of the lower-case letter
    const char* text;
};

constexpr RuKey Ya{0x42F, 52, 0x6d1, "я"};    // the key of Z
constexpr RuKey De{0x414, 46, 0x6c4, "д"};    // L
constexpr RuKey Yeru{0x42B, 39, 0x6d9, "ы"};  // S
constexpr RuKey A{0x410, 41, 0x6c1, "а"};     // F
constexpr RuKey Ef{0x424, 38, 0x6c6, "ф"};    // A
constexpr RuKey Shcha{0x429, 32, 0x6dd, "щ"}; // O

// Presses and lets go of `k` with `mods` as the window system delivers it: the shortcut
// override first, then, when nobody took it, the key itself.
void press(QWidget* w, const RuKey& k, Qt::KeyboardModifiers mods)
{
    quint32 native = 0;
    if (mods & Qt::ShiftModifier)
        native |= 1;
    if (mods & Qt::ControlModifier)
        native |= 4;
    if (mods & Qt::AltModifier)
        native |= 8;
    const QString text = mods & Qt::ControlModifier ? QString() : QString::fromUtf8(k.text);
    QKeyEvent over(QEvent::ShortcutOverride, k.key, mods, k.code, k.symbol, native, text);
    over.ignore();
    QApplication::sendEvent(w, &over);
    if (!over.isAccepted()) {
        QKeyEvent down(QEvent::KeyPress, k.key, mods, k.code, k.symbol, native, text);
        QApplication::sendEvent(w, &down);
    }
    QKeyEvent up(QEvent::KeyRelease, k.key, mods, k.code, k.symbol, native, text);
    QApplication::sendEvent(w, &up);
}

struct Window : viewtest::Window {
    Window()
    {
        view.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&view);
    }
};

} // namespace

class TestLayoutKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        speakRussian(*QCoreApplication::instance());
    }
    void ctrlShortcutsByTheirPlace();
    void ctrlEditKeysByTheirPlace();
    void questionBoxLetters_data();
    void questionBoxLetters();
    void inpLetters_data();
    void inpLetters();
    void orderLetters_data();
    void orderLetters();
};

// Ctrl+Я takes back a typed title, Ctrl+Д goes to the filter line, Ctrl+Shift+А asks for the
// search in every box, Ctrl+Ы saves: the shortcuts of Z, L, F and S.
void TestLayoutKeys::ctrlShortcutsByTheirPlace()
{
    Window w;
    w.view.AddFrase_Click();
    w.view.AddKarv_Click();
    QLineEdit* title = w.fras(0);
    title->setFocus();
    viewtest::typeText(title, QStringLiteral("Щи"));
    QCOMPARE(w.view.state().Values(w.view.state().EntryOrder(1), 1), QStringLiteral("Щи"));
    press(title, Ya, Qt::ControlModifier);
    QCOMPARE(w.view.state().Values(w.view.state().EntryOrder(1), 1), QString());
    QCOMPARE(title->text(), QString());

    press(QApplication::focusWidget(), De, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), w.view.Filter());

    press(w.view.Filter(), A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.ask->requests.size(), 1);
    QCOMPARE(w.ask->requests.last().label, QStringLiteral("Искать во всех полях:"));

    press(w.list(), Yeru, Qt::ControlModifier);
    QCOMPARE(w.ask->fileRequests.size(), 1);
    QVERIFY(w.ask->fileRequests.last().save);
}

// A key that is no shortcut of the window reaches the control as the Latin key: Ctrl+Ф selects
// the whole line, as Ctrl+A does.
void TestLayoutKeys::ctrlEditKeysByTheirPlace()
{
    Window w;
    w.view.AddFrase_Click();
    QLineEdit* line = w.fras(0);
    line->setFocus();
    line->setText(QStringLiteral("Окрошка"));
    line->setCursorPosition(2);
    press(line, Ef, Qt::ControlModifier);
    QCOMPARE(line->selectedText(), QStringLiteral("Окрошка"));
    QCOMPARE(line->text(), QStringLiteral("Окрошка"));
}

void TestLayoutKeys::questionBoxLetters_data()
{
    QTest::addColumn<bool>("russian");
    QTest::newRow("Alt+Y in a Latin layout") << false;
    QTest::newRow("Alt+Н in the Russian layout") << true;
}

// «Карв был изменён. Сохранить?» answered «Нет» by its Alt letter: the command goes on, nothing
// is saved.
void TestLayoutKeys::questionBoxLetters()
{
    QFETCH(bool, russian);
    View view;
    view.show();
    view.AddFrase_Click();
    QVERIFY(view.state().Changed);
    QString asked;
    whenModal([&](QWidget* modal) {
        asked = qobject_cast<QMessageBox*>(modal) ? qobject_cast<QMessageBox*>(modal)->text() : QString();
        QWidget* focused = modal->focusWidget() ? modal->focusWidget() : modal;
        if (russian)
            QTest::sendKeyEvent(QTest::Click, focused, Qt::Key(0x41D), QStringLiteral("н"), Qt::AltModifier);
        else
            QTest::keyClick(focused, Qt::Key_Y, Qt::AltModifier);
        // Whatever the letter did not do, the question must not stay open.
        QTimer::singleShot(2000, modal, [modal] { modal->close(); });
    });
    QVERIFY(view.askToSave());
    QCOMPARE(asked, QStringLiteral("Карв был изменён. Сохранить?"));
    QVERIFY(view.state().Changed);
}

void TestLayoutKeys::inpLetters_data()
{
    QTest::addColumn<bool>("russian");
    QTest::newRow("Alt+O in a Latin layout") << false;
    QTest::newRow("Alt+Щ in the Russian layout") << true;
}

// The prompt's «OK» by its letter confirms the text typed.
void TestLayoutKeys::inpLetters()
{
    QFETCH(bool, russian);
    View view;
    view.show();
    QtPrompter prompter(&view);
    whenModal([&](QWidget* modal) {
        auto* text = modal->findChild<QLineEdit*>(QStringLiteral("Text"));
        QTest::keyClicks(text, "Karv");
        if (russian)
            press(text, Shcha, Qt::AltModifier);
        else
            QTest::keyClick(text, Qt::Key_O, Qt::AltModifier);
        QTimer::singleShot(2000, modal, [modal] { modal->close(); });
    });
    QCOMPARE(prompter.getString(QString(), QString(), false), std::optional<QString>(QStringLiteral("Karv")));
}

void TestLayoutKeys::orderLetters_data()
{
    QTest::addColumn<bool>("russian");
    QTest::newRow("Alt+D in a Latin layout") << false;
    QTest::newRow("Alt+В in the Russian layout") << true;
}

// "^ Вверх" by its letter moves the selected line up; «OK» by its letter closes the dialog.
void TestLayoutKeys::orderLetters()
{
    QFETCH(bool, russian);
    View view;
    view.show();
    QtPrompter prompter(&view);
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<orderen*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        dialog->oList()->setCurrentRow(2);
        QWidget* focused = modal->focusWidget() ? modal->focusWidget() : modal;
        if (russian) {
            QTest::sendKeyEvent(QTest::Click, focused, Qt::Key(0x412), QStringLiteral("в"), Qt::AltModifier);
            press(focused, Shcha, Qt::AltModifier);
        } else {
            QTest::keyClick(focused, Qt::Key_D, Qt::AltModifier);        // the key of В
            QTest::keyClick(focused, Qt::Key_O, Qt::AltModifier);
        }
        QTimer::singleShot(2000, modal, [modal] { modal->close(); });
    });
    const QList<int> order = prompter.getOrder({QStringLiteral("Имя"), QStringLiteral("Год"),
                                                QStringLiteral("Заметки")});
    QCOMPARE(order, (QList<int>{0, 2, 1}));
}

QTEST_MAIN(TestLayoutKeys)
#include "tst_layoutkeys_widget.moc"
