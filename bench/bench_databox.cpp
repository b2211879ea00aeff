// How long a list box takes to take a value and lay itself out, by the number of items.
//   bench_databox
#include "databox/databox.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DataBox box;
    box.ChangeAll(4, "Список", "", 1);
    for (int count : {100, 1000, 5000, 20000}) {
        QString value;
        for (int i = 0; i < count; ++i)
            value += DataBox::ItemSep + QString("item number %1").arg(i);
        QElapsedTimer timer;
        timer.start();
        box.setData(value);
        const qint64 fill = timer.elapsed();
        timer.restart();
        box.AddItem("one more");
        std::printf("%6d items: value set and laid out %5lld ms, one item added %4lld ms\n", count,
                    static_cast<long long>(fill), static_cast<long long>(timer.elapsed()));
    }
    return 0;
}
