// A save whose device fails, on the real window: after any number of bytes, or when the
// last bytes go out at the commit because the disk is full. The previous file stays byte for
// byte, nothing is left beside it, the karv stays changed and the user is told.

#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

#include "karv/fileguard.h"
#include "karv/karvfile.h"
#include "window/view.h"
#include "support/filelines.h"
#include "support/karvbuilder.h"
#include "support/scriptedprompter.h"
#include "support/failingdevice.h"
#include "support/filesizelimit.h"

namespace {

using filetest::contentOf;

using filetest::failingAfter;

// A window in a folder of its own with a saved karv of `entries` entries, changed since.
struct Window {
    QTemporaryDir dir;
    View view;
    ScriptedPrompter* ask = nullptr;
    QString file = dir.filePath(QStringLiteral("k.karv"));
    QByteArray saved;

    explicit Window(int entries)
    {
        auto prompter = std::make_unique<ScriptedPrompter>();
        ask = prompter.get();
        view.setPrompter(std::move(prompter));
        view.show();
        karvtest::KarvBuilder k;
        k.box(karv::KindPhrase, QStringLiteral("Имя"), 200, 1200)
            .box(karv::KindText, QStringLiteral("Заметки"), 3000, 1200)
            .title(1);
        for (int p = 1; p <= entries; ++p)
            k.entry({QStringLiteral("запись %1").arg(p),
                     QString(40, QChar(u'а' + p % 32)) + QStringLiteral("\r\nещё")});
        view.open(k);
        ask->files.enqueue(file);
        view.mSaveAs_Click();
        saved = contentOf(file);
        // A change that makes the next file longer than the saved one.
        view.runCommand(QStringLiteral("ввод"), [&](karv::KarvState& s) {
            for (int p = 1; p <= entries; ++p)
                s.Values(p, 1) += QStringLiteral(" (изменена)");
            return true;
        });
    }

    // The files of the folder but the window's lock, which is its own business.
    QStringList files() const
    {
        QStringList all = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        all.removeAll(QFileInfo(fileguard::lockName(file)).fileName());
        return all;
    }

    // One save through mSave; true when it was reported written.
    bool save()
    {
        view.document().markUnsaved();
        ask->messages.clear();
        view.mSave_Click();
        return !view.state().Changed;
    }

    // A failed save: the old file as it was, alone in its folder, the karv still changed and
    // the one message shown, with the reason when the system gave one.
    void checkFailed(const QString& at, const QString& why = QString())
    {
        const char* where = qPrintable(at);
        QVERIFY2(contentOf(file) == saved, where);
        QVERIFY2(files() == QStringList{QStringLiteral("k.karv")}, where);
        QVERIFY2(view.state().Changed, where);
        QVERIFY2(ask->texts()
                     == QStringList{QStringLiteral("Не удалось записать файл «%1»%2. Карв не сохранён.")
                                        .arg(QDir::toNativeSeparators(file), why)},
                 where);
    }
};

// The size of the file the next save writes; the box table is current since the first save.
qint64 nextSize(Window& w)
{
    const std::optional<QByteArray> bytes = karvfile::writeKarv(w.view.state(), Coder());
    return bytes ? bytes->size() : -1;
}

} // namespace

class TestFailingDevice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void deviceFailsAfterAnyByte_data();
    void deviceFailsAfterAnyByte();
    void diskFullAtTheCommit_data();
    void diskFullAtTheCommit();
};

void TestFailingDevice::deviceFailsAfterAnyByte_data()
{
    QTest::addColumn<int>("entries");
    QTest::newRow("small, buffered whole") << 3;
    QTest::newRow("larger than the write buffer") << 400;
}

// Every byte count from none to one short of the whole file, then the whole file, which saves.
void TestFailingDevice::deviceFailsAfterAnyByte()
{
    QFETCH(int, entries);
    Window w(entries);
    QVERIFY(!w.saved.isEmpty());
    const qint64 size = nextSize(w);
    QVERIFY(size > w.saved.size());
    // Every byte of a small file; in a large one a step that still meets every region.
    const qint64 step = size < 4096 ? 1 : 97;
    QList<qint64> budgets;
    for (qint64 n = 0; n < size; n += step)
        budgets << n;
    budgets << 16383 << 16384 << size - 1;
    for (qint64 budget : budgets) {
        if (budget >= size)
            continue;
        w.view.setSaveDevice(failingAfter(budget));
        QVERIFY(!w.save());
        w.checkFailed(QStringLiteral("failing after %1 of %2 bytes").arg(budget).arg(size));
        if (QTest::currentTestFailed())
            return;
    }
    w.view.setSaveDevice(failingAfter(size));
    QVERIFY(w.save());
    QCOMPARE(QFileInfo(w.file).size(), size);
    // The file it replaced is the backup now.
    QCOMPARE(contentOf(w.file + QLatin1Char('~')), w.saved);
}

void TestFailingDevice::diskFullAtTheCommit_data()
{
    QTest::addColumn<int>("entries");
    QTest::newRow("small: the bytes reach the disk at the commit") << 3;
    QTest::newRow("large: the disk fills while writing") << 400;
}

// A file size limit stands for a full disk; it binds root too. The small file is held in the
// write buffer until the commit, so that is where its failure shows.
void TestFailingDevice::diskFullAtTheCommit()
{
    QFETCH(int, entries);
    Window w(entries);
    const qint64 size = nextSize(w);
    bool limitSet = true;
    const auto limited = [&](qint64 limit) {
        const filetest::FileSizeLimit lowered(static_cast<rlim_t>(limit));
        limitSet = limitSet && lowered.set();
        return w.save();
    };
    for (qint64 limit : {qint64(0), qint64(1), size / 2, size - 1}) {
        const bool ok = limited(limit);
        QVERIFY2(!ok, qPrintable(QString::number(limit)));
        w.checkFailed(QStringLiteral("disk full at %1 of %2 bytes").arg(limit).arg(size),
                      QStringLiteral(": файл больше, чем разрешено записывать"));
        if (QTest::currentTestFailed())
            break;
    }
    if (!QTest::currentTestFailed()) {
        QVERIFY(limited(size));
        QCOMPARE(contentOf(w.file + QLatin1Char('~')), w.saved);
    }
    QVERIFY(limitSet);
}

QTEST_MAIN(TestFailingDevice)
#include "tst_failingdevice_widget.moc"
