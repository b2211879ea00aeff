// Fixing and unfixing on the real window, the lock password, the layout snapshot, and the
// real prompt and message dialogs behind the seam.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <optional>

#include "databox/databox.h"
#include "databox/twips.h"
#include "window/inp.h"
#include "karv/lockpass.h"
#include "window/view.h"
#include "support/caption.h"
#include "support/viewfixture.h"
#include "support/whenmodal.h"

namespace {

const char* const Guarded[] = {"AddNum", "AddFrase", "AddPic", "AddList", "AddText", "SetPass"};

struct Window : viewtest::Window {
    // True when every control that fixing disables is enabled, false when all are disabled.
    std::optional<bool> editControls()
    {
        int enabled = 0;
        for (const char* name : Guarded)
            enabled += button(name)->isEnabled() ? 1 : 0;
        enabled += view.HeadNam()->isEnabled() ? 1 : 0;
        if (enabled == 7)
            return true;
        if (enabled == 0)
            return false;
        return std::nullopt;
    }
};

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class TestEditMode : public QObject {
    Q_OBJECT
private slots:
    void fixAndUnfixWithoutPassword();
    void unfixWithPassword_data();
    void unfixWithPassword();
    void passwordIsKeptOnlyAsHash();
    void emptyPasswordRemovesLock();
    void newPasswordAskedTwice_data();
    void newPasswordAskedTwice();
    void getFormatFormRowAndEntry();
    void getFormatKinds_data();
    void getFormatKinds();
    void getFormatClamps();
    void inpConfirmsAndCancels();
    void inpSaysWhatItAsksWithinItsSize();
    void inpMasksThePassword();
    void messageBoxTitleAndButtons();
};

void TestEditMode::fixAndUnfixWithoutPassword()
{
    Window w;
    w.click("AddFrase");
    w.view.document().markSaved();
    w.click("Locker");
    const karv::KarvState& s = w.view.state();
    QVERIFY(!s.Editable);
    QVERIFY(!s.FormEdit);
    QCOMPARE(w.editControls(), std::optional<bool>(false));
    QVERIFY(w.box(0)->Locked());
    QVERIFY(!w.box(1)->Locked());
    QVERIFY(w.button("Locker")->isEnabled());
    QCOMPARE(viewtest::shown(w.button("Locker")->text()), QStringLiteral("Фиксировать"));

    w.click("Locker");
    QVERIFY(s.Editable);
    QVERIFY(s.FormEdit);
    QCOMPARE(w.editControls(), std::optional<bool>(true));
    QVERIFY(!w.box(0)->Locked());
    QVERIFY(w.ask->requests.isEmpty());
    QVERIFY(w.ask->messages.isEmpty());
    QVERIFY(!s.Changed);
}

void TestEditMode::unfixWithPassword_data()
{
    QTest::addColumn<QStringList>("tries");
    QTest::addColumn<int>("wrongMessages");
    QTest::addColumn<bool>("unfixed");
    QTest::newRow("right at once") << QStringList{"tiger7"} << 0 << true;
    QTest::newRow("wrong") << QStringList{"tiger8"} << 1 << false;
    QTest::newRow("empty or closed") << QStringList{""} << 1 << false;
    QTest::newRow("case matters") << QStringList{"TIGER7"} << 1 << false;
    QTest::newRow("wrong twice then right") << QStringList{"x", "tiger", "tiger7"} << 2 << true;
}

void TestEditMode::unfixWithPassword()
{
    QFETCH(QStringList, tries);
    QFETCH(int, wrongMessages);
    QFETCH(bool, unfixed);
    Window w;
    w.ask->strings.enqueue(QStringLiteral("tiger7"));
    w.ask->strings.enqueue(QStringLiteral("tiger7"));
    w.click("SetPass");
    QVERIFY(w.ask->requests.last().masked);
    w.click("Locker");
    QCOMPARE(w.ask->requests.size(), 2);
    for (const QString& t : tries) {
        w.ask->strings.enqueue(t);
        w.click("Locker");
    }
    QCOMPARE(w.ask->requests.size(), 2 + tries.size());
    QCOMPARE(w.ask->messages.size(), wrongMessages);
    for (const auto& m : w.ask->messages) {
        QCOMPARE(m.text, QStringLiteral("Неверный пароль!"));
        QCOMPARE(m.buttons, Prompter::Buttons::Ok);
    }
    for (const auto& r : w.ask->requests) {
        QVERIFY(r.masked);
        QCOMPARE(r.caption, QString());
    }
    QCOMPARE(w.view.state().Editable, unfixed);
    QCOMPARE(w.editControls(), std::optional<bool>(unfixed));
}

void TestEditMode::passwordIsKeptOnlyAsHash()
{
    Window w;
    w.view.document().markSaved();
    w.ask->strings.enqueue(QStringLiteral("tiger7"));
    w.ask->strings.enqueue(QStringLiteral("tiger7"));
    w.click("SetPass");
    const QString stored = w.view.state().LockPass;
    QVERIFY(w.view.state().Changed);
    QVERIFY(lockpass::isHashForm(stored));
    QVERIFY(!stored.contains(QStringLiteral("tiger7")));
    QVERIFY(lockpass::verify(QStringLiteral("tiger7"), stored));
}

void TestEditMode::emptyPasswordRemovesLock()
{
    Window w;
    w.ask->strings.enqueue(QStringLiteral("tiger7"));
    w.ask->strings.enqueue(QStringLiteral("tiger7"));
    w.click("SetPass");
    w.ask->strings.enqueue(QString());
    w.click("SetPass");
    QCOMPARE(w.view.state().LockPass, QString());
    w.click("Locker");
    w.click("Locker");
    QVERIFY(w.view.state().Editable);
    QCOMPARE(w.ask->requests.size(), 3);
    QVERIFY(w.ask->messages.isEmpty());
}

void TestEditMode::newPasswordAskedTwice_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<std::optional<QString>>("second");
    QTest::addColumn<bool>("set");
    QTest::addColumn<bool>("mismatchTold");
    QTest::newRow("the same twice") << "tiger7" << std::optional<QString>("tiger7") << true << false;
    QTest::newRow("a slip") << "tiger7" << std::optional<QString>("tigre7") << false << true;
    QTest::newRow("case differs") << "tiger7" << std::optional<QString>("Tiger7") << false << true;
    QTest::newRow("repeat closed") << "tiger7" << std::optional<QString>() << false << false;
    QTest::newRow("repeat left empty") << "tiger7" << std::optional<QString>("") << false << true;
}

// The second question reads «Повторите пароль:», masked; only the same text twice sets the
// lock, and a karv with a lock keeps the old one (and Changed) otherwise.
void TestEditMode::newPasswordAskedTwice()
{
    QFETCH(QString, first);
    QFETCH(std::optional<QString>, second);
    QFETCH(bool, set);
    QFETCH(bool, mismatchTold);
    Window w;
    w.ask->strings.enqueue(QStringLiteral("old"));
    w.ask->strings.enqueue(QStringLiteral("old"));
    w.click("SetPass");
    const QString old = w.view.state().LockPass;
    QVERIFY(lockpass::verify(QStringLiteral("old"), old));
    w.view.document().markSaved();
    w.ask->requests.clear();

    w.ask->strings.enqueue(first);
    w.ask->strings.enqueue(second);
    w.click("SetPass");
    QCOMPARE(w.ask->requests.size(), 2);
    QCOMPARE(w.ask->requests.at(1).label, QStringLiteral("Повторите пароль:"));
    QVERIFY(w.ask->requests.at(1).masked);
    const QString& lock = w.view.state().LockPass;
    QCOMPARE(lockpass::verify(first, lock), set);
    QCOMPARE(lock == old, !set);
    QCOMPARE(w.view.state().Changed, set);
    QCOMPARE(w.ask->texts(), mismatchTold ? QStringList{QStringLiteral("Пароли не совпадают. Пароль не изменён.")}
                                          : QStringList{});
}

void TestEditMode::getFormatFormRowAndEntry()
{
    Window w;
    w.click("AddFrase");
    w.click("AddText");
    w.view.moveBox(1, 3000.4, 1200.6);
    w.box(0)->setData(QStringLiteral("по форме"));
    w.list()->setCurrentRow(0);
    w.click("AddKarv");
    w.box(0)->setData(QStringLiteral("в записи"));

    // An entry shown: the form values stay as they were.
    w.click("Locker");
    const karv::KarvState& s = w.view.state();
    QCOMPARE(s.Format(1).FormValue, QStringLiteral("по форме"));
    QCOMPARE(s.Format(1).Kind, karv::KindPhrase);
    QCOMPARE(s.Format(2).Kind, karv::KindText);
    QCOMPARE(s.Format(1).Header, QStringLiteral("Новое поле"));
    QCOMPARE(s.Format(2).HeadPose, 1);
    QCOMPARE(s.Format(2).Left, 3000);
    QCOMPARE(s.Format(2).Top, 1201);
    QCOMPARE(int(s.FormWidth), qRound(w.view.outerWidth()));
    QCOMPARE(int(s.FormHeight), qRound(w.view.outerHeight()));

    // The form row shown: the boxes' values become the form values.
    w.click("Locker");
    w.list()->setCurrentRow(0);
    w.box(1)->setData(QStringLiteral("текст формы"));
    w.click("Locker");
    QCOMPARE(s.Format(2).FormValue, QStringLiteral("текст формы"));
    QCOMPARE(s.Format(1).FormValue, QStringLiteral("по форме"));
}

void TestEditMode::getFormatKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("recorded");
    QTest::newRow("phrase") << int(karv::KindPhrase) << 0 << int(karv::KindPhrase);
    QTest::newRow("phrase 500 wide is a number") << int(karv::KindPhrase) << 500 << int(karv::KindNumber);
    QTest::newRow("phrase 501 wide") << int(karv::KindPhrase) << 501 << int(karv::KindPhrase);
    QTest::newRow("text 500 wide") << int(karv::KindText) << 500 << int(karv::KindText);
    QTest::newRow("list") << int(karv::KindList) << 0 << int(karv::KindList);
    QTest::newRow("word") << int(karv::KindWord) << 0 << int(karv::KindWord);
}

void TestEditMode::getFormatKinds()
{
    QFETCH(int, kind);
    QFETCH(int, length);
    QFETCH(int, recorded);
    Window w;
    w.click("AddFrase");
    w.box(0)->ChangeAll(kind, QStringLiteral("Поле"), QString(), 1, length);
    w.view.GetFormat();
    QCOMPARE(int(w.view.state().Format(1).Kind), recorded);
}

void TestEditMode::getFormatClamps()
{
    Window w;
    w.click("AddNum");
    w.view.GetFormat();
    QCOMPARE(w.view.state().Format(1).Kind, karv::KindNumber);
    w.view.moveBox(0, 40000, -12);
    w.view.setOuterSize(36000, 8000);
    w.view.GetFormat();
    const karv::KarvState& s = w.view.state();
    QCOMPARE(s.Format(1).Left, karv::MaxTwips);
    QCOMPARE(s.Format(1).Top, 0);
    QCOMPARE(s.FormWidth, karv::MaxTwips);
}

void TestEditMode::inpConfirmsAndCancels()
{
    View view;
    view.show();
    QtPrompter prompter(&view);
    Inp* inp = prompter.inp();
    QCOMPARE(inp->objectName(), QStringLiteral("Inp"));
    QCOMPARE(inp->size(), QSize(twips::toPixels(4680, inp), twips::toPixels(930, inp)));
    QCOMPARE(inp->findChild<QLineEdit*>(QStringLiteral("Text"))->geometry(),
             QRect(twips::toPixels(120, inp), twips::toPixels(120, inp),
                   twips::toPixels(4455, inp), twips::toPixels(285, inp)));
    QCOMPARE(viewtest::shown(inp->findChild<QPushButton*>(QStringLiteral("Ok"))->text()), QStringLiteral("OK"));

    bool textHadFocus = false;
    whenModal([&](QWidget* modal) {
        auto* text = modal->findChild<QLineEdit*>(QStringLiteral("Text"));
        textHadFocus = modal->focusWidget() == text;
        QTest::keyClicks(text, "Karv one");
        QTest::keyClick(text, Qt::Key_Return);
    });
    QCOMPARE(prompter.getString(QString(), QString(), false), QStringLiteral("Karv one"));
    QVERIFY(textHadFocus);
    QCOMPARE(inp->Frase(), QStringLiteral("Karv one"));

    // A second showing starts empty; clicking OK confirms.
    whenModal([](QWidget* modal) {
        auto* text = modal->findChild<QLineEdit*>(QStringLiteral("Text"));
        QVERIFY(text->text().isEmpty());
        QTest::keyClicks(text, "two");
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("Ok")), Qt::LeftButton);
    });
    QCOMPARE(prompter.getString(QString(), QString(), false), QStringLiteral("two"));

    // An empty OK is an answer, told apart from a close.
    whenModal([](QWidget* modal) {
        QTest::keyClick(modal->findChild<QLineEdit*>(QStringLiteral("Text")), Qt::Key_Return);
    });
    QCOMPARE(prompter.getString(QString(), QString(), false), std::optional<QString>(QString()));

    // Escape and the close button are no answer, and never give an earlier text.
    whenModal([](QWidget* modal) {
        QTest::keyClicks(modal->findChild<QLineEdit*>(QStringLiteral("Text")), "typed");
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QCOMPARE(prompter.getString(QString(), QString(), false), std::nullopt);
    QCOMPARE(inp->Frase(), QString());
    whenModal([](QWidget* modal) { modal->close(); });
    QCOMPARE(prompter.getString(QString(), QString(), false), std::nullopt);
    QVERIFY(!inp->isVisible());
}

// A prompt that says what it asks keeps the one size of the dialog: the words stand in the
// empty text box, its tooltip and its accessible name, not on a line that makes it taller.
void TestEditMode::inpSaysWhatItAsksWithinItsSize()
{
    View view;
    view.show();
    QtPrompter prompter(&view);
    const QString asked = QStringLiteral("Новый пароль (пусто — без пароля):");
    QSize size;
    QString placeholder, tip, name;
    whenModal([&](QWidget* modal) {
        auto* text = modal->findChild<QLineEdit*>(QStringLiteral("Text"));
        size = modal->size();
        placeholder = text->placeholderText();
        tip = text->toolTip();
        name = text->accessibleName();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    prompter.getString(QString(), asked, true);
    Inp* inp = prompter.inp();
    QCOMPARE(size, QSize(twips::toPixels(4680, inp), twips::toPixels(930, inp)));
    QCOMPARE(placeholder, asked);
    QCOMPARE(tip, asked);
    QCOMPARE(name, asked);
    QCOMPARE(inp->findChildren<QLabel*>().size(), 0);
}

void TestEditMode::inpMasksThePassword()
{
    View view;
    view.show();
    QtPrompter prompter(&view);
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    whenModal([&](QWidget* modal) {
        auto* text = modal->findChild<QLineEdit*>(QStringLiteral("Text"));
        echo = text->echoMode();
        QTest::keyClicks(text, "tiger7");
        QTest::keyClick(text, Qt::Key_Enter);
    });
    QCOMPARE(prompter.getString(QString(), QString(), true), QStringLiteral("tiger7"));
    QCOMPARE(echo, QLineEdit::Password);
    // Nothing of the password stays in the dialog once it is answered.
    QCOMPARE(prompter.inp()->Frase(), QString());
    QCOMPARE(prompter.inp()->Text()->text(), QString());

    whenModal([&](QWidget* modal) {
        echo = modal->findChild<QLineEdit*>(QStringLiteral("Text"))->echoMode();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    prompter.getString(QString(), QString(), false);
    QCOMPARE(echo, QLineEdit::Normal);
}

void TestEditMode::messageBoxTitleAndButtons()
{
    View view;
    view.show();
    QtPrompter prompter(&view);
    QString title;
    QStringList buttons;
    QString defaultText;
    QMessageBox::Icon icon = QMessageBox::Critical;
    whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            buttons << QString::number(box->standardButton(b));
        defaultText = box->defaultButton() ? QString::number(box->standardButton(box->defaultButton()))
                                           : QString();
        box->button(QMessageBox::No)->click();
    });
    QCOMPARE(prompter.message(QStringLiteral("Карв был изменён. Сохранить?"),
                              Prompter::Buttons::YesNoCancel),
             Prompter::Answer::No);
    QCOMPARE(title, QStringLiteral("Ordolin"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    buttons.sort();
    QStringList expected{QString::number(QMessageBox::Yes), QString::number(QMessageBox::No),
                         QString::number(QMessageBox::Cancel)};
    expected.sort();
    QCOMPARE(buttons, expected);
    QCOMPARE(defaultText, QString::number(QMessageBox::Yes));

    whenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    QCOMPARE(prompter.message(QStringLiteral("Найдено 0 случаев."), Prompter::Buttons::Ok),
             Prompter::Answer::Ok);
}

QTEST_MAIN(TestEditMode)
#include "tst_editmode_widget.moc"
