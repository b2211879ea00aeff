// Times the output and counting commands on the real window, offscreen, for a karv of the
// largest size (500 entries, 50 boxes, values of 200 characters), against writing the same
// bytes with a bare QSaveFile. Prints "name: ratio" and the times.
#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/benchsupport.h"
#include "databox/databox.h"
#include "window/view.h"
#include "output/textoutput.h"
#include "tests/support/karvbuilder.h"
#include "tests/support/scriptedprompter.h"

namespace {

constexpr int ValueLength = 200;

// Answers every question the way that lets a command run to its end.
class Yes : public ScriptedPrompter {
public:
    QString path;
    QString words = QStringLiteral("ab+вг+ё");

    Answer message(const QString& text, Buttons buttons) override
    {
        last = text;
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
    }
    Answer titledMessage(const QString&, const QString& text, Buttons buttons) override
    {
        return message(text, buttons);
    }
    std::optional<QString> getString(const QString&, const QString&, bool) override
    {
        return words;
    }
    std::optional<QString> saveFileName(const QString&, const QString&) override { return path; }
    std::optional<QList<int>> getFields(const QStringList& headers) override
    {
        QList<int> all;
        for (int i = 0; i < headers.size(); ++i)
            all << i;
        return all;
    }
    QString last;
};

// Word, phrase, text, list and number boxes; list values are ten items, text values lines.
void fillMaximumKarv(View& view)
{
    QRandomGenerator random(13);
    const auto text = [&](int n) { return bench::randomText(random, n); };
    const int kinds[] = {karv::KindWord, karv::KindPhrase, karv::KindText, karv::KindList,
                         karv::KindNumber};
    view.Reset();
    karvtest::KarvBuilder k;
    for (int b = 1; b <= karv::MaxBoxes; ++b) {
        const int kind = kinds[b % 5];
        k.box(kind, text(8), 2200 + 600 * ((b - 1) % 10), 900 + 1200 * ((b - 1) / 10));
    }
    k.title(2);
    const karv::KarvState& s = k.state();
    for (int r = 1; r <= karv::MaxEntries; ++r) {
        QStringList values;
        for (int b = 1; b <= karv::MaxBoxes; ++b) {
            QString v;
            if (s.Format(b).Kind == karv::KindList) {
                for (int i = 0; i < 10; ++i)
                    v += QChar(11) + text(ValueLength / 10 - 1);
            } else if (s.Format(b).Kind == karv::KindText) {
                for (int i = 0; i < 4; ++i)
                    v += (i ? QStringLiteral("\r\n") : QString()) + text(ValueLength / 4 - 2);
            } else {
                v = text(ValueLength);
            }
            values << v;
        }
        k.entry(values);
    }
    view.open(k);
}

// Writing `bytes` with a bare QSaveFile, the floor of any output.
double saveFileMs(const QString& path, const QByteArray& bytes)
{
    return bench::bestMs(9, [&] {
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            std::exit(1);
    });
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;

    View view;
    auto prompter = std::make_unique<Yes>();
    Yes* ask = prompter.get();
    view.setPrompter(std::move(prompter));
    view.show();
    fillMaximumKarv(view);
    view.selectPosition(250);

    const struct {
        const char* name;
        void (View::*command)();
        const char* file;   // the file the command writes, or the one it is measured against
    } commands[] = {
        {"mShortList", &View::mShortList_Click, "short.txt"},
        {"mLongList", &View::mLongList_Click, "long.txt"},
        {"mThisEntry", &View::mThisEntry_Click, "entry.txt"},
        {"mStats", &View::mStats_Click, "report.txt"},
        {"mCount", &View::mCount_Click, "report.txt"},
        {"mEmpty", &View::mEmpty_Click, "report.txt"},
        {"mFull", &View::mFull_Click, "report.txt"},
    };
    std::printf("500 entries x 50 boxes, values of %d characters; each command against a bare "
                "QSaveFile writing the same bytes (counting: the report's bytes)\n",
                ValueLength);
    double slowest = 0;
    for (const auto& c : commands) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        ask->path = path;
        const double ms = bench::bestMs(9, [&] { (view.*c.command)(); });
        const QByteArray bytes = contentOf(path);
        const double floor = saveFileMs(dir.filePath(QStringLiteral("floor.txt")), bytes);
        slowest = std::max(slowest, ms);
        std::printf("%s: %.2f   (%.1f ms against %.1f ms for %.2f MB)\n", c.name, ms / floor, ms,
                    floor, bytes.size() / 1e6);
    }
    // Where the detailed list's time goes: building its text, then the code page.
    QList<output::OutputBox> boxes;
    QList<int> all;
    for (int b = 1; b <= view.state().BoxCount; ++b) {
        boxes.append({view.Box(b - 1)->Header(), view.Box(b - 1)->BoxType()});
        all << b;
    }
    output::OutputText text;
    const double build = bench::bestMs(9, [&] { text = output::longList(view.state(), boxes, all); });
    const double encode = bench::bestMs(9, [&] { (void)output::fileBytes(text.text); });
    std::printf("mLongList in memory: text %.1f ms, Windows-1251 %.1f ms\n", build, encode);
    std::printf("last message: %s\n", qPrintable(ask->last.left(60)));
    return slowest < 1000 ? 0 : 1;
}
