// The helper that drives a modal dialog in the tests: it acts on the dialog once it is up,
// and a dialog that never opens fails the test instead of keeping the event loop polling.

#include <QMessageBox>
#include <QtTest>

#include "support/whenmodal.h"

class TestWhenModal : public QObject {
    Q_OBJECT
private slots:
    void actsOnTheDialog();
    void missingDialogFails();
};

void TestWhenModal::actsOnTheDialog()
{
    QString seen;
    whenModal([&](QWidget* modal) {
        seen = modal->windowTitle();
        static_cast<QMessageBox*>(modal)->accept();
    });
    QMessageBox box(QMessageBox::Information, QStringLiteral("Вопрос"), QStringLiteral("?"),
                    QMessageBox::Ok);
    box.exec();
    QCOMPARE(seen, QStringLiteral("Вопрос"));
}

void TestWhenModal::missingDialogFails()
{
    bool ran = false;
    QEXPECT_FAIL("", "no dialog opens: the helper fails the test", Continue);
    whenModal([&](QWidget*) { ran = true; }, 50);
    QTest::qWait(300);
    // It waits no longer: a dialog opened now is left alone.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Поздно"), QStringLiteral("?"),
                    QMessageBox::Ok);
    QTimer::singleShot(200, &box, [&box] { box.reject(); });
    box.exec();
    QVERIFY(!ran);
}

QTEST_MAIN(TestWhenModal)
#include "tst_whenmodal_widget.moc"
