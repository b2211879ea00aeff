#include "karv/csvimport.h"

#include <QRegularExpression>
#include <QSize>
#include <QStringDecoder>
#include <algorithm>

#include "karv/karvinput.h"
#include "karv/textborder.h"
#include "karv/utf8text.h"

namespace csvimport {
namespace {

const QByteArray Bom("\xEF\xBB\xBF");

// Where the next of a few characters stands in a text, each found by Qt's vectorised search
// and remembered until the reading passes it, so that the text is searched once for each.
class NextOf {
public:
    NextOf(const QString& text, QChar sep) : text_(text), chars_{QLatin1Char('"'), QLatin1Char('\r'), QLatin1Char('\n'), sep} {}
    enum { Quote = 1, Cr = 2, Lf = 4, Sep = 8 };
    // The first place from `from` on that holds one of the characters in `which`, or the
    // text's length.
    qsizetype find(qsizetype from, int which)
    {
        qsizetype first = text_.size();
        for (int k = 0; k < 4; ++k) {
            if (!(which & (1 << k)))
                continue;
            if (at_[k] < from) {
                const qsizetype found = QStringView(text_).indexOf(chars_[k], from);
                at_[k] = found < 0 ? text_.size() : found;
            }
            first = std::min(first, at_[k]);
        }
        return first;
    }

private:
    const QString& text_;
    QChar chars_[4];
    qsizetype at_[4] = {-1, -1, -1, -1};
};

struct Records {
    QList<QStringList> records;
    QList<int> lines;   // the line of the file each record begins on, from 1
};

// A text as the message shows one character the karv cannot hold.
QString shownCharacter(const QString& text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size())
        return QStringLiteral("«%1»").arg(text.mid(at, 2));
    if (c.unicode() < 32 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
        return QStringLiteral("с кодом %1").arg(c.unicode());
    return QStringLiteral("«%1»").arg(c);
}

// Why a text cannot go into the karv as it is; empty when it can.
QString textProblem(const QString& text)
{
    const qsizetype bad = textborder::firstUncarried(text);
    if (bad >= 0)
        return QStringLiteral("знак %1, которого карв не хранит (текст карва — в кодировке "
                              "Windows-1251)")
            .arg(shownCharacter(text, bad));
    return QString();
}

bool isWholeNumber(const QString& value)
{
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]{1,6}$"));
    if (!whole.match(value).hasMatch())
        return false;
    const int n = value.toInt();
    return n >= MinNumber && n <= MaxNumber;
}

Records records(const QString& text, QChar sep, QString* error)
{
    Records out;
    QStringList record;
    QString field;
    bool quoted = false;      // inside a quoted field
    bool closed = false;      // a quoted field's closing quote was read
    bool started = false;     // the record holds anything yet
    int line = 1;
    int recordLine = 1;
    int quoteLine = 1;
    const qsizetype n = text.size();

    auto endField = [&] {
        record << field;
        field.clear();
        closed = false;
    };
    auto endRecord = [&] {
        endField();
        // A blank line is no record.
        if (!(record.size() == 1 && record.front().isEmpty() && !started)) {
            out.records << record;
            out.lines << recordLine;
        }
        // The next record is as long as this one, as a table's records are.
        const qsizetype width = record.size();
        record.clear();
        record.reserve(width);
        started = false;
    };

    // Fields are cut from the text a run at a time: a quoted field up to its next quote or
    // line break, an unquoted one up to the next separator or line break.
    const QChar* d = text.constData();
    NextOf next(text, sep);
    for (qsizetype i = 0; i < n; ++i) {
        if (quoted) {
            const qsizetype end = next.find(i, NextOf::Quote | NextOf::Cr | NextOf::Lf);
            field.append(d + i, end - i);
            if (end == n)
                break;
            i = end;
        }
        const QChar c = d[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                    closed = true;
                }
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // Every line break of a value is CR LF, as the karv keeps it.
                if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                    ++i;
                field += QStringLiteral("\r\n");
                ++line;
            }
            continue;
        }
        if (c == sep) {
            endField();
            started = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRecord();
            ++line;
            recordLine = line;
        } else if (closed) {
            *error = QStringLiteral("в строке %1 после закрывающей кавычки стоит «%2», а не "
                                    "разделитель")
                         .arg(line)
                         .arg(c);
            return {};
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
            started = true;
            quoteLine = line;
        } else {
            // A quote inside an unquoted field is taken as it stands.
            const qsizetype end = next.find(i + 1, NextOf::Sep | NextOf::Cr | NextOf::Lf);
            field.append(d + i, end - i);
            started = true;
            i = end - 1;
        }
    }
    if (quoted) {
        *error = QStringLiteral("кавычка, открытая в строке %1, не закрыта до конца файла")
                     .arg(quoteLine);
        return {};
    }
    if (started || !field.isEmpty())
        endRecord();
    return out;
}

} // namespace

// The text of the bytes decoded once: as UTF-8 (after a byte-order mark, which is left out)
// unless the bytes are to be Windows-1251, or are not UTF-8 and hold no mark; `valid` tells
// whether the bytes were valid UTF-8 where they were read as such.
QString decodeOnce(const QByteArray& bytes, Encoding wanted, Encoding* used, bool* valid)
{
    Encoding take = wanted;
    QString text;
    bool ok = true;
    if (take != Encoding::Cp1251) {
        const bool marked = bytes.startsWith(Bom);
        const QByteArrayView body = QByteArrayView(bytes).sliced(marked ? Bom.size() : 0);
        if (!utf8text::decodeCommon(body, text)) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            text = utf8(body);
            ok = !utf8.hasError();
        }
        if (take == Encoding::Detect)
            take = marked || ok ? Encoding::Utf8 : Encoding::Cp1251;
    }
    if (take == Encoding::Cp1251)
        text = textborder::fromCp1251(bytes);
    if (used)
        *used = take;
    if (valid)
        *valid = ok;
    return text;
}

QString decode(const QByteArray& bytes, Encoding wanted, Encoding* used)
{
    return decodeOnce(bytes, wanted, used, nullptr);
}

QChar detectSeparator(const QString& text)
{
    int commas = 0;
    int semicolons = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\r') || c == QLatin1Char('\n')))
            break;
        else if (!quoted && c == QLatin1Char(','))
            ++commas;
        else if (!quoted && c == QLatin1Char(';'))
            ++semicolons;
    }
    return semicolons > commas ? QLatin1Char(';') : QLatin1Char(',');
}

std::variant<QList<QStringList>, QString> parseRecords(const QString& text, QChar separator)
{
    QString error;
    Records r = records(text, separator, &error);
    if (!error.isEmpty())
        return error;
    return r.records;
}

std::variant<Table, QString> readTable(const QByteArray& bytes, Encoding wanted)
{
    bool valid = true;
    const QString text = decodeOnce(bytes, wanted, nullptr, &valid);
    if (wanted == Encoding::Utf8 && !valid)
        return QStringLiteral("файл не в кодировке UTF-8");
    QString error;
    const Records r = records(text, detectSeparator(text), &error);
    if (!error.isEmpty())
        return error;
    if (r.records.isEmpty())
        return QStringLiteral("в файле нет ни одной строки");

    const QStringList& headers = r.records.front();
    const qsizetype columns = headers.size();
    if (columns > MaxColumns)
        return QStringLiteral("в таблице %1 столбцов, а полей в карве не больше %2")
            .arg(columns)
            .arg(MaxColumns);
    const qsizetype entries = r.records.size() - 1;
    if (entries > karv::MaxEntries)
        return QStringLiteral("в таблице %1 строк с записями, а записей в карве не больше %2")
            .arg(entries)
            .arg(karv::MaxEntries);

    Table t;
    for (qsizetype c = 0; c < columns; ++c) {
        const QString& h = headers.at(c);
        if (h.trimmed().isEmpty())
            return QStringLiteral("у столбца %1 нет заглавия в первой строке").arg(c + 1);
        if (h.contains(QLatin1Char('\r')) || h.contains(QLatin1Char('\n')))
            return QStringLiteral("заглавие столбца %1 занимает несколько строк").arg(c + 1);
        if (const QString p = textProblem(h); !p.isEmpty())
            return QStringLiteral("в заглавии столбца %1 %2").arg(c + 1).arg(p);
        t.columns.append({h, karv::KindPhrase});
    }
    for (qsizetype e = 1; e < r.records.size(); ++e) {
        const QStringList& row = r.records.at(e);
        if (row.size() != columns)
            return QStringLiteral("в строке %1 полей %2, а столбцов в заглавии %3")
                .arg(r.lines.at(e))
                .arg(row.size())
                .arg(columns);
        for (qsizetype c = 0; c < columns; ++c)
            if (const QString p = textProblem(row.at(c)); !p.isEmpty())
                return QStringLiteral("в строке %1, столбце «%2» %3")
                    .arg(r.lines.at(e))
                    .arg(headers.at(c), p);
        t.rows.append(row);
    }

    // A column with a line break in a value is a text; one whose values are all whole
    // numbers (empty ones aside, at least one given) is a number; any other a phrase.
    for (qsizetype c = 0; c < columns; ++c) {
        bool lines = false;
        bool numbers = true;
        bool any = false;
        for (const QStringList& row : std::as_const(t.rows)) {
            const QString& v = row.at(c);
            lines = lines || v.contains(QLatin1Char('\n'));
            if (!v.isEmpty()) {
                any = true;
                numbers = numbers && isWholeNumber(v);
            }
        }
        t.columns[c].kind = lines ? karv::KindText
                                  : numbers && any ? karv::KindNumber : karv::KindPhrase;
    }
    return t;
}

Placement placeBoxes(const Table& t)
{
    // Sizes in twips: the value areas as the kinds make them, the header above the value
    // guessed from its length (the label sizes itself to the face of the desktop).
    constexpr int Left = 2200;       // the free part of the window, as new boxes use it
    constexpr int Top = 900;
    constexpr int ColumnGap = 200;
    constexpr int RowGap = 150;
    constexpr int HeaderHeight = 195;
    constexpr int LineHeight = 300;
    constexpr int TextHeight = 1300;
    constexpr int Frame = 120;       // the client's right and bottom margin
    constexpr int Caption = karv::DesignHeight - 7035;   // title bar and menu of the window
    auto size = [](const Column& c) {
        const int value = c.kind == karv::KindText ? 3000 : c.kind == karv::KindNumber ? 500 : 1700;
        const int header = std::min<int>(6000, static_cast<int>(c.header.size()) * 110 + 60);
        const int height = HeaderHeight + (c.kind == karv::KindText ? TextHeight : LineHeight);
        return QSize(std::max(value, header), height);
    };

    // The boxes in rows no wider than `right`: their places, the right edge of the widest row
    // and the window height that holds them.
    struct Grid {
        QList<QPoint> places;
        int widest = 0;
        int height = 0;
    };
    auto grid = [&](int right) {
        Grid g;
        int x = Left;
        int y = Top;
        int rowHeight = 0;
        for (const Column& c : t.columns) {
            const QSize s = size(c);
            if (x > Left && x + s.width() > right) {
                x = Left;
                y += rowHeight;
                rowHeight = 0;
            }
            g.places << QPoint(x, y);
            g.widest = std::max(g.widest, x + s.width());
            x += s.width() + ColumnGap;
            rowHeight = std::max(rowHeight, s.height() + RowGap);
        }
        g.height = y + rowHeight + Caption + Frame;
        return g;
    };
    // Wider rows first, up to what a common screen shows (1280 pixels at 96 DPI), so that a
    // table of many columns fills the window's breadth before its height; then, when even the
    // tallest window the file records would not hold them, wider still.
    constexpr int Screen = 19200;
    int right = karv::DesignWidth - 2 * Frame;
    Grid g = grid(right);
    while (g.height > karv::DesignHeight && right + 1500 <= Screen - 2 * Frame)
        g = grid(right += 1500);
    while (g.height > karv::MaxTwips && right + 1500 <= karv::MaxTwips - 2 * Frame)
        g = grid(right += 1500);
    Placement out;
    out.places = g.places;
    out.formWidth = std::clamp(g.widest + 2 * Frame, int{karv::DesignWidth}, int{karv::MaxTwips});
    out.formHeight = std::clamp(g.height, int{karv::DesignHeight}, int{karv::MaxTwips});
    return out;
}

void fillKarv(const Table& t, const QString& name, karv::KarvState& s)
{
    const Placement at = placeBoxes(t);
    const int boxes = static_cast<int>(t.columns.size());
    s.KarvName = name;
    s.BoxCount = static_cast<std::int16_t>(boxes);
    for (int b = 1; b <= karv::MaxBoxes; ++b) {
        karv::BoxFormat f;
        if (b <= boxes) {
            const Column& c = t.columns.at(b - 1);
            const QPoint place = at.places.at(b - 1);
            f = {static_cast<std::int16_t>(c.kind), c.header, 1, QString(),
                 static_cast<std::int16_t>(place.x()), static_cast<std::int16_t>(place.y())};
        }
        s.Format(b) = f;
        s.OutOrder(b) = static_cast<std::int16_t>(b);
    }
    s.TitleBox = boxes > 0 ? 1 : karv::NoTitleBox;
    s.FormWidth = static_cast<std::int16_t>(at.formWidth);
    s.FormHeight = static_cast<std::int16_t>(at.formHeight);
    s.EntryCount = static_cast<std::int16_t>(t.rows.size());
    for (int p = 1; p <= s.EntryCount; ++p) {
        s.EntryOrder(p) = static_cast<std::int16_t>(p);
        const QStringList& row = t.rows.at(p - 1);
        for (int b = 1; b <= boxes; ++b)
            s.Values(p, b) = row.at(b - 1);
    }
    s.Editable = true;
    s.FormEdit = true;
    s.Changed = false;
}

} // namespace csvimport
