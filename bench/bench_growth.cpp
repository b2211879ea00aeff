// The growth check that CI runs: the list operations, the karv file, moving, showing and
// ordering the entries and the counting report at a small size n and at 4n. Linear work grows about 4 times, quadratic work about 16; the check fails only
// when a figure grows more than 8 times, never on an absolute time.
//   bench_growth
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/fullkarv.h"
#include "databox/databox.h"
#include "karv/karvfile.h"
#include "window/prompter.h"
#include "window/view.h"

namespace {

constexpr double Limit = 8;

// One figure's work at a size: `prepare` runs untimed before every run of `work`.
struct Work {
    std::function<void()> prepare;
    std::function<void()> work;
};

// The median time of the work, each sample repeated until it has run a few milliseconds, so
// that timer noise does not pass for growth.
double perRun(const Work& w)
{
    const auto sample = [&](int repeat) {
        double ms = 0;
        for (int i = 0; i < repeat; ++i) {
            if (w.prepare)
                w.prepare();
            ms += bench::timeMs(w.work);
        }
        return ms / repeat;
    };
    int repeat = 1;
    while (sample(repeat) * repeat < 5 && repeat < (1 << 14))
        repeat *= 2;
    std::vector<double> samples;
    for (int i = 0; i < 7; ++i)
        samples.push_back(sample(repeat));
    return bench::median(samples);
}

bool check(const char* name, int n, const std::function<Work(int)>& at)
{
    const double small = perRun(at(n));
    const double large = perRun(at(4 * n));
    const double growth = large / std::max(small, 1e-9);
    const bool ok = growth <= Limit;
    std::printf("%s: %s from %d to %d (limit %.0fx)%s   [%.3f ms, %.3f ms]\n", name,
                qPrintable(bench::times(growth)), n, 4 * n, Limit, ok ? "" : "  QUADRATIC", small, large);
    std::fflush(stdout);
    return ok;
}

QString listOf(int count)
{
    QString value;
    for (int i = 0; i < count; ++i)
        value += DataBox::ItemSep + QStringLiteral("элемент %1").arg(i);
    return value;
}

// Answers the count prompt of "Добавить N элементов" with `count` and asks nothing else.
class CountPrompter : public Prompter {
public:
    QString count;
    Answer message(const QString&, Buttons) override { return Answer::Ok; }
    Answer titledMessage(const QString&, const QString&, Buttons) override { return Answer::Ok; }
    std::optional<QString> getString(const QString&, const QString&, bool) override { return count; }
    std::optional<QString> openFileName(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> saveFileName(const QString&, const QString&) override { return std::nullopt; }
    // The item of a popup to choose, by its object name; none when empty.
    QString choice;
    QAction* popup(QMenu* menu, const QPoint&) override
    {
        return choice.isEmpty() ? nullptr : menu->findChild<QAction*>(choice);
    }
    void beep() override {}
    Qt::DropAction drag(QDrag*) override { return Qt::IgnoreAction; }
    QList<int> getOrder(const QStringList& headers) override
    {
        QList<int> same;
        for (int i = 0; i < headers.size(); ++i)
            same << i;
        return same;
    }
    std::optional<QList<int>> getFields(const QStringList&) override { return std::nullopt; }
};

karv::KarvState karvOf(int entries)
{
    QRandomGenerator random(5);
    karv::KarvState s;
    s.reset();
    for (int b = 1; b <= 10; ++b) {
        s.BoxCount = static_cast<std::int16_t>(b);
        s.Format(b).Kind = karv::KindPhrase;
        s.Format(b).Header = bench::randomText(random, 8);
    }
    s.TitleBox = 1;
    for (int p = 0; p < entries; ++p)
        karv::insertEntryAfter(s, p);
    for (int r = 1; r <= entries; ++r)
        for (int b = 1; b <= s.BoxCount; ++b)
            s.Values(r, b) = bench::randomText(random, 60);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool ok = true;

    DataBox box;
    box.ChangeAll(4, QStringLiteral("Список"), QString(), 1);
    box.show();
    auto* lis = [&] {
        box.setData(listOf(1));
        return box.findChild<QListWidget*>(QStringLiteral("Lis"));
    }();
    ok &= check("DelSelected with every second item selected", 1000, [&](int n) {
        const QString value = listOf(n);
        return Work{[&, value, n] {
                        box.setData(value);
                        for (int i = 0; i < n; i += 2)
                            lis->item(i)->setSelected(true);
                    },
                    [&] { box.DelSelected(); }};
    });
    ok &= check("Listing of every item", 2000, [&](int n) {
        box.setData(listOf(n));
        return Work{{}, [&, n] {
                        for (int i = 1; i <= n; ++i)
                            (void)box.Listing(i);
                    }};
    });

    const Coder cod;
    ok &= check("karv file written", 100, [&](int n) {
        auto s = std::make_shared<karv::KarvState>(karvOf(n));
        return Work{{}, [&, s] { (void)karvfile::writeKarv(*s, cod); }};
    });
    ok &= check("karv file read", 100, [&](int n) {
        const QByteArray bytes = *karvfile::writeKarv(karvOf(n), cod);
        auto back = std::make_shared<karv::KarvState>();
        return Work{[back] { back->reset(); },
                    [&, bytes, back] { karvfile::readKarv(bytes, *back, cod, [] { return QString(); }); }};
    });

    // The window with the karv of n entries on it.
    View view;
    view.show();
    const auto showKarvOf = [&view](int n) {
        karv::KarvState& s = view.state();
        view.Reset();
        const karv::KarvState filled = karvOf(n);
        for (int b = 1; b <= filled.BoxCount; ++b)
            s.Format(b) = filled.Format(b);
        s.BoxCount = filled.BoxCount;
        s.TitleBox = filled.TitleBox;
        view.Organize();
        for (int p = 0; p < n; ++p)
            karv::insertEntryAfter(s, p);
        for (int r = 1; r <= n; ++r)
            for (int b = 1; b <= s.BoxCount; ++b)
                s.Values(r, b) = filled.Values(r, b);
        view.rebuildList();
    };
    // The last entry moved up and back down, at n and 4n entries.
    ok &= check("moving the last entry up and down", 100, [&](int n) {
        showKarvOf(n);
        view.selectPosition(n);
        return Work{{}, [&view] {
                        view.Lift_Click();
                        view.Low_Click();
                        QCoreApplication::processEvents();
                    }};
    });

    // The counting report until its dialog shows, every title its own, at n and 4n entries:
    // titles of one line and of several (a text box), 230 characters long.
    for (const int kind : {karv::KindPhrase, karv::KindText}) {
        ok &= check(kind == karv::KindPhrase ? "the counting report, one-line titles"
                                             : "the counting report, text-box titles",
                    100, [&](int n) {
            karv::KarvState& s = view.state();
            view.Reset();
            s.BoxCount = 1;
            s.Format(1).Kind = static_cast<std::int16_t>(kind);
            s.Format(1).Header = QStringLiteral("Заглавие");
            s.TitleBox = 1;
            view.Organize();
            QRandomGenerator random(7);
            for (int p = 0; p < n; ++p)
                karv::insertEntryAfter(s, p);
            for (int r = 1; r <= n; ++r)
                s.Values(r, 1) = benchkarv::valueOf(random, kind, 230);
            view.rebuildList();
            view.selectPosition(1);
            return Work{{}, [&view] { benchkarv::reportShownMs(view, 1); }};
        });
    }

    // "Добавить N элементов" on the form row's list box, at n and 4n items.
    // The commands that ask through the prompter (the counting report above asked with its
    // own dialog).
    auto prompter = std::make_unique<CountPrompter>();
    CountPrompter* answers = prompter.get();
    view.setPrompter(std::move(prompter));
    // Showing an entry until painted, the next one each time, at n and 4n entries.
    ok &= check("showing an entry", 100, [&](int n) {
        showKarvOf(n);
        auto next = std::make_shared<int>(0);
        return Work{{}, [&view, next, n] {
                        *next = *next % n + 1;
                        view.selectPosition(*next);
                        QCoreApplication::processEvents();
                    }};
    });
    // "Упорядочить по полю…" by the title box, ascending and descending by turns, the entry
    // shown in the middle, at n and 4n entries.
    ok &= check("ordering the entries by a box", 100, [&](int n) {
        showKarvOf(n);
        view.selectPosition(n / 2);
        auto turn = std::make_shared<int>(0);
        return Work{[answers, turn] {
                        answers->choice = ++*turn % 2 ? QStringLiteral("mSortUp(1)") : QStringLiteral("mSortDown(1)");
                    },
                    [&view] {
                        view.mSortBy_Click();
                        QCoreApplication::processEvents();
                    }};
    });
    answers->choice.clear();
    {
        ok &= check("adding N list items", 2000, [&](int n) {
            answers->count = QString::number(n);
            return Work{[&view] {
                            view.Reset();
                            view.AddList_Click();
                            view.state().MenuBox = 0;
                        },
                        [&view] {
                            view.mAddN_Click();
                            QCoreApplication::processEvents();
                        }};
        });
        // Inserting one item and pasting a whole list into a list of n and of 4n items.
        const auto listBox = [&view](int n) {
            view.Reset();
            view.AddList_Click();
            view.state().MenuBox = 0;
            view.Box(0)->setData(listOf(n));
        };
        ok &= check("inserting a list item", 2000, [&](int n) {
            return Work{[&listBox, n] { listBox(n); },
                        [&view] {
                            view.mInsert_Click();
                            QCoreApplication::processEvents();
                        }};
        });
        ok &= check("pasting a list", 2000, [&](int n) {
            return Work{[&listBox, &view, n] {
                            listBox(1);
                            view.state().ListBuffer = listOf(n);
                        },
                        [&view] {
                            view.mPasteList_Click();
                            QCoreApplication::processEvents();
                        }};
        });
    }

    std::puts(ok ? "growth check: every figure grows linearly or less"
                 : "growth check: a figure grows faster than linearly");
    return ok ? 0 : 1;
}
