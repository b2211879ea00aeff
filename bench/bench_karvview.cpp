// The figures of the real window on a full karv (500 entries x 50 boxes of every kind,
// values of about 230 characters, number boxes too), offscreen, each against its reference,
// in pairs:
//   load until the first entry can be browsed, against the floor (one read, one Plus2 over
//     the file, a table of the code page into the strings) and against sqlite3 reading the
//     same values; a first load in a fresh process until entry 1 is shown, against the
//     floor's first read in a fresh process;
//   SaveTo, against QSaveFile writing the same bytes;
//   switching the shown entry to the next one, as the arrow keys walk the list, against
//     putting the same values into plain Qt widgets;
//   start to the first painted window, against a bare Qt binary (a QMainWindow with one
//     button, linked with Qt Widgets alone);
//   the counting report until its dialog shows, against its goal of 16 ms;
//   moving the last entry up, at 500 entries against 10;
//   every action a user waits for on the full karv, from the command until the window has
//   been painted again, each beside its goal.
// The karv's text is Russian prose with its typography; the load and the save are timed on a
// karv of plain letters as well. --dialogs [pairs] times only the dialogs, for a run on an X
// server (scripts/bench starts a virtual one where it can); every run names its platform.
//   bench_karvview [pairs]
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QVBoxLayout>
#include <array>
#include <cstdio>
#include <memory>

#ifdef BENCH_HAVE_SQLITE
#include <sqlite3.h>
#endif

#include "bench/benchsupport.h"
#include "bench/fullkarv.h"
#include "bench/paintwatch.h"
#include "tests/support/scriptedprompter.h"
#include "databox/databox.h"
#include "databox/pictureformat.h"
#include "window/russian.h"
#include "karv/csvimport.h"
#include "window/view.h"

namespace {

using bench::untilPainted;

// The floor of a load: one read of the file, one Plus2 over all of it, and a table of the
// code page into the strings of the texts (the values, the headers, the form values and the
// name), each cut out where its line stands.
struct Floor {
    const Coder& cod;
    std::array<char16_t, 256> table{};
    std::vector<QString> texts;

    explicit Floor(const Coder& c) : cod(c)
    {
        QTextCodec* codec = QTextCodec::codecForName("windows-1251");
        for (int b = 0; b < 256; ++b)
            table[b] = codec->toUnicode(QByteArray(1, char(b))).at(0).unicode();
    }

    QString toText(const char* bytes, qsizetype n) const
    {
        QString s(n, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(s.data());
        for (qsizetype i = 0; i < n; ++i)
            out[i] = table[static_cast<unsigned char>(bytes[i])];
        return s;
    }

    void read(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        std::string bytes(static_cast<std::size_t>(f.size()), '\0');
        f.read(bytes.data(), f.size());
        const std::string plain = cod.Plus2(bytes);
        std::size_t at = 0;
        // Where the next line stands; its line end is read past.
        const auto line = [&](std::size_t& from) {
            from = at;
            const std::size_t end = bytes.find('\r', at);
            at = end + 2;
            return static_cast<qsizetype>(end - from);
        };
        const auto number = [&] {
            std::size_t from = 0;
            line(from);
            return cod.Xxeh(bytes.substr(from, 2));
        };
        const auto text = [&] {
            std::size_t from = 0;
            const qsizetype n = line(from);
            texts.push_back(toText(plain.data() + from, n));
        };
        texts.clear();
        texts.reserve(26000);
        std::size_t from = 0;
        line(from);
        text();
        const int boxes = number(), entries = number();
        number();
        number();
        for (int b = 0; b < boxes; ++b) {
            for (int i = 0; i < 4; ++i)
                number();
            text();
            text();
        }
        number();
        text();
        for (int v = 0; v < boxes * entries; ++v)
            text();
        for (int b = 0; b < boxes; ++b)
            number();
    }
};

#ifdef BENCH_HAVE_SQLITE
// The same values in an sqlite3 table of 50 text columns, one row per entry.
void makeDatabase(const QString& path, const karv::KarvState& s)
{
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    QString create = QStringLiteral("CREATE TABLE karv (");
    for (int b = 1; b <= s.BoxCount; ++b)
        create += QStringLiteral("%1v%2 TEXT").arg(b > 1 ? ", " : "").arg(b);
    sqlite3_exec(db, (create + ")").toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    QString insert = QStringLiteral("INSERT INTO karv VALUES (?");
    for (int b = 2; b <= s.BoxCount; ++b)
        insert += QStringLiteral(",?");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (insert + ")").toUtf8().constData(), -1, &st, nullptr);
    for (int p = 1; p <= s.EntryCount; ++p) {
        for (int b = 1; b <= s.BoxCount; ++b) {
            const QByteArray v = s.Values(s.EntryOrder(p), b).toUtf8();
            sqlite3_bind_text(st, b, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// SELECT * through the C API, every value copied into a string.
std::size_t selectAll(const QString& path, std::vector<std::string>& out)
{
    out.clear();
    out.reserve(26000);
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM karv", -1, &st, nullptr);
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                             static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out.size();
}
#endif

// Plain Qt widgets, one per box of a kind that shows its value, each as large as that box's
// own value control on the window, taking an entry's values.
struct PlainWidgets {
    QWidget window;
    std::vector<std::pair<int, QWidget*>> boxes;   // box number, widget

    explicit PlainWidgets(const View& view)
    {
        const karv::KarvState& s = view.state();
        for (int b = 1; b <= s.BoxCount; ++b) {
            QWidget* w = nullptr;
            switch (s.Format(b).Kind) {
            case karv::KindPhrase:
            case karv::KindNumber: w = new QLineEdit(&window); break;
            case karv::KindText: w = new QPlainTextEdit(&window); break;
            case karv::KindPicture: w = new QLabel(&window); break;
            case karv::KindList: w = new QListWidget(&window); break;
            default: continue;
            }
            // The box's value control: its list, text area, picture or edit line.
            QSize size(110, 80);
            for (const char* name : {"Lis", "Tex", "Border", "Fras"})
                if (const auto* inner = view.Box(b - 1)->findChild<QWidget*>(QString::fromLatin1(name));
                    inner && inner->isVisible()) {
                    size = inner->size();
                    break;
                }
            w->setGeometry(view.Box(b - 1)->geometry().topLeft().x(), view.Box(b - 1)->geometry().topLeft().y(),
                           size.width(), size.height());
            boxes.emplace_back(b, w);
        }
        window.resize(view.size());
        untilPainted(&window);
    }

    void show(const karv::KarvState& s, int p)
    {
        for (const auto& [b, w] : boxes) {
            const QString& v = s.Values(s.EntryOrder(p), b);
            if (auto* line = qobject_cast<QLineEdit*>(w)) {
                line->setText(v);
            } else if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
                area->setPlainText(v);
            } else if (auto* list = qobject_cast<QListWidget*>(w)) {
                list->clear();
                list->addItems(v.mid(1).split(DataBox::ItemSep));
                list->setCurrentRow(0);
            } else if (auto* label = qobject_cast<QLabel*>(w)) {
                // As the picture box reads its file: only a regular file, its format told
                // from its content, a PNG or BMP one by Qt's own reader.
                const QString file = QDir::current().absoluteFilePath(QString(v).replace(QLatin1Char('\\'), QLatin1Char('/')));
                QFile picture(file);
                if (QFileInfo(file).isFile() && picture.open(QIODevice::ReadOnly)) {
                    const QByteArray format = pictureformat::builtInFormat(picture.peek(pictureformat::HeadBytes));
                    QImageReader reader(&picture, format);
                    if (format.isEmpty())
                        reader.setDecideFormatFromContent(true);
                    else
                        reader.setAutoDetectImageFormat(false);
                    if (const QImage image = reader.read(); !image.isNull()) {
                        label->setPixmap(QPixmap::fromImage(image));
                        label->setAccessibleDescription(QFileInfo(file).fileName());
                    }
                }
            }
        }
        QCoreApplication::processEvents();
    }
};

// Moves the last of `entries` entries up (and back down, untimed); the median time of the move.
double liftAtEnd(int entries, int pairs)
{
    View view;
    benchkarv::fill(view, entries, 230);
    untilPainted(&view);
    std::vector<double> t;
    for (int i = 0; i < pairs; ++i) {
        view.selectPosition(entries);
        QCoreApplication::processEvents();
        t.push_back(bench::timeMs([&] {
            view.Lift_Click();
            QCoreApplication::processEvents();
        }));
        view.Low_Click();
        QCoreApplication::processEvents();
    }
    return bench::median(t);
}


// `work`, and the events it leaves, until the window has been painted: the clock stops when
// the window's last repaint is done. What Qt runs after the paint (freeing the values of a
// karv let go of) is not what the user waits for. In milliseconds.
class PaintEnd : public QObject {
public:
    explicit PaintEnd(QWidget* window) : window_(window) { window->installEventFilter(this); }
    ~PaintEnd() override { window_->removeEventFilter(this); }
    QElapsedTimer clock;
    double endMs = -1;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != window_ || e->type() != QEvent::UpdateRequest)
            return false;
        // The window repaints now, as Qt would have it do next; then the clock is read.
        static_cast<QObject*>(window_)->event(e);
        endMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        return true;
    }

private:
    QWidget* window_;
};

double untilPaintedMs(QWidget* window, const std::function<void()>& work)
{
    PaintEnd end(window);
    end.clock.start();
    work();
    QCoreApplication::processEvents();
    const double all = static_cast<double>(end.clock.nsecsElapsed()) / 1e6;
    return end.endMs >= 0 ? end.endMs : all;
}

// One action's figure: the median of its times beside its goal, the range after it.
void action(const char* name, const std::vector<double>& ms, double goalMs, const char* goal = nullptr)
{
    const auto [low, high] = std::minmax_element(ms.begin(), ms.end());
    const double m = bench::median(ms);
    std::printf("%s: %.2f ms (goal %s)%s   [%.2f-%.2f ms over %zu]\n", name, m,
                goal ? goal : qPrintable(QStringLiteral("< %1 ms").arg(goalMs)),
                m <= goalMs ? "" : "  OVER", *low, *high, ms.size());
    std::fflush(stdout);
}

// A left click on row `row` of the entry list, as the mouse gives it.
void clickRow(QListWidget* list, int row)
{
    QListWidgetItem* it = list->item(row);
    list->scrollToItem(it);
    const QPoint at = list->visualItemRect(it).center();
    const QPointF global = list->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QApplication::sendEvent(list->viewport(), &release);
}

// A CSV table of the karv's entries in UTF-8, one column per box but the last (as many as
// a table may bring).
QByteArray csvOf(const karv::KarvState& s)
{
    const auto field = [](QString v) {
        v.replace(DataBox::ItemSep, QLatin1Char(' '));
        return QLatin1Char('"') + v.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    QStringList lines;
    QStringList row;
    const int columns = std::min<int>(s.BoxCount, csvimport::MaxColumns);
    for (int b = 1; b <= columns; ++b)
        row << field(QStringLiteral("Столбец %1").arg(b));
    lines << row.join(QLatin1Char(','));
    for (int p = 1; p <= s.EntryCount; ++p) {
        row.clear();
        for (int b = 1; b <= columns; ++b)
            row << field(s.Values(s.EntryOrder(p), b));
        lines << row.join(QLatin1Char(','));
    }
    return lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

// Every action of the table a user waits for, on the full karv at `path`: each timed from
// the command until the window has been painted again (or the file written), beside its goal.
void actions(const QString& path, int pairs)
{
    View view;
    auto prompter = std::make_unique<ScriptedPrompter>();
    ScriptedPrompter* ask = prompter.get();
    view.setPrompter(std::move(prompter));
    view.LoadFrom(path);
    if (!view.state().Editable)
        view.Locker_Click();
    view.selectPosition(1);
    untilPainted(&view);
    auto* list = view.findChild<QListWidget*>(QStringLiteral("KarvList"));
    const auto painted = [] { QCoreApplication::processEvents(); };
    const int samples = std::max(pairs, 5);

    {
        std::vector<double> t;
        for (int i = 0; i < samples; ++i) {
            const int row = 2 + (i % 2) * 5;
            clickRow(list, row == list->currentRow() ? row + 1 : row);
            painted();
            clickRow(list, row + 2);
            t.push_back(untilPaintedMs(&view, [&] {
                clickRow(list, row);
            }));
        }
        action("showing an entry (a click in the list until painted)", t, 6, "<= 6 ms");
    }
    {
        std::vector<double> removing, undoing;
        for (int i = 0; i < samples; ++i) {
            view.selectPosition(250);
            painted();
            removing.push_back(untilPaintedMs(&view, [&] {
                view.DelKarv_Click();
            }));
            undoing.push_back(untilPaintedMs(&view, [&] {
                view.mUndo_Click();
            }));
        }
        action("removing an entry", removing, 16);
        action("undoing the removal", undoing, 16);
    }
    {
        // A word of entry 500 that no other entry holds, looked for from entry 1.
        const karv::KarvState& s = view.state();
        QString word;
        const QString last = s.Values(s.EntryOrder(500), 2);
        for (qsizetype at = 0; word.isEmpty() && at + 14 <= last.size(); at += 7) {
            const QString w = last.mid(at, 14);
            bool elsewhere = false;
            for (int p = 1; p < 500 && !elsewhere; ++p)
                for (int b = 1; b <= s.BoxCount && !elsewhere; ++b)
                    elsewhere = s.Values(s.EntryOrder(p), b).contains(w, Qt::CaseInsensitive);
            if (!elsewhere)
                word = w;
        }
        std::vector<double> t;
        for (int i = 0; i < samples && !word.isEmpty(); ++i) {
            view.selectPosition(1);
            painted();
            ask->strings.enqueue(word);
            t.push_back(untilPaintedMs(&view, [&] {
                view.mFindAll_Click();
            }));
        }
        if (view.currentPosition() == 500)
            action("\"Найти везде\" to entry 500", t, 16);
        else
            std::puts("\"Найти везде\": entry 500 not found");
    }
    {
        std::vector<double> t;
        view.selectPosition(250);
        painted();
        for (int i = 0; i < samples; ++i) {
            ask->choices.enqueue(i % 2 ? QStringLiteral("mSortDown(2)") : QStringLiteral("mSortUp(2)"));
            t.push_back(untilPaintedMs(&view, [&] {
                view.mSortBy_Click();
            }));
        }
        action("\"Упорядочить по полю…\"", t, 16);
    }
    {
        // Box 5 is a list box; its menu's "Добавить N элементов" with 32,000 items.
        std::vector<double> adding, showing, leaving;
        for (int i = 0; i < samples; ++i) {
            view.selectPosition(100);
            painted();
            ask->choices.enqueue(QStringLiteral("mAddN"));
            ask->strings.enqueue(QStringLiteral("32000"));
            adding.push_back(untilPaintedMs(&view, [&] {
                view.popupBox(4);
            }));
            if (view.Box(4)->ListCount() < 32000) {
                std::printf("\"Добавить N элементов\": the list holds %d items\n", view.Box(4)->ListCount());
                return;
            }
            leaving.push_back(untilPaintedMs(&view, [&] {
                view.selectPosition(101);
            }));
            showing.push_back(untilPaintedMs(&view, [&] {
                view.selectPosition(100);
            }));
            view.mUndo_Click();
            painted();
        }
        action("\"Добавить N элементов\", 32,000", adding, 16);
        action("showing the entry that holds them", showing, 16);
        action("leaving it", leaving, 16);
    }
    {
        const QString out = QFileInfo(path).absolutePath() + QStringLiteral("/long.txt");
        QList<int> all;
        for (int k = 0; k < view.state().BoxCount; ++k)
            all << k;
        std::vector<double> t;
        for (int i = 0; i < samples; ++i) {
            QFile::remove(out);
            ask->fields.enqueue(all);
            ask->files.enqueue(out);
            t.push_back(bench::timeMs([&] { view.mLongList_Click(); }));
        }
        if (QFileInfo(out).size() > 0)
            action("\"Детальный список\" from the command to the written file", t, 16);
        else
            std::puts("\"Детальный список\": no file written");
    }
    {
        const QString csv = QFileInfo(path).absolutePath() + QStringLiteral("/table.csv");
        {
            QFile f(csv);
            f.open(QIODevice::WriteOnly);
            f.write(csvOf(view.state()));
        }
        std::vector<double> t;
        for (int i = 0; i < samples; ++i) {
            view.LoadFrom(path);
            painted();
            ask->files.enqueue(csv);
            t.push_back(untilPaintedMs(&view, [&] {
                view.mImport_Click();
            }));
        }
        if (view.state().EntryCount == 500 && view.state().BoxCount >= 40)
            action(qPrintable(QStringLiteral("CSV import, 500 rows x %1 columns").arg(view.state().BoxCount)),
                   t, 30, "< 30 ms");
        else
            std::printf("CSV import: the table came in as %d entries x %d boxes\n", view.state().EntryCount,
                        view.state().BoxCount);
    }
}

// The counting report until its dialog shows, titles of one line (a phrase box) and of
// several (a text box), every one its own.
void reports(const QString& path, int pairs)
{
    View view;
    view.LoadFrom(path);
    untilPainted(&view);
    for (const int titleBox : {2, 3}) {
        benchkarv::setTitleBox(view, titleBox);
        std::vector<double> t;
        for (int i = 0; i < std::max(pairs, 5); ++i)
            t.push_back(benchkarv::reportShownMs(view, 1));
        action(titleBox == 2 ? "the counting report over 500 entries until its dialog shows, one-line titles"
                             : "the counting report over 500 entries until its dialog shows, text-box titles",
               t, 16);
    }
    benchkarv::setTitleBox(view, 2);
}

} // namespace

int main(int argc, char* argv[])
{
    // The offscreen platform's note at every dialog would drown the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (!text.contains(QLatin1String("propagateSizeHints")) && !text.contains(QLatin1String("XDG_RUNTIME_DIR")))
            std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(text));
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A first load in a fresh process: the window shown and painted, then the karv at PATH
    // loaded and its entry 1 selected, until that has been painted; prints the milliseconds. --first-floor PATH times
    // the floor's first read the same way.
    if (argc > 2 && (QByteArray(argv[1]) == "--first-load" || QByteArray(argv[1]) == "--first-floor")) {
        const QString file = QString::fromLocal8Bit(argv[2]);
        QDir::setCurrent(QFileInfo(file).absolutePath());
        double ms = 0;
        if (QByteArray(argv[1]) == "--first-load") {
            speakRussian(app);
            View view;
            untilPainted(&view);
            bench::PaintWatch watch(&view);
            ms = bench::timeMs([&] {
                view.LoadFrom(file);
                view.selectPosition(1);
                while (!watch.painted)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            });
            if (view.state().EntryCount != karv::MaxEntries)
                return 1;
        } else {
            const Coder cod;
            Floor floor(cod);
            ms = bench::timeMs([&] { floor.read(file); });
        }
        std::printf("%.3f\n", ms);
        return 0;
    }
    // The full karv into a file of the current folder, to look at: --write PATH.
    if (argc > 2 && QByteArray(argv[1]) == "--write") {
        View view;
        benchkarv::fill(view, karv::MaxEntries, 230);
        return view.SaveTo(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    // One operation again and again, for a profiler: --repeat load|save|report|report-text|switch|lift|import N.
    if (argc > 3 && QByteArray(argv[1]) == "--repeat") {
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        View view;
        benchkarv::fill(view, karv::MaxEntries, 230);
        untilPainted(&view);
        const QString path = dir.filePath(QStringLiteral("full.karv"));
        view.SaveTo(path);
        const QByteArray what = argv[2];
        const int times = atoi(argv[3]);
        if (what != "lift")
            view.LoadFrom(path);
        for (int i = 0; i < times; ++i) {
            if (what == "load") {
                // As the load's figure times it: until entry 1 is shown.
                view.LoadFrom(path);
                view.selectPosition(1);
            }
            else if (what == "save")
                view.SaveTo(path);
            else if (what == "report" || what == "report-text") {
                benchkarv::setTitleBox(view, what == "report" ? 2 : 3);
                benchkarv::reportShownMs(view, 1);
            }
            else if (what == "switch")
                view.selectPosition(1 + (i * 37) % 500);
            else if (what == "import") {
                if (i == 0) {
                    QFile f(dir.filePath(QStringLiteral("table.csv")));
                    f.open(QIODevice::WriteOnly);
                    f.write(csvOf(view.state()));
                }
                view.LoadFrom(path);
                auto ask = std::make_unique<ScriptedPrompter>();
                ask->files.enqueue(dir.filePath(QStringLiteral("table.csv")));
                view.setPrompter(std::move(ask));
                view.mImport_Click();
            }
            else if (what == "lift") {
                // Up and back down: the moved entry stays shown throughout.
                if (i == 0)
                    view.selectPosition(500);
                if (i % 2 == 0)
                    view.Lift_Click();
                else
                    view.Low_Click();
            }
            QCoreApplication::processEvents();
        }
        return 0;
    }
    const bool dialogsOnly = argc > 1 && QByteArray(argv[1]) == "--dialogs";
    const int pairArg = dialogsOnly ? 2 : 1;
    const int pairs = argc > pairArg && argv[pairArg][0] != '-' ? std::max(1, atoi(argv[pairArg])) : 11;
    std::printf("platform: %s%s\n", qPrintable(QGuiApplication::platformName()),
                QGuiApplication::platformName() == QLatin1String("offscreen")
                    ? " (no X server: painting costs less than on a screen)"
                    : "");

    // tmpfs where there is one, so that the disk does not set the pace.
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir dir(QDir(shm).exists() ? shm + QStringLiteral("/ordolin-bench-XXXXXX")
                                         : QDir::tempPath() + QStringLiteral("/ordolin-bench-XXXXXX"));
    QDir::setCurrent(dir.path());
    const QString path = dir.filePath(QStringLiteral("full.karv"));
    const QString copyPath = dir.filePath(QStringLiteral("copy.karv"));

    if (dialogsOnly) {
        View view;
        benchkarv::fill(view, karv::MaxEntries, 230);
        untilPainted(&view);
        if (!view.SaveTo(path))
            return 1;
        reports(path, pairs);
        return 0;
    }

    // Start, from outside: the program's start linked as the program is, ending at its first
    // paint, against a bare Qt program linked with Qt Widgets alone, each a process of its own.
    {
        const QString folder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
        const auto started = [&](const char* name) {
            return [&, name] {
                QProcess run;
                run.start(folder + QLatin1Char('/') + QString::fromLatin1(name), QStringList());
                run.waitForFinished(10000);
            };
        };
        started("bench_start_view")();
        started("bench_start_bare")();
        const bench::Pairs p = bench::inPairs(pairs, started("bench_start_view"), started("bench_start_bare"));
        bench::report("start to the first painted window, against a bare Qt binary",
                      bench::times(p.ratio), "goal <= 1.15x", p, "View", "bare QMainWindow");
    }

    View view;
    benchkarv::fill(view, karv::MaxEntries, 230);
    untilPainted(&view);
    if (!view.SaveTo(path)) {
        std::puts("the karv could not be saved");
        return 1;
    }
    const karv::KarvState full = view.state();
    std::printf("full karv: %d entries x %d boxes, file %.2f MB\n", full.EntryCount, full.BoxCount,
                QFileInfo(path).size() / 1e6);

    // A load ends when entry 1 has been shown and painted, as the user waits for it.
    const auto loadOf = [&](const QString& file) {
        return [&, file] {
            return untilPaintedMs(&view, [&] {
                view.LoadFrom(file);
                view.selectPosition(1);
            });
        };
    };
    const auto load = loadOf(path);
    // The same karv in plain letters, for the figures beside.
    const QString plainPath = dir.filePath(QStringLiteral("plain.karv"));
    {
        View plain;
        benchkarv::fill(plain, karv::MaxEntries, 230, true);
        plain.SaveTo(plainPath);
    }
    load();
    if (view.state().EntryCount != full.EntryCount || view.state().Values(500, 3) != full.Values(full.EntryOrder(500), 3)) {
        std::puts("the karv came back otherwise");
        return 1;
    }
    const Coder cod;
    Floor floor(cod);
    double floorMs = 0;
    {
        const bench::Pairs p = bench::inPairsOwnTime(pairs, load, [&] { floor.read(path); });
        bench::report("load until entry 1 is painted, against the floor",
                      bench::times(p.ratio), "goal <= 2x", p, "LoadFrom", "floor");
        floorMs = p.referenceMs;
        const bench::Pairs q = bench::inPairsOwnTime(pairs, loadOf(plainPath), [&] { floor.read(plainPath); });
        bench::report("load until entry 1 is painted, plain letters, against the floor", bench::times(q.ratio), "goal <= 2x", q,
                      "LoadFrom", "floor");
    }
    // The same, first in a fresh process: the window painted, then the load until entry 1 has
    // been painted, against the floor's first read in a fresh process. Each side prints its
    // own time, so that the start of the process does not count.
    {
        const auto firstIn = [&](const char* what) {
            return [&, what](double& ms) {
                QProcess run;
                run.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(what), path});
                run.waitForFinished(20000);
                ms = run.readAllStandardOutput().trimmed().toDouble();
            };
        };
        std::vector<double> ratios, loads, floors;
        for (int i = 0; i < pairs; ++i) {
            double a = 0, b = 0;
            if (i % 2) {
                firstIn("--first-floor")(b);
                firstIn("--first-load")(a);
            } else {
                firstIn("--first-load")(a);
                firstIn("--first-floor")(b);
            }
            ratios.push_back(a / std::max(b, 1e-6));
            loads.push_back(a);
            floors.push_back(b);
        }
        const bench::Pairs p{bench::median(ratios), bench::median(loads), bench::median(floors)};
        bench::report("first load in a fresh process until entry 1 is painted, against the floor's first read",
                      bench::times(p.ratio), "goal <= 2x", p, "LoadFrom", "floor");
        // The first read of the floor pays for fresh memory as the first load does; against
        // the floor read again and again, that cost counts against the load alone.
        std::printf("the same first load, against the floor read again: %s (goal <= 2x)   [LoadFrom %.2f ms, floor %.2f ms]\n",
                    qPrintable(bench::times(p.measuredMs / std::max(floorMs, 1e-6))), p.measuredMs, floorMs);
    }
#ifdef BENCH_HAVE_SQLITE
    const QString dbPath = dir.filePath(QStringLiteral("full.sqlite"));
    makeDatabase(dbPath, full);
    std::vector<std::string> rows;
    if (selectAll(dbPath, rows) != static_cast<std::size_t>(full.EntryCount * full.BoxCount)) {
        std::puts("sqlite3 gave another number of values");
        return 1;
    }
    {
        const bench::Pairs p = bench::inPairsOwnTime(pairs, load, [&] { selectAll(dbPath, rows); });
        bench::report("load until entry 1 is painted, against sqlite3 SELECT *",
                      bench::times(p.ratio), "goal <= 1x", p, "LoadFrom", "sqlite3");
    }
#else
    std::puts("load against sqlite3: skipped, built without the sqlite3 library");
#endif

    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        const auto save = [&] { view.SaveTo(path); };
        const auto plain = [&] {
            QSaveFile out(copyPath);
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            out.commit();
        };
        const bench::Pairs p = bench::inPairs(pairs, save, plain);
        bench::report("save, against QSaveFile writing the same bytes", bench::times(p.ratio),
                      "goal <= 1.6x", p, "SaveTo", "QSaveFile");
        view.LoadFrom(plainPath);
        QFile g(plainPath);
        g.open(QIODevice::ReadOnly);
        const QByteArray plainBytes = g.readAll();
        const bench::Pairs q = bench::inPairs(pairs, [&] { view.SaveTo(plainPath); }, [&] {
            QSaveFile out(copyPath);
            out.open(QIODevice::WriteOnly);
            out.write(plainBytes);
            out.commit();
        });
        bench::report("save, plain letters, against QSaveFile writing the same bytes", bench::times(q.ratio), "goal <= 1.6x",
                      q, "SaveTo", "QSaveFile");
    }

    {
        view.LoadFrom(path);
        PlainWidgets plain(view);
        int p = 1, q = 1;
        constexpr int Switches = 10;
        const auto switchView = [&] {
            for (int i = 0; i < Switches; ++i) {
                p = p % 500 + 1;
                view.selectPosition(p);
                QCoreApplication::processEvents();
            }
        };
        const auto switchPlain = [&] {
            for (int i = 0; i < Switches; ++i) {
                q = q % 500 + 1;
                plain.show(view.state(), q);
            }
        };
        const bench::Pairs r = bench::inPairs(pairs, switchView, switchPlain);
        bench::report("switching the shown entry, against plain Qt widgets", bench::times(r.ratio),
                      "goal <= 1.2x", r, "10 switches", "10 plain");
    }

    reports(path, pairs);

    {
        const double at500 = liftAtEnd(500, pairs);
        const double at100 = liftAtEnd(100, pairs);
        const double at10 = liftAtEnd(10, pairs);
        // At 10 entries the entry list is not full, so it paints fewer items; at 100 it is.
        std::printf("moving the last entry up, 500 entries against 10: %s (goal flat, under 10 ms)"
                    "   [500: %.2f ms, 100: %.2f ms, 10: %.2f ms]\n",
                    qPrintable(bench::times(at500 / at10)), at500, at100, at10);
    }

    {
        // Every change is a step of the history, recorded against the whole value table.
        view.LoadFrom(path);
        view.Locker_Click();
        view.selectPosition(250);
        QCoreApplication::processEvents();
        // Box 8 is a phrase box that does not title the entries.
        auto* line = view.Box(7)->findChild<QLineEdit*>();
        std::vector<double> typing;
        for (int i = 0; i < 5 * pairs; ++i) {
            typing.push_back(bench::timeMs([&] {
                line->insert(QStringLiteral("ж"));
                QCoreApplication::processEvents();
            }));
        }
        std::printf("one typed character in an entry of the full karv, a step of the history: %.2f ms\n",
                    bench::median(typing));
    }

    actions(path, pairs);
    return 0;
}
