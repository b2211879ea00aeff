#include "output/karvprint.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>

#include "databox/picturefile.h"
#include "output/pictureread.h"
#include "karv/listvalue.h"

namespace karvprint {

namespace {

using boxgeometry::Rect;
using boxgeometry::Size;

// The window's 8-point face, in twips: the painter works in twips throughout.
constexpr int FaceTwips = 160;
constexpr double CardGap = 240;
constexpr double CellPad = 60;
// A picture at its natural size (a pixel of the screen is 15 twips) is kept within three
// inches on a card and one inch in the table; it is drawn at its own resolution all the same.
constexpr double TwipsPerPixel = 15;
constexpr double CardPictureMost = 4320;
constexpr double TablePictureMost = 1440;
const QColor Line(0x80, 0x80, 0x80);
const QString Ellipsis = QStringLiteral("…");

QRectF rectOf(const Rect& r) { return QRectF(r.left, r.top, r.width, r.height); }

QString lines(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

// Draws `text` into `r`, wrapped at word boundaries when `wrap`; what does not fit ends with
// "…" on the last line that does.
void drawFitted(QPainter& p, const QRectF& r, const QString& text, bool wrap)
{
    if (r.width() <= 0 || r.height() <= 0 || text.isEmpty())
        return;
    const QFontMetricsF fm(p.font());
    QString flowing = lines(text);
    if (!wrap) {
        const QString first = flowing.section(QLatin1Char('\n'), 0, 0);
        const bool more = first.size() < flowing.size();
        QString shown = fm.elidedText(first, Qt::ElideRight, r.width());
        if (more && !shown.endsWith(Ellipsis))
            shown = fm.elidedText(first + Ellipsis + Ellipsis, Qt::ElideRight, r.width());
        p.drawText(QPointF(r.left(), r.top() + fm.ascent()), shown);
        return;
    }
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowing, p.font(), p.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    struct Laid {
        int start, length;
        double y;
    };
    std::vector<Laid> laid;
    double y = 0;
    bool cut = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(r.width());
        if (y + fm.height() > r.height() + 0.5) {
            cut = true;
            break;
        }
        laid.push_back({line.textStart(), line.textLength(), y});
        y += fm.height();
    }
    layout.endLayout();
    if (laid.empty())
        return;
    for (std::size_t i = 0; i < laid.size(); ++i) {
        QString piece = flowing.mid(laid[i].start, laid[i].length);
        if (i + 1 == laid.size() && cut) {
            piece = flowing.mid(laid[i].start);
            piece.replace(QChar::LineSeparator, QLatin1Char(' '));
            piece = fm.elidedText(piece + Ellipsis + Ellipsis, Qt::ElideRight, r.width());
        } else {
            while (!piece.isEmpty() && (piece.back() == QChar::LineSeparator || piece.back() == u' '))
                piece.chop(1);
        }
        p.drawText(QPointF(r.left(), r.top() + laid[i].y + fm.ascent()), piece);
    }
}

// The pictures of the entries, read once each, within the bounds of the boxes' pictures.
class Pictures {
public:
    explicit Pictures(const QStringList& folders) : folders_(folders) {}
    const QImage& of(const QString& value)
    {
        auto it = cache_.find(value);
        if (it != cache_.end())
            return *it;
        QImage image;
        if (!value.isEmpty()) {
            const picturefile::Found f = picturefile::resolve(value, folders_);
            if (f.found)
                image = pictureread::readBounded(f.path);
        }
        return *cache_.insert(value, image);
    }
    // Only the pictures of the page being painted are kept.
    void forget() { cache_.clear(); }

private:
    QStringList folders_;
    QHash<QString, QImage> cache_;
};

Size naturalSize(const QImage& image, double most)
{
    if (image.isNull())
        return {};
    double w = image.width() * TwipsPerPixel, h = image.height() * TwipsPerPixel;
    const double over = std::max(w, h) / most;
    if (over > 1) {
        w /= over;
        h /= over;
    }
    return {w, h};
}

void drawPicture(QPainter& p, const QRectF& box, const QImage& image)
{
    if (image.isNull() || box.width() <= 0 || box.height() <= 0)
        return;
    const QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF at(box.left() + (box.width() - fitted.width()) / 2,
                    box.top() + (box.height() - fitted.height()) / 2, fitted.width(), fitted.height());
    p.drawImage(at, image);
}

class CardMeasure : public printlayout::Measure {
public:
    CardMeasure(const karv::KarvState& s, int row, const QFont& plain, const QFont& bold,
                Pictures& pictures)
        : s_(s), row_(row), plain_(plain), bold_(bold), pictures_(pictures)
    {
    }
    Size header(int b) const override
    {
        const QFontMetricsF fm(b == s_.TitleBox ? bold_ : plain_);
        return {std::ceil(fm.horizontalAdvance(s_.Format(b).Header)), std::ceil(fm.height())};
    }
    Size picture(int b) const override
    {
        const QImage& image = pictures_.of(s_.Values(row_, b));
        if (image.isNull())
            return {boxgeometry::EmptyMinWidth, boxgeometry::EmptyMinHeight};
        return naturalSize(image, CardPictureMost);
    }

private:
    const karv::KarvState& s_;
    int row_;
    const QFont& plain_;
    const QFont& bold_;
    Pictures& pictures_;
};

void drawCard(QPainter& p, const karv::KarvState& s, int row, const printlayout::Card& card,
              const QFont& plain, const QFont& bold, Pictures& pictures)
{
    for (const printlayout::PlacedBox& placed : card.boxes) {
        const int b = placed.box;
        const karv::BoxFormat& f = s.Format(b);
        const boxgeometry::Layout& l = placed.layout;
        const QString& value = s.Values(row, b);
        p.save();
        p.translate(placed.left, placed.top);
        p.setFont(b == s.TitleBox ? bold : plain);
        p.setPen(Qt::black);
        drawFitted(p, rectOf(l.Hed), f.Header, false);
        p.setFont(plain);
        p.setPen(Line);
        const int kind = f.Kind == karv::KindNumber ? int(karv::KindPhrase) : int(f.Kind);
        if (l.showFras)
            p.drawRect(rectOf(l.Fras));
        if (l.showTex)
            p.drawRect(rectOf(l.Tex));
        if (l.showLis)
            p.drawRect(rectOf(l.Lis));
        if (l.showBorder)
            p.drawRect(rectOf(l.Border));
        p.setPen(Qt::black);
        const auto inner = [](const Rect& r) {
            return QRectF(r.left + 30, r.top + 15, std::max(0.0, r.width - 60), std::max(0.0, r.height - 30));
        };
        switch (kind) {
        case karv::KindPhrase:
            drawFitted(p, inner(l.Fras), value, false);
            break;
        case karv::KindText:
            drawFitted(p, inner(l.Tex), value, true);
            break;
        case karv::KindList:
            drawFitted(p, inner(l.Lis), karv::listItems(value).join(QLatin1Char('\n')), true);
            break;
        case karv::KindPicture: {
            const QImage& image = pictures.of(value);
            if (image.isNull())
                drawFitted(p, inner(l.Border), picturefile::missingText(value, false), true);
            else  // the picture stands inside its frame
                drawPicture(p, QRectF(l.Border.left + boxgeometry::Frame / 2 + l.Pic.left,
                                      l.Border.top + boxgeometry::Frame / 2 + l.Pic.top,
                                      l.Pic.width, l.Pic.height),
                            image);
            break;
        }
        default: break;
        }
        p.restore();
    }
}

struct Page {
    double width = 0, height = 0;
};

Page beginPage(QPainter& p, QPagedPaintDevice& device)
{
    const double kx = device.logicalDpiX() / 1440.0, ky = device.logicalDpiY() / 1440.0;
    p.resetTransform();
    p.scale(kx, ky);
    return {device.width() / kx, device.height() / ky};
}

bool paintCards(QPainter& p, QPagedPaintDevice& device, const karv::KarvState& s, const Job& job,
                const QFont& plain, const QFont& bold)
{
    Page page = beginPage(p, device);
    Pictures pictures(job.pictureFolders);
    std::vector<printlayout::Card> cards;
    std::vector<Size> sizes;
    cards.reserve(job.positions.size());
    for (int pos : job.positions) {
        const int row = s.EntryOrder(pos);
        CardMeasure measure(s, row, plain, bold, pictures);
        cards.push_back(printlayout::cardOf(s, measure));
        sizes.push_back({cards.back().bounds.width, cards.back().bounds.height});
        pictures.forget();
    }
    const std::vector<printlayout::Placed> placed =
        printlayout::placeCards(sizes, page.width, page.height, CardGap);
    int onPage = 0;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const printlayout::Placed& at = placed[i];
        if (at.page != onPage) {
            pictures.forget();
            if (!device.newPage())
                return false;
            page = beginPage(p, device);
            onPage = at.page;
        }
        const printlayout::Card& card = cards[i];
        p.save();
        p.translate(at.left, at.top);
        p.scale(at.scale, at.scale);
        p.translate(-card.bounds.left, -card.bounds.top);
        drawCard(p, s, s.EntryOrder(job.positions[i]), card, plain, bold, pictures);
        p.restore();
    }
    return true;
}

QString cellText(const karv::KarvState& s, int row, int b)
{
    const QString& v = s.Values(row, b);
    switch (s.Format(b).Kind) {
    case karv::KindWord: return QString();
    case karv::KindList: return karv::listItems(v).join(QLatin1Char('\n'));
    case karv::KindPicture: return QString();
    default: return lines(v);
    }
}

bool paintTable(QPainter& p, QPagedPaintDevice& device, const karv::KarvState& s, const Job& job,
                const QFont& plain, const QFont& bold)
{
    Page page = beginPage(p, device);
    std::vector<int> columns;
    for (int k = 1; k <= karv::MaxBoxes; ++k) {
        const int b = s.OutOrder(k);
        if (b >= 1 && b <= s.BoxCount && std::find(columns.begin(), columns.end(), b) == columns.end())
            columns.push_back(b);
    }
    if (columns.empty())
        return true;
    const QFontMetricsF plainMetrics(plain), boldMetrics(bold);
    Pictures pictures(job.pictureFolders);
    // Each column wants its header and its longest line, up to a few inches.
    std::vector<double> wanted;
    for (int b : columns) {
        double w = boldMetrics.horizontalAdvance(s.Format(b).Header);
        for (int pos : job.positions) {
            const QString text = cellText(s, s.EntryOrder(pos), b);
            for (const QString& line : text.split(QLatin1Char('\n')))
                w = std::max(w, std::min(4320.0, plainMetrics.horizontalAdvance(line)));
            if (w >= 4320)
                break;
        }
        if (s.Format(b).Kind == karv::KindPicture)
            w = std::max(w, TablePictureMost);
        wanted.push_back(std::ceil(w) + 2 * CellPad + 1);
    }
    const std::vector<double> widths = printlayout::columnWidths(wanted, page.width, 900);
    const auto cellRect = [&](std::size_t c, double top, double height) {
        double left = 0;
        for (std::size_t i = 0; i < c; ++i)
            left += widths[i];
        return QRectF(left, top, widths[c], height);
    };
    // The height of a cell's text wrapped to `width`, at most `most`: a text whose advance
    // alone fills that many lines is not laid out to learn it.
    const auto textHeight = [&](const QFontMetricsF& fm, const QString& text, double width,
                                double most = 1e7) {
        if (text.isEmpty())
            return fm.height();
        if (std::floor(fm.horizontalAdvance(text) / std::max(1.0, width)) * fm.height() >= most)
            return most;
        return fm.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e7),
                               Qt::TextWordWrap | Qt::TextWrapAnywhere, text).height();
    };
    double headerHeight = 0;
    for (std::size_t c = 0; c < columns.size(); ++c)
        headerHeight = std::max(headerHeight, textHeight(boldMetrics, s.Format(columns[c]).Header,
                                                         widths[c] - 2 * CellPad));
    headerHeight += 2 * CellPad;
    headerHeight = std::min(headerHeight, page.height / 3);
    const double rowRoom = page.height - headerHeight;
    std::vector<double> heights;
    for (int pos : job.positions) {
        const int row = s.EntryOrder(pos);
        double h = plainMetrics.height();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int b = columns[c];
            if (s.Format(b).Kind == karv::KindPicture) {
                const QImage& image = pictures.of(s.Values(row, b));
                const Size n = naturalSize(image, TablePictureMost);
                if (n.width > 0)
                    h = std::max(h, std::min(n.height, n.height * (widths[c] - 2 * CellPad) / n.width));
                pictures.forget();
            } else {
                h = std::max(h, textHeight(plainMetrics, cellText(s, row, b), widths[c] - 2 * CellPad,
                                           rowRoom));
            }
        }
        heights.push_back(std::min(h + 2 * CellPad, rowRoom));
    }
    const std::vector<int> pages = printlayout::pageRows(heights, page.height, headerHeight);
    const auto drawHeader = [&] {
        p.setFont(bold);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const QRectF r = cellRect(c, 0, headerHeight);
            p.fillRect(r, QColor(0xe8, 0xe8, 0xe8));
            p.setPen(Line);
            p.drawRect(r);
            p.setPen(Qt::black);
            drawFitted(p, r.adjusted(CellPad, CellPad, -CellPad, -CellPad), s.Format(columns[c]).Header, true);
        }
        p.setFont(plain);
    };
    drawHeader();
    int onPage = 0;
    double y = headerHeight;
    for (std::size_t i = 0; i < job.positions.size(); ++i) {
        if (pages[i] != onPage) {
            if (!device.newPage())
                return false;
            page = beginPage(p, device);
            onPage = pages[i];
            y = headerHeight;
            drawHeader();
        }
        const int row = s.EntryOrder(job.positions[i]);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int b = columns[c];
            const QRectF r = cellRect(c, y, heights[i]);
            p.setPen(Line);
            p.drawRect(r);
            p.setPen(Qt::black);
            const QRectF inside = r.adjusted(CellPad, CellPad, -CellPad, -CellPad);
            if (s.Format(b).Kind == karv::KindPicture) {
                const QImage& image = pictures.of(s.Values(row, b));
                if (image.isNull())
                    drawFitted(p, inside, s.Values(row, b), true);
                else
                    drawPicture(p, inside, image);
                pictures.forget();
            } else {
                drawFitted(p, inside, cellText(s, row, b), true);
            }
        }
        y += heights[i];
    }
    return true;
}

} // namespace

bool paint(QPagedPaintDevice& device, const karv::KarvState& s, const Job& job)
{
    QPainter p;
    if (!p.begin(&device))
        return false;
    QFont plain = job.font;
    plain.setPixelSize(FaceTwips);
    // Glyph outlines, not hinted to a screen's pixels: the page has none.
    plain.setHintingPreference(QFont::PreferNoHinting);
    QFont bold = plain;
    bold.setBold(true);
    p.setFont(plain);
    QPen pen(Line);
    pen.setWidthF(10);
    p.setPen(pen);
    const bool done = job.form == printlayout::Form::Cards ? paintCards(p, device, s, job, plain, bold)
                                                           : paintTable(p, device, s, job, plain, bold);
    p.end();
    return done;
}

QByteArray pdfBytes(const karv::KarvState& s, const Job& job)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(s.KarvName);
        writer.setCreator(QStringLiteral("Ordolin"));
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        if (!paint(writer, s, job))
            return {};
    }
    return bytes;
}

} // namespace karvprint
