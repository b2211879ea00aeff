// "Таблица записей" on a full karv: 500 entries of 50 boxes, values of about 230 characters.
// Each figure runs from the user's action until the table has been painted again, against
// its goal of one frame (16 ms): opening the table, one keystroke of the filter, ordering by
// a column, and one character typed into the title box while the table follows.
//   bench_table [ROUNDS]

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTemporaryDir>

#include "bench/benchsupport.h"
#include "bench/fullkarv.h"
#include "bench/paintwatch.h"
#include "window/entrytable.h"

namespace {

constexpr double GoalMs = 16;

void report(const char* what, const std::vector<double>& t)
{
    const double median = bench::median(t);
    const double worst = *std::max_element(t.begin(), t.end());
    std::printf("%s: %s of the goal (goal under 16 ms)   [median %.2f ms, worst %.2f ms, %zu runs]\n",
                what, qPrintable(bench::times(median / GoalMs)), median, worst, t.size());
}

// Until `w` has been painted again (or a second has gone).
void untilRepainted(QWidget* w)
{
    bench::PaintWatch watch(w);
    w->update();
    QElapsedTimer t;
    t.start();
    while (!watch.painted && t.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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
    bench::untilPainted(&view);
    view.selectPosition(1);
    QCoreApplication::processEvents();

    // The first opening builds the window; later ones show it again.
    std::vector<double> first{bench::timeMs([&] {
        view.mTable_Click();
        bench::untilPainted(view.entryTable()->table()->viewport());
    })};
    report("opening the table until painted, the first time", first);
    EntryTable* table = view.entryTable();
    QTableView* cells = table->table();
    std::vector<double> again;
    for (int r = 0; r < rounds * 2; ++r) {
        table->close();
        QCoreApplication::processEvents();
        again.push_back(bench::timeMs([&] {
            view.mTable_Click();
            bench::untilPainted(cells->viewport());
        }));
    }
    report("opening the table again until painted", again);
    std::vector<double> paintOnly, followOnly;
    for (int r = 0; r < rounds * 4; ++r) {
        paintOnly.push_back(bench::timeMs([&] { cells->viewport()->repaint(); }));
        followOnly.push_back(bench::timeMs([&] { table->follow(); }));
    }
    std::printf("the table shows %d x %d pixels: %d rows, columns of %d pixels\n",
                cells->viewport()->width(), cells->viewport()->height(),
                cells->viewport()->height() / cells->rowHeight(0) + 1, cells->columnWidth(1));
    std::printf("for reference, the table's repaint alone: median %.2f ms; following alone: "
                "median %.2f ms\n", bench::median(paintOnly), bench::median(followOnly));

    // The filter: every keystroke narrows the entry list and the table, both painted.
    QLineEdit* filter = view.Filter();
    const QString typed = QStringLiteral("ёжик в тумане");
    std::vector<double> filtering;
    for (int r = 0; r < rounds; ++r) {
        for (const QChar c : typed)
            filtering.push_back(bench::timeMs([&] {
                bench::key(filter, Qt::Key_unknown, QString(c));
                view.KarvList()->viewport()->repaint();
                cells->viewport()->repaint();
            }));
        for (qsizetype i = 0; i < typed.size(); ++i)
            filtering.push_back(bench::timeMs([&] {
                bench::key(filter, Qt::Key_Backspace, QString());
                view.KarvList()->viewport()->repaint();
                cells->viewport()->repaint();
            }));
    }
    report("one keystroke of the filter, list and table painted", filtering);

    // Ordering by a column of each kind, up and down, and back to the karv's order.
    std::vector<double> sorting;
    for (int r = 0; r < rounds; ++r)
        for (int column = 0; column < 6; ++column)
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder})
                sorting.push_back(bench::timeMs([&] {
                    cells->sortByColumn(column, order);
                    cells->viewport()->repaint();
                }));
    cells->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    report("ordering the table by a column", sorting);

    // A character typed into the title box: the step, the window shown, the table following.
    view.selectPosition(250);
    QCoreApplication::processEvents();
    QLineEdit* title = view.Box(view.state().TitleBox - 1)->findChild<QLineEdit*>();
    title->setFocus();
    title->end(false);
    std::vector<double> typing, typingSorted, typingClosed;
    auto typeOne = [&](std::vector<double>& into) {
        for (int i = 0; i < rounds * 4; ++i) {
            into.push_back(bench::timeMs([&] {
                bench::key(title, Qt::Key_unknown, QStringLiteral("ж"));
                cells->viewport()->repaint();
            }));
            untilRepainted(cells->viewport());
        }
    };
    typeOne(typing);
    report("following one typed character", typing);
    cells->sortByColumn(0, Qt::AscendingOrder);
    typeOne(typingSorted);
    report("following one typed character, the table ordered by the title", typingSorted);
    cells->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->close();
    QCoreApplication::processEvents();
    for (int i = 0; i < rounds * 4; ++i)
        typingClosed.push_back(bench::timeMs([&] { bench::key(title, Qt::Key_unknown, QStringLiteral("ж")); }));
    std::printf("for reference, one typed character with the table closed: median %.2f ms\n",
                bench::median(typingClosed));
    return 0;
}
