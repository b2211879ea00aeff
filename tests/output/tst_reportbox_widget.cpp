// The report's question on the real dialogs: a short report in a message box titled
// "Сохранить?" with Yes and No, a report taller than the screen in a scrolling view whose
// buttons stay on the screen.

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "window/prompter.h"
#include "window/view.h"
#include "support/whenmodal.h"

namespace {

using Answer = Prompter::Answer;

// Opens the prompter's modal dialogs for real and answers them with clicks and keys. titledMessage
// does not return until its dialog is closed, so a test first hands whenModal a callback that
// inspects the dialog, copies what it needs into local variables and closes it; the comparisons
// follow afterwards. reportOf supplies the text: numbered lines joined by CR LF with none at the
// end, 3 of them for the message box and 500 for the scrolling view.
QString reportOf(int lines)
{
    QStringList all;
    for (int i = 1; i <= lines; ++i)
        all << QStringLiteral("Название %1: 1 (.2%).").arg(i);
    return all.join(QStringLiteral("\r\n"));
}

} // namespace

class TestReportBox : public QObject {
    Q_OBJECT

private slots:
    void shortReportInAMessageBox();
    void tallReportScrolls_data();
    void tallReportScrolls();
    void tallReportIsAsWideAsItsWidestLine_data();
    void tallReportIsAsWideAsItsWidestLine();
};

void TestReportBox::shortReportInAMessageBox()
{
    View view;
    view.show();
    QtPrompter prompter(&view);
    QString title, text;
    QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
    // Must be set up before titledMessage is called, since that call blocks until this callback
    // has clicked a button.
    whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        // The default button is the one Enter would press, and it has to be Yes.
        byDefault = box->standardButton(box->defaultButton());
        QCOMPARE(box->buttons().size(), 2);
        box->button(QMessageBox::Yes)->click();
    });
    const QString report = reportOf(3);
    QCOMPARE(prompter.titledMessage(QStringLiteral("Сохранить?"), report,
                                    Prompter::Buttons::YesNo),
             Answer::Yes);
    QCOMPARE(title, QStringLiteral("Сохранить?"));
    QCOMPARE(text, report);
    QCOMPARE(byDefault, QMessageBox::Yes);
}

void TestReportBox::tallReportScrolls_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Enter takes the first button") << int(Qt::Key_Return) << Answer::Yes;
    QTest::newRow("Escape is No") << int(Qt::Key_Escape) << Answer::No;
}

// The callback presses a key on the widget that has the focus, as a user would, so the test also
// depends on where the focus is when the dialog opens.
void TestReportBox::tallReportScrolls()
{
    QFETCH(int, key);
    QFETCH(Answer, answer);
    View view;
    view.show();
    QtPrompter prompter(&view);
    bool fits = true;
    QString title, shown;
    QStringList buttons;
    whenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        const QRect screen = modal->screen()->availableGeometry();
        for (QPushButton* b : modal->findChild<QDialogButtonBox*>()->findChildren<QPushButton*>()) {
            buttons << b->text();
            // The button's corner is turned into screen coordinates before the comparison with the
            // usable screen area. One button outside makes the result false for good.
            fits = fits && screen.contains(QRect(b->mapToGlobal(QPoint()), b->size()));
        }
        // Without a scrolling text view the string stays empty and the comparison below fails.
        if (auto* text = modal->findChild<QPlainTextEdit*>())
            shown = text->toPlainText();
        QTest::keyClick(modal->focusWidget(), static_cast<Qt::Key>(key));
    });
    const QString report = reportOf(500);
    QCOMPARE(prompter.titledMessage(QStringLiteral("Сохранить?"), report,
                                    Prompter::Buttons::YesNo),
             answer);
    QCOMPARE(title, QStringLiteral("Сохранить?"));
    // QPlainTextEdit gives its text back with a bare LF between lines, so the expected text is
    // converted likewise.
    QCOMPARE(shown, QString(report).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QCOMPARE(buttons.size(), 2);
    QVERIFY(fits);
}

// Only some lines of a long report are measured whole; the widest still decides the width,
// wherever it stands and whether its characters are many and narrow or few and wide.
void TestReportBox::tallReportIsAsWideAsItsWidestLine_data()
{
    // The index counts the 500 lines from 0. In the last row the replacement holds a line break,
    // so one element becomes two lines, of which the second is the wider.
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("widest");
    QTest::newRow("wide letters, late") << 431 << QString(34, QChar(0x0428));
    QTest::newRow("narrow letters, early") << 3 << QString(110, QLatin1Char('i'));
    QTest::newRow("a line of a text title") << 250 << QStringLiteral("Первая строка\r\nВторая, и она длиннее первой в два раза и ещё: 1 (.2%).");
}

void TestReportBox::tallReportIsAsWideAsItsWidestLine()
{
    QFETCH(int, at);
    QFETCH(QString, widest);
    View view;
    view.show();
    QtPrompter prompter(&view);
    QStringList lines = reportOf(500).split(QStringLiteral("\r\n"));
    // Shows the report, measures it, closes it with Escape and returns the dialog's width. room is
    // the width the text view offers and needed that of the widest line in its font; a further
    // call overwrites both.
    const auto dialogWidth = [&](const QString& report, int& room, int& needed) {
        int width = 0;
        whenModal([&](QWidget* modal) {
            auto* text = modal->findChild<QPlainTextEdit*>();
            QVERIFY(text);
            const QFontMetrics metrics(text->font());
            needed = 0;
            for (const QString& line : QString(report).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n'))
                needed = std::max(needed, metrics.horizontalAdvance(line));
            room = text->viewport()->width();
            width = modal->width();
            QTest::keyClick(modal->focusWidget(), Qt::Key_Escape);
        });
        prompter.titledMessage(QStringLiteral("Сохранить?"), report, Prompter::Buttons::YesNo);
        return width;
    };
    int room = 0, needed = 0;
    const int plain = dialogWidth(lines.join(QStringLiteral("\r\n")), room, needed);
    lines[at] = widest;
    // The same report with one line replaced, so any growth in width comes from that line. room
    // and needed now describe this second dialog.
    const int wide = dialogWidth(lines.join(QStringLiteral("\r\n")), room, needed);
    QVERIFY2(room >= needed, qPrintable(QStringLiteral("%1 < %2").arg(room).arg(needed)));
    QVERIFY(wide > plain);
    // Sets an upper bound as well: a dialog that simply took the whole screen would pass the two
    // checks above, but not this one if more than 100 pixels were spare.
    QVERIFY(room < needed + 100);
}

QTEST_MAIN(TestReportBox)
#include "tst_reportbox_widget.moc"
