// The figures of the work kept aside and of the PDF, on a full karv (500 entries x 50 boxes
// of every kind, about 230 characters a value): what a recovery write costs the window's
// thread (the layout snapshot, a copy of the state that shares its texts, the hand-over),
// what the writer's thread then spends (encoding and the safe write of the file and its
// note), against the window's own save; and the PDF of all 500 entries as a table and as
// cards, and of the same entries with six boxes as a table.
//   bench_recovery [RUNS]

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "bench/fullkarv.h"
#include "karv/karvfile.h"
#include "karv/recovery.h"
#include "output/karvprint.h"
#include "databox/picturefile.h"

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    View view;
    view.show();
    benchkarv::fill(view, karv::MaxEntries, 230);
    const QString folder = recovery::folderUnder(dir.filePath(QStringLiteral("state")));
    recovery::Writer writer;
    std::vector<double> window, worker, save;
    for (int i = 0; i < runs; ++i) {
        recovery::Note note;
        note.when = QDateTime::currentDateTimeUtc();
        window.push_back(bench::timeMs([&] {
            view.GetFormat();
            karv::KarvState copy = view.state();
            writer.write(folder, QStringLiteral("bench"), std::move(copy), note);
        }));
        worker.push_back(bench::timeMs([&] { writer.wait(); }));
        save.push_back(bench::timeMs([&] { view.SaveTo(dir.filePath(QStringLiteral("full.karv"))); }));
    }
    const qint64 bytes = QFile(recovery::karvFileOf(folder, QStringLiteral("bench"))).size();
    std::printf("recovery file of the full karv (%.2f MB): the window's thread %.2f ms, the writer's "
                "thread %.1f ms after it; the window's own save of the same karv %.1f ms\n",
                bytes / 1e6, median(window), median(worker), median(save));

    karvprint::Job job;
    job.pictureFolders = picturefile::searchFolders(QDir::currentPath(), QString());
    job.font = view.font();
    for (int p = 1; p <= view.state().EntryCount; ++p)
        job.positions.push_back(p);
    for (const printlayout::Form form : {printlayout::Form::Table, printlayout::Form::Cards}) {
        job.form = form;
        std::vector<double> times;
        qint64 size = 0;
        for (int i = 0; i < std::min(runs, 3); ++i)
            times.push_back(bench::timeMs([&] { size = karvprint::pdfBytes(view.state(), job).size(); }));
        std::printf("PDF of the full karv's 500 entries as %s: %.0f ms, %.2f MB\n",
                    form == printlayout::Form::Table ? "a table" : "cards", median(times), size / 1e6);
    }
    // A catalogue's usual table: the same 500 entries with their first six boxes.
    karv::KarvState six = view.state();
    six.BoxCount = 6;
    job.form = printlayout::Form::Table;
    std::vector<double> times;
    qint64 size = 0;
    for (int i = 0; i < std::min(runs, 3); ++i)
        times.push_back(bench::timeMs([&] { size = karvprint::pdfBytes(six, job).size(); }));
    std::printf("PDF of 500 entries x 6 boxes as a table: %.0f ms, %.2f MB\n", median(times), size / 1e6);
    return 0;
}
