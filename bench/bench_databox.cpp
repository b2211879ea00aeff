// The list box's item operations by the number of items: DelSelected with every second item
// selected, and Listing of every item, at 10,000 items and at a quarter of that; the growth
// from n to 4n tells linear (about 4) from quadratic (about 16).
//   bench_databox
#include "bench/benchsupport.h"
#include "databox/databox.h"

#include <QApplication>
#include <QListWidget>

namespace {

QString listOf(int count)
{
    QString value;
    for (int i = 0; i < count; ++i)
        value += DataBox::ItemSep + QStringLiteral("элемент номер %1").arg(i);
    return value;
}

double delSelected(DataBox& box, int count)
{
    box.setData(listOf(count));
    auto* lis = box.findChild<QListWidget*>(QStringLiteral("Lis"));
    lis->clearSelection();
    for (int i = 0; i < count; i += 2)
        lis->item(i)->setSelected(true);
    return bench::timeMs([&] { box.DelSelected(); });
}

double listing(DataBox& box, int count)
{
    box.setData(listOf(count));
    qsizetype total = 0;
    const double ms = bench::timeMs([&] {
        for (int i = 1; i <= box.ListCount(); ++i)
            total += box.Listing(i).size();
    });
    return total > 0 ? ms : -1;
}

void figure(const char* name, DataBox& box, double (*run)(DataBox&, int))
{
    std::vector<double> small, large;
    for (int i = 0; i < 3; ++i) {
        small.push_back(run(box, 2500));
        large.push_back(run(box, 10000));
    }
    const double n = bench::median(small), n4 = bench::median(large);
    std::printf("%s: %s from 2500 to 10000 items (goal linear, about 4x, under 50 ms)"
                "   [10000: %.2f ms, 2500: %.2f ms]\n",
                name, qPrintable(bench::times(n4 / n)), n4, n);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DataBox box;
    box.ChangeAll(4, QStringLiteral("Список"), QString(), 1);
    box.show();
    figure("DelSelected with every second item selected", box, delSelected);
    figure("Listing of every item", box, listing);
    return 0;
}
