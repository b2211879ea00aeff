// What leaves a karv as it was: a question closed without OK (the password, the unfix, the
// name) and browsing a loaded karv, fixed or editable, which changes no value and marks
// nothing changed, while typing one character does.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "databox/databox.h"
#include "window/inp.h"
#include "karv/karvfile.h"
#include "karv/lockpass.h"
#include "window/view.h"
#include "support/caption.h"
#include "support/boxfixture.h"
#include "support/scriptedprompter.h"
#include "support/viewfixture.h"
#include "support/folderwindow.h"
#include "support/whenmodal.h"

namespace {

using boxtest::packed;

// The real prompt dialog; the message boxes are only recorded, so that a wrong-password
// message shows in the test instead of waiting for a click.
class RealPromptRecordedMessages : public QtPrompter {
public:
    using QtPrompter::QtPrompter;
    QStringList messages;
    Answer message(const QString& text, Buttons) override
    {
        messages << text;
        return Answer::Ok;
    }
};

void typeAndConfirm(const QString& text)
{
    whenModal([text](QWidget* modal) {
        auto* line = modal->findChild<QLineEdit*>(QStringLiteral("Text"));
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
    });
}

// A new password: typed, and typed again when asked to repeat it.
void typeTwiceAndConfirm(const QString& text)
{
    whenModal([text](QWidget* modal) {
        auto* line = modal->findChild<QLineEdit*>(QStringLiteral("Text"));
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        typeAndConfirm(text);
    });
}

// Closes the prompt without OK, by Escape or by its close button, after typing into it.
void closeWithout(bool escape)
{
    whenModal([escape](QWidget* modal) {
        QTest::keyClicks(modal->findChild<QLineEdit*>(QStringLiteral("Text")), "typed");
        if (escape)
            QTest::keyClick(modal, Qt::Key_Escape);
        else
            modal->close();
    });
}

// A window started in a folder of its own.
struct Window : foldertest::InFolder, viewtest::Window {
    const karv::KarvState& s() { return view.state(); }
};

// A karv with a box of every kind and three entries; its text values end lines with lone
// LFs and CRs as well as CR LF, and one list value lacks its leading separator.
void fillRichKarv(karv::KarvState& s)
{
    const QChar sep = DataBox::ItemSep;
    s.reset();
    s.KarvName = QStringLiteral("Книги");
    const struct {
        int kind;
        const char* header;
        QString form;
    } boxes[] = {
        {karv::KindWord, "Слово", QStringLiteral("слово")},
        {karv::KindPhrase, "Название", QStringLiteral("  с пробелами  ")},
        {karv::KindText, "Заметки", QStringLiteral("одна\nдве\r\nтри\r")},
        {karv::KindPicture, "Фото", QStringLiteral(".\\Книги\\кот.bmp")},
        {karv::KindList, "Авторы", packed({" Пушкин ", "", "Гоголь"})},
        {karv::KindNumber, "Год", QStringLiteral("1837")},
    };
    for (const auto& b : boxes) {
        const int n = ++s.BoxCount;
        s.Format(n) = {static_cast<std::int16_t>(b.kind), QString::fromUtf8(b.header), 1, b.form,
                       static_cast<std::int16_t>(2300 + 1900 * ((n - 1) % 3)),
                       static_cast<std::int16_t>(1000 + 2600 * ((n - 1) / 3))};
    }
    s.TitleBox = 2;
    s.FormWidth = 8880;
    s.FormHeight = 7725;
    const QStringList titles = {QStringLiteral("Ёлка"), QStringLiteral("Дом\tи сад"), QString()};
    const QStringList notes = {QStringLiteral("первая\nвторая\nтретья"),
                               QStringLiteral("\r\nс CR\rи CR LF\r\n"), QStringLiteral("\n")};
    const QStringList lists = {packed({"a", "b"}), QStringLiteral("без разделителя") + sep + "x",
                               QString()};
    for (int p = 1; p <= 3; ++p) {
        karv::insertEntryAfter(s, p - 1);
        s.Values(p, 1) = QStringLiteral("w%1").arg(p);
        s.Values(p, 2) = titles.at(p - 1);
        s.Values(p, 3) = notes.at(p - 1);
        s.Values(p, 4) = p == 2 ? QString() : QStringLiteral(".\\Книги\\%1.bmp").arg(p);
        s.Values(p, 5) = lists.at(p - 1);
        s.Values(p, 6) = QString::number(1800 + p);
    }
}

// Every value of the karv, the form values first, as one list to compare.
QStringList valuesOf(const karv::KarvState& s)
{
    QStringList all;
    for (int b = 1; b <= s.BoxCount; ++b)
        all << s.Format(b).FormValue;
    for (int p = 1; p <= s.EntryCount; ++p)
        for (int b = 1; b <= s.BoxCount; ++b)
            all << s.Values(s.EntryOrder(p), b);
    return all;
}

// Walks the entry list with the arrow keys from the form row to the last entry and back,
// pressed wherever the focus is (the list, or the title box once an editable entry shows).
void browse(View& view, int entries)
{
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.selectPosition(0);
    view.KarvList()->setFocus();
    auto press = [](Qt::Key key) {
        QWidget* f = QApplication::focusWidget();
        QVERIFY(f);
        QTest::keyClick(f, key);
    };
    for (int p = 1; p <= entries; ++p) {
        press(Qt::Key_Down);
        QCOMPARE(view.currentPosition(), p);
    }
    for (int p = entries - 1; p >= 0; --p) {
        press(Qt::Key_Up);
        QCOMPARE(view.currentPosition(), p);
    }
}

} // namespace

class TestUnchanged : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void closedPasswordQuestions_data();
    void closedPasswordQuestions();
    void closedNameQuestion_data();
    void closedNameQuestion();
    void browsingALoadedKarv();
    void typingOneCharacterIsAChange_data();
    void typingOneCharacterIsAChange();
};

void TestUnchanged::closedPasswordQuestions_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("close button") << false;
}

// Through the real prompt: a closed password question keeps the lock and Changed, a closed
// unfix question is no wrong password, and the old password then unfixes.
void TestUnchanged::closedPasswordQuestions()
{
    QFETCH(bool, escape);
    View view;
    auto owned = std::make_unique<RealPromptRecordedMessages>(&view);
    RealPromptRecordedMessages* ask = owned.get();
    view.setPrompter(std::move(owned));
    view.show();
    const karv::KarvState& s = view.state();
    view.AddFrase_Click();

    typeTwiceAndConfirm(QStringLiteral("tiger7"));
    view.SetPass_Click();
    const QString lock = s.LockPass;
    QVERIFY(lockpass::verify(QStringLiteral("tiger7"), lock));

    for (bool changed : {false, true}) {
        if (changed)
            view.document().markUnsaved();
        else
            view.document().markSaved();
        closeWithout(escape);
        view.SetPass_Click();
        QCOMPARE(s.LockPass, lock);
        QCOMPARE(s.Changed, changed);
    }

    view.Locker_Click();
    QVERIFY(!s.Editable);
    closeWithout(escape);
    view.Locker_Click();
    QVERIFY(ask->messages.isEmpty());
    QVERIFY(!s.Editable);
    QVERIFY(view.Box(0)->Locked());
    QVERIFY(!view.button("AddFrase")->isEnabled());

    typeAndConfirm(QStringLiteral("tiger7"));
    view.Locker_Click();
    QVERIFY(ask->messages.isEmpty());
    QVERIFY(s.Editable);
    QVERIFY(view.button("AddFrase")->isEnabled());
    QVERIFY(s.Changed);
}

void TestUnchanged::closedNameQuestion_data()
{
    QTest::addColumn<bool>("viaNew");
    QTest::newRow("Назвать") << false;
    QTest::newRow("Новый") << true;
}

// A closed name question keeps the name, the caption and every picture value; after "Новый"
// the karv keeps the name it was reset to.
void TestUnchanged::closedNameQuestion()
{
    QFETCH(bool, viaNew);
    Window w;
    {
        auto rich = std::make_unique<karv::KarvState>();
        fillRichKarv(*rich);
        w.view.open(*rich);
    }
    const QStringList before = valuesOf(w.s());
    const QString caption = viewtest::captionOf(w.view);
    QCOMPARE(caption, QStringLiteral("Карв \"Книги\""));

    if (viaNew)
        w.view.mNew_Click();
    else
        w.view.mNaming_Click();
    QCOMPARE(w.ask->requests.size(), 1);
    QCOMPARE(w.s().KarvName, QStringLiteral("Книги"));
    QCOMPARE(viewtest::captionOf(w.view), caption);
    QVERIFY(!w.s().Changed);
    if (viaNew) {
        QCOMPARE(w.ask->texts(), QStringList{QStringLiteral("Как назвать карв?")});
        QCOMPARE(w.s().BoxCount, 0);
    } else {
        QVERIFY(w.ask->messages.isEmpty());
        QCOMPARE(valuesOf(w.s()), before);
    }
}

// A karv read from its file and browsed with the arrow keys, fixed, then unfixed and browsed
// again, then fixed on the form row: every value as read and Changed false throughout; the
// boxes hold the values as given, so closing asks nothing.
void TestUnchanged::browsingALoadedKarv()
{
    Window w;
    karv::KarvState written;
    fillRichKarv(written);
    const QString file = w.dir.filePath(QStringLiteral("книги.karv"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(*karvfile::writeKarv(written, Coder()));
    }
    w.ask->files.enqueue(file);
    w.view.mLoad_Click();
    QCOMPARE(w.s().EntryCount, 3);
    QVERIFY(!w.s().Editable);
    // However the file's line ends are read, lone LFs and CRs reach the boxes too.
    doortest::store(w.view, 1, 3, QStringLiteral("первая\nвторая\nтретья"));
    doortest::store(w.view, 2, 3, QStringLiteral("\r\nс CR\rи CR LF\r\n"));
    w.view.document().markSaved();
    const QStringList asRead = valuesOf(w.s());
    const QStringList items = w.items();

    browse(w.view, 3);
    QCOMPARE(valuesOf(w.s()), asRead);
    QVERIFY(!w.s().Changed);

    w.view.Locker_Click();
    QVERIFY(w.s().Editable);
    browse(w.view, 3);
    QCOMPARE(valuesOf(w.s()), asRead);
    QCOMPARE(w.items(), items);
    QVERIFY(!w.s().Changed);

    // Each box holds the value it was given, lone line ends included.
    w.view.selectPosition(2);
    for (int b = 1; b <= w.s().BoxCount; ++b)
        if (w.view.Box(b - 1)->BoxType() != karv::KindList)
            QCOMPARE(w.view.Box(b - 1)->Data(), w.s().Values(w.s().EntryOrder(2), b));

    // Fixing on the form row takes the form values from the boxes: still the values as read.
    w.view.selectPosition(0);
    w.view.Locker_Click();
    QCOMPARE(valuesOf(w.s()), asRead);
    QVERIFY(!w.s().Changed);
    QVERIFY(w.view.close());
    QVERIFY(w.ask->messages.isEmpty());
}

void TestUnchanged::typingOneCharacterIsAChange_data()
{
    QTest::addColumn<int>("box");
    QTest::newRow("phrase, the title") << 2;
    QTest::newRow("text with lone LFs") << 3;
    QTest::newRow("list edit line") << 5;
}

// After a browse that changed nothing, one typed character is a change of that one value.
void TestUnchanged::typingOneCharacterIsAChange()
{
    QFETCH(int, box);
    Window w;
    {
        auto rich = std::make_unique<karv::KarvState>();
        fillRichKarv(*rich);
        w.view.open(*rich);
    }
    w.view.selectPosition(1);
    const QStringList before = valuesOf(w.s());

    w.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    DataBox* target = w.view.Box(box - 1);
    QWidget* field = target->BoxType() == karv::KindText
                         ? static_cast<QWidget*>(target->findChild<QPlainTextEdit*>())
                         : static_cast<QWidget*>(target->findChild<QLineEdit*>());
    field->setFocus();
    QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
    viewtest::typeText(field, QStringLiteral("ж"));
    QVERIFY(w.s().Changed);
    const QStringList after = valuesOf(w.s());
    int differ = 0;
    for (int i = 0; i < before.size(); ++i)
        differ += before.at(i) != after.at(i) ? 1 : 0;
    QCOMPARE(differ, 1);
    QVERIFY(w.s().Values(w.s().EntryOrder(1), box).contains(QStringLiteral("ж")));
}

QTEST_MAIN(TestUnchanged)
#include "tst_unchanged_widget.moc"
