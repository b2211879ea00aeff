// karvtool pdf run as a process, its PDF read back by poppler's pdftotext and pdfimages: the
// titles and headers are text in entry order, each shown picture is one image at its own
// size, no card is cut across a page, and the table repeats its header row on every page.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "karv/karvfile.h"

#include "support/claimingpng.h"

namespace {

const QChar Sep(11);
constexpr int Entries = 14;

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString& program, const QStringList& args, const QString& dir = QString())
{
    QProcess p;
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QString title(int p) { return QStringLiteral("Книга №%1 «Ёжик»").arg(p, 2, 10, QLatin1Char('0')); }
QString review(int p) { return QStringLiteral("отзыв-%1-конец").arg(p); }
QString lastGenre(int p) { return QStringLiteral("жанр-%1-").arg(p); }
bool pictured(int p) { return p % 3 != 0; }

// Titles, a review, a list and a cover for most entries; every cover a file of its own.
QString makeKarv(const QDir& dir)
{
    karv::KarvState s;
    s.reset();
    s.KarvName = QStringLiteral("Книги");
    s.BoxCount = 4;
    s.Format(1) = {karv::KindPhrase, QStringLiteral("Название"), 1, QString(), 200, 100};
    s.Format(2) = {karv::KindText, QStringLiteral("Отзыв"), 1, QString(), 200, 600};
    s.Format(3) = {karv::KindList, QStringLiteral("Жанры"), 1, Sep, 3400, 600};
    s.Format(4) = {karv::KindPicture, QStringLiteral("Обложка"), 1, QString(), 200, 2200};
    s.TitleBox = 1;
    const int order[] = {1, 4, 3, 2};
    for (int k = 1; k <= 4; ++k)
        s.OutOrder(k) = static_cast<std::int16_t>(order[k - 1]);
    dir.mkpath(QStringLiteral("Книги"));
    s.EntryCount = Entries;
    for (int p = 1; p <= Entries; ++p) {
        s.EntryOrder(p) = static_cast<std::int16_t>(p);
        s.Values(p, 1) = title(p);
        s.Values(p, 2) = QStringLiteral("Первая строка отзыва\r\n") + review(p);
        // A review far longer than its box: it ends there with "…".
        if (p == 5)
            s.Values(p, 2) = review(p) + QStringLiteral(" ") + QString(QStringLiteral("очень длинный отзыв ")).repeated(60);
        s.Values(p, 3) = Sep + QStringLiteral("роман") + Sep + lastGenre(p);
        if (pictured(p)) {
            QImage cover(40 + p, 60, QImage::Format_RGB32);
            cover.fill(QColor::fromHsv(p * 20, 200, 200));
            const QString name = QStringLiteral("обложка%1.png").arg(p);
            cover.save(dir.filePath(QStringLiteral("Книги/") + name));
            s.Values(p, 4) = QStringLiteral(".\\Книги\\") + name;
        }
    }
    const QString path = dir.filePath(QStringLiteral("книги.karv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(*karvfile::writeKarv(s, Coder()));
    return path;
}

QString textOf(const QString& pdf, int page = 0)
{
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), args).out);
}

int pagesOf(const QString& pdf)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}).out);
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
}

// The rows of pdfimages -list: page, width and height of each image drawn.
struct Image {
    int page, width, height;
};
QList<Image> imagesOf(const QString& pdf)
{
    QList<Image> out;
    const QStringList rows = QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).out)
                                 .split(QLatin1Char('\n'));
    for (const QString& row : rows.mid(2)) {
        const QStringList f = row.simplified().split(QLatin1Char(' '));
        if (f.size() > 4)
            out.append({f[0].toInt(), f[3].toInt(), f[4].toInt()});
    }
    return out;
}

// True when every text of `wanted` is in `text`, each after the one before.
bool inOrder(const QString& text, const QStringList& wanted)
{
    qsizetype at = 0;
    for (const QString& w : wanted) {
        at = text.indexOf(w, at);
        if (at < 0)
            return false;
        at += w.size();
    }
    return true;
}

} // namespace

class TestKarvPdf : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cards();
    void table();
    void shownByFilter_data();
    void shownByFilter();
    void refusals();
    void hostileCoversAreLeftOut();

private:
    QTemporaryDir dir_;
    QString karv_;
};

void TestKarvPdf::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext (poppler-utils) is needed");
    karv_ = makeKarv(QDir(dir_.path()));
}

void TestKarvPdf::cards()
{
    const QString pdf = dir_.filePath(QStringLiteral("карточки.pdf"));
    const Run r = run(QStringLiteral(KARVTOOL), {QStringLiteral("pdf"), karv_, QStringLiteral("--to"), pdf,
                                                 QStringLiteral("--cards")});
    QCOMPARE(r.code, 0);
    const QString text = textOf(pdf);
    QStringList titles;
    for (int p = 1; p <= Entries; ++p)
        titles << title(p);
    QVERIFY2(inOrder(text, titles), qPrintable(text));
    for (const char* header : {"Название", "Отзыв", "Жанры", "Обложка"})
        QCOMPARE(text.count(QString::fromUtf8(header)), Entries);
    // Several pages, and each card whole on one: its title, the end of its review and its
    // last list item on the same page.
    const int pages = pagesOf(pdf);
    QVERIFY(pages >= 2);
    int seen = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString on = textOf(pdf, page);
        for (int p = 1; p <= Entries; ++p) {
            const bool t = on.contains(title(p)), v = on.contains(review(p)),
                       g = on.contains(lastGenre(p));
            QVERIFY2(t == v && t == g, qPrintable(QStringLiteral("entry %1, page %2:\n%3").arg(p).arg(page).arg(on)));
            seen += t;
        }
    }
    QCOMPARE(seen, Entries);
    QCOMPARE(text.count(QStringLiteral("…")), 1);
    QVERIFY(text.count(QStringLiteral("очень длинный отзыв")) < 60);
    // One image per shown picture, each at its own pixel size.
    const QList<Image> images = imagesOf(pdf);
    QList<QSize> sizes, wanted;
    for (const Image& i : images)
        sizes << QSize(i.width, i.height);
    for (int p = 1; p <= Entries; ++p)
        if (pictured(p))
            wanted << QSize(40 + p, 60);
    QCOMPARE(sizes, wanted);
}

void TestKarvPdf::table()
{
    const QString pdf = dir_.filePath(QStringLiteral("таблица.pdf"));
    const Run r = run(QStringLiteral(KARVTOOL), {QStringLiteral("pdf"), karv_, QStringLiteral("--to"), pdf,
                                                 QStringLiteral("--table")});
    QCOMPARE(r.code, 0);
    const int pages = pagesOf(pdf);
    int seen = 0;
    QStringList all;
    for (int page = 1; page <= pages; ++page) {
        const QString on = textOf(pdf, page);
        // The header row in output order at the top of every page.
        QVERIFY2(inOrder(on, {"Название", "Обложка", "Жанры", "Отзыв"}), qPrintable(on));
        for (int p = 1; p <= Entries; ++p) {
            const bool t = on.contains(title(p));
            QCOMPARE(on.contains(review(p)), t);
            seen += t;
        }
        all << on;
    }
    QCOMPARE(seen, Entries);
    QStringList titles;
    for (int p = 1; p <= Entries; ++p)
        titles << title(p);
    QVERIFY(inOrder(all.join(QLatin1Char('\n')), titles));
    int pictures = 0;
    for (int p = 1; p <= Entries; ++p)
        pictures += pictured(p);
    QCOMPARE(imagesOf(pdf).size(), pictures);
}

void TestKarvPdf::shownByFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("one entry's review") << QStringLiteral("ОТЗЫВ-7-") << QList<int>{7};
    QTest::newRow("a list item") << QStringLiteral("жанр-1") << QList<int>{1, 10, 11, 12, 13, 14};
    QTest::newRow("nothing") << QStringLiteral("нет такого") << QList<int>{};
}

void TestKarvPdf::shownByFilter()
{
    QFETCH(QString, filter);
    QFETCH(QList<int>, shown);
    const QString pdf = dir_.filePath(QStringLiteral("фильтр.pdf"));
    const Run r = run(QStringLiteral(KARVTOOL), {QStringLiteral("pdf"), karv_, QStringLiteral("--to"), pdf,
                                                 QStringLiteral("--shown-filter"), filter});
    QCOMPARE(r.code, 0);
    const QString text = textOf(pdf);
    for (int p = 1; p <= Entries; ++p)
        QCOMPARE(text.contains(title(p)), shown.contains(p));
}

void TestKarvPdf::refusals()
{
    const QString pdf = dir_.filePath(QStringLiteral("нет.pdf"));
    // A cut karv is no PDF; nothing is written.
    QFile whole(karv_);
    whole.open(QIODevice::ReadOnly);
    const QString cut = dir_.filePath(QStringLiteral("обрезан.karv"));
    QFile out(cut);
    out.open(QIODevice::WriteOnly);
    out.write(whole.readAll().left(300));
    out.close();
    Run r = run(QStringLiteral(KARVTOOL), {QStringLiteral("pdf"), cut, QStringLiteral("--to"), pdf});
    QCOMPARE(r.code, 1);
    QVERIFY(QString::fromUtf8(r.err).contains(QStringLiteral("повреждён")));
    QVERIFY(!QFile::exists(pdf));
    r = run(QStringLiteral(KARVTOOL), {QStringLiteral("pdf"), karv_});
    QCOMPARE(r.code, 2);
    r = run(QStringLiteral(KARVTOOL), {QStringLiteral("pdf"), karv_, QStringLiteral("--to"), pdf,
                                       QStringLiteral("--cards"), QStringLiteral("--table")});
    QCOMPARE(r.code, 2);
    QVERIFY(!QFile::exists(pdf));
}

// A cover swapped for a FIFO (which must not block the writing) and one whose header claims
// more pixels than all pictures together may take are left out; the others are drawn.
void TestKarvPdf::hostileCoversAreLeftOut()
{
    QTemporaryDir dir;
    const QString karv = makeKarv(QDir(dir.path()));
    const QString fifo = dir.filePath(QStringLiteral("Книги/обложка1.png"));
    QVERIFY(QFile::remove(fifo));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QFile claim(dir.filePath(QStringLiteral("Книги/обложка2.png")));
    QVERIFY(claim.open(QIODevice::WriteOnly | QIODevice::Truncate));
    claim.write(picturetest::claimingPng(30000, 30000));
    claim.close();
    const QString pdf = dir.filePath(QStringLiteral("таблица.pdf"));
    const Run r = run(QStringLiteral(KARVTOOL), {QStringLiteral("pdf"), karv, QStringLiteral("--to"), pdf,
                                                 QStringLiteral("--table")});
    QCOMPARE(r.code, 0);
    int pictures = 0;
    for (int p = 3; p <= Entries; ++p)
        pictures += pictured(p);
    QCOMPARE(imagesOf(pdf).size(), pictures);
}

QTEST_GUILESS_MAIN(TestKarvPdf)
#include "tst_karvpdf.moc"
