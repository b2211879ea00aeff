// The filter line of the entry list at the format's limit: 500 entries of 50 boxes, values of
// about 230 characters. Each keystroke is timed from the key to the list repainted, for a
// text typed letter by letter and for the text removed again; then the core's pass over the
// values alone, and the worst case, every row hidden or shown at once. A frame is 16.7 ms.
//   bench_filter [ROUNDS]

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include "bench/benchsupport.h"
#include "bench/fullkarv.h"
#include "bench/paintwatch.h"
#include "output/findall.h"

namespace {

void report(const char* what, std::vector<double> t)
{
    const double worst = *std::max_element(t.begin(), t.end());
    std::printf("%s: median %.2f ms, worst %.2f ms over %zu keystrokes\n", what, bench::median(t),
                worst, t.size());
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    View view;
    benchkarv::fill(view, karv::MaxEntries, 230);
    view.show();
    view.selectPosition(1);
    QCoreApplication::processEvents();
    QLineEdit* filter = view.Filter();
    filter->setFocus();

    // A common letter keeps nearly every entry; each further letter narrows the list.
    const QString typed = QStringLiteral("ёжик в тумане");
    std::vector<double> typing, erasing;
    for (int r = 0; r < rounds; ++r) {
        for (const QChar c : typed)
            typing.push_back(bench::timeMs([&] {
                bench::key(filter, Qt::Key_unknown, QString(c));
                view.KarvList()->viewport()->repaint();
                QCoreApplication::processEvents();
            }));
        for (qsizetype i = 0; i < typed.size(); ++i)
            erasing.push_back(bench::timeMs([&] {
                bench::key(filter, Qt::Key_Backspace, QString());
                view.KarvList()->viewport()->repaint();
                QCoreApplication::processEvents();
            }));
    }
    report("keystroke typing, 500 x 50", typing);
    report("keystroke erasing, 500 x 50", erasing);

    const std::vector<int> kinds = findall::formatKinds(view.state());
    std::vector<double> core;
    for (int r = 0; r < rounds * 10; ++r)
        core.push_back(bench::timeMs([&] {
            const std::vector<bool> shown = findall::filterShown(view.state(), kinds, QStringLiteral("ёж"));
            if (shown.empty())
                std::abort();
        }));
    report("filterShown alone, 500 x 50", core);

    // The whole list hidden but one row and shown again: the worst a keystroke can ask of it.
    std::vector<double> flip;
    for (int r = 0; r < rounds * 4; ++r) {
        const QString text = r % 2 ? QString() : QStringLiteral("нет такого текста");
        flip.push_back(bench::timeMs([&] {
            filter->setText(text);
            view.KarvList()->viewport()->repaint();
            QCoreApplication::processEvents();
        }));
    }
    report("all rows hidden or shown at once", flip);
    // Of a flip, what the filter itself costs (the pass over the values and the rows hidden
    // or shown), and the list's own repaint of a page of 230-character titles, which any
    // scrolling costs as well.
    std::vector<double> filtering, painting;
    for (int r = 0; r < rounds * 4; ++r) {
        const QString text = r % 2 ? QString() : QStringLiteral("нет такого текста");
        filtering.push_back(bench::timeMs([&] { filter->setText(text); }));
        painting.push_back(bench::timeMs([&] {
            view.KarvList()->viewport()->repaint();
            QCoreApplication::processEvents();
        }));
    }
    report("  of which the filter", filtering);
    report("  of which the list's repaint", painting);
    filter->clear();
    QCoreApplication::processEvents();
    std::vector<double> page;
    for (int r = 0; r < rounds * 4; ++r)
        page.push_back(bench::timeMs([&] {
            view.KarvList()->viewport()->repaint();
            QCoreApplication::processEvents();
        }));
    report("the list's repaint with no filter, for reference", page);
    return 0;
}
