// Times View::SaveTo and View::LoadFrom of a karv of the largest size (500 entries, 50 boxes)
// on the real window, offscreen: the layout snapshot, the file, the boxes and the entry list.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "bench/benchsupport.h"
#include "karv/view.h"

namespace {

void fillMaximumKarv(View& view, int valueLength)
{
    QRandomGenerator random(11);
    const auto text = [&](int n) { return bench::randomText(random, n); };
    karv::KarvState& s = view.state();
    view.Reset();
    for (int b = 1; b <= karv::MaxBoxes; ++b) {
        s.BoxCount = static_cast<std::int16_t>(b);
        karv::BoxFormat& f = s.Format(b);
        // Kinds word, phrase, text and number; list values would need their separator.
        const int kinds[] = {karv::KindWord, karv::KindPhrase, karv::KindText, karv::KindNumber};
        f.Kind = static_cast<std::int16_t>(kinds[b % 4]);
        f.HeadPose = static_cast<std::int16_t>(1 + b % 12);
        f.Header = text(8);
        f.Left = static_cast<std::int16_t>(2200 + 600 * ((b - 1) % 10));
        f.Top = static_cast<std::int16_t>(900 + 1200 * ((b - 1) / 10));
    }
    s.TitleBox = 2;
    view.Organize();
    for (int p = 0; p < karv::MaxEntries; ++p)
        karv::insertEntryAfter(s, p);
    for (int r = 1; r <= karv::MaxEntries; ++r)
        for (int b = 1; b <= karv::MaxBoxes; ++b)
            s.Values(r, b) = text(valueLength);
    view.rebuildList();
    view.selectPosition(0);
}

// Ends the benchmark when the window could not save or load.
void require(bool ok)
{
    if (!ok) {
        std::puts("the karv could not be saved or loaded");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("largest.karv"));

    View view;
    view.show();
    for (int length : {20, 200}) {
        fillMaximumKarv(view, length);
        const double save = bench::bestMs(5, [&] { require(view.SaveTo(path)); });
        const double load = bench::bestMs(5, [&] { require(view.LoadFrom(path)); });
        if (view.state().EntryCount != karv::MaxEntries || view.state().BoxCount != karv::MaxBoxes) {
            std::puts("the karv came back smaller");
            return 1;
        }
        std::printf("window, 500 x 50 values of %3d characters, file %6.2f MB: SaveTo %7.1f ms, "
                    "LoadFrom %7.1f ms\n",
                    length, QFileInfo(path).size() / 1e6, save, load);
    }
    return 0;
}
