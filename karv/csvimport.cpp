#include "karv/csvimport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSize>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

#include "karv/karvinput.h"
#include "karv/nativename.h"
#include "karv/textborder.h"
#include "karv/utf8text.h"

namespace csvimport {
namespace {

const QByteArray Bom("\xEF\xBB\xBF");

// The first byte of `bytes` that is no part of valid UTF-8, or -1.
qsizetype firstBadUtf8(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const int n = utf8text::sequenceLength(bytes.constData(), bytes.size(), i);
        if (n == 0)
            return i;
        i += n;
    }
    return -1;
}

// How many letters of the Russian alphabet `bytes` hold as UTF-8, when they are valid UTF-8
// throughout; 0 otherwise.
int utf8RussianLetters(const QByteArray& bytes)
{
    int letters = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        const int n = utf8text::sequenceLength(bytes.constData(), bytes.size(), i);
        if (n == 0)
            return 0;
        if (n == 2) {
            const auto a = static_cast<unsigned char>(bytes.at(i));
            const auto b = static_cast<unsigned char>(bytes.at(i + 1));
            if ((a == 0xD0 && (b == 0x81 || b >= 0x90)) || (a == 0xD1 && (b <= 0x8F || b == 0x91)))
                ++letters;
        }
        i += n;
    }
    return letters;
}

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

// Why a text cannot go into the karv as it is; empty when it can. The control codes of
// 0x80..0x9F are refused with the others, though the file could carry U+0098.
QString textProblem(const QString& text)
{
    qsizetype bad = textborder::firstUncarried(text);
    const qsizetype control = text.indexOf(QChar(0x98));
    if (control >= 0 && (bad < 0 || control < bad))
        bad = control;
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

QString encodingName(Encoding e)
{
    return e == Encoding::Cp1251 ? QStringLiteral("Windows-1251") : QStringLiteral("UTF-8");
}

// The separator of the table from the bytes of its first record.
char separatorOf(const char* s, qsizetype n)
{
    int commas = 0;
    int semicolons = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = s[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\r' || c == '\n'))
            break;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    return semicolons > commas ? ';' : ',';
}

// Reads the table record by record straight from the bytes (the separators, quotes and line
// ends are the same bytes in both encodings) and stops at the first thing that cannot go into
// a karv: a header row of more columns than boxes, a record past the last entry, a row longer
// or shorter than the header row, a field not valid in the encoding. So no table is read
// further than what a karv can hold, and only the fields kept are ever decoded.
class Reader {
public:
    Reader(const char* s, qsizetype n, Encoding encoding, bool detected)
        : s_(s), n_(n), encoding_(encoding), detected_(detected), sep_(separatorOf(s, n))
    {
    }

    std::variant<Table, QString> read()
    {
        if (!parse())
            return error_;
        if (headers_.isEmpty())
            return QStringLiteral("в файле нет ни одной строки");
        Table t;
        t.rows = std::move(rows_);
        for (const QString& h : std::as_const(headers_))
            t.columns.append({h, karv::KindPhrase});
        return t;
    }

private:
    bool fail(const QString& why)
    {
        error_ = why;
        return false;
    }

    // Where a field stands, for a message.
    QString place(qsizetype column) const
    {
        if (headers_.isEmpty())
            return QStringLiteral("в заглавии столбца %1").arg(column + 1);
        return QStringLiteral("в строке %1, столбце «%2»").arg(recordLine_).arg(headers_.at(column));
    }

    // The text of the field's bytes, or nothing with the error set.
    std::optional<QString> decodeField(qsizetype column)
    {
        if (encoding_ == Encoding::Utf8) {
            // Ordinary UTF-8 is checked and decoded in one pass by the vectors; anything else
            // is looked at byte by byte.
            QString quick;
            if (utf8text::decodeCommon(field_, quick))
                return quick;
            const qsizetype bad = firstBadUtf8(field_);
            if (bad >= 0) {
                fail(badByte(column, static_cast<unsigned char>(field_.at(bad))));
                return std::nullopt;
            }
            return QString::fromUtf8(field_);
        }
        // Read as Windows-1251, text that is plainly UTF-8 would come out garbled.
        if (detected_ && utf8RussianLetters(field_) >= 2) {
            fail(QStringLiteral("%1 текст в кодировке UTF-8, а остальной файл — в Windows-1251; "
                                "сохраните таблицу в одной кодировке")
                     .arg(place(column)));
            return std::nullopt;
        }
        if (field_.contains('\x98')) {
            fail(badByte(column, 0x98));
            return std::nullopt;
        }
        return textborder::fromCp1251(field_);
    }

    QString badByte(qsizetype column, unsigned byte) const
    {
        return QStringLiteral("%1 байт 0x%2, которого нет в кодировке %3%4")
            .arg(place(column))
            .arg(byte, 2, 16, QLatin1Char('0'))
            .arg(encodingName(encoding_),
                 detected_ ? QStringLiteral(", а в ней записан остальной файл; сохраните "
                                            "таблицу в одной кодировке")
                           : QString());
    }

    bool endField()
    {
        const qsizetype column = record_.size();
        const bool header = headers_.isEmpty();
        if (header && column >= MaxColumns)
            return fail(QStringLiteral("в таблице больше %1 столбцов, а полей в карве не больше %1")
                            .arg(MaxColumns));
        if (!header && column >= headers_.size())
            return fail(QStringLiteral("в строке %1 полей больше, чем столбцов в заглавии (%2)")
                            .arg(recordLine_)
                            .arg(headers_.size()));
        if (!header && rows_.size() >= karv::MaxEntries)
            return fail(QStringLiteral("в таблице больше %1 строк с записями, а записей в карве "
                                       "не больше %1")
                            .arg(karv::MaxEntries));
        const std::optional<QString> text = decodeField(column);
        // Emptied with its room kept for the next field (clear() would give the room back).
        field_.resize(0);
        closed_ = false;
        if (!text)
            return false;
        if (!header)
            if (const QString p = textProblem(*text); !p.isEmpty())
                return fail(QStringLiteral("%1 %2").arg(place(column), p));
        record_ << *text;
        return true;
    }

    bool endRecord()
    {
        // A blank line is no record.
        if (!started_ && field_.isEmpty()) {
            record_.clear();
            return true;
        }
        if (!endField())
            return false;
        started_ = false;
        if (headers_.isEmpty()) {
            for (qsizetype c = 0; c < record_.size(); ++c) {
                const QString& h = record_.at(c);
                if (h.trimmed().isEmpty())
                    return fail(QStringLiteral("у столбца %1 нет заглавия в первой строке").arg(c + 1));
                if (h.contains(QLatin1Char('\r')) || h.contains(QLatin1Char('\n')))
                    return fail(QStringLiteral("заглавие столбца %1 занимает несколько строк").arg(c + 1));
                if (const QString p = textProblem(h); !p.isEmpty())
                    return fail(QStringLiteral("в заглавии столбца %1 %2").arg(c + 1).arg(p));
            }
            headers_ = std::move(record_);
        } else {
            if (record_.size() != headers_.size())
                return fail(QStringLiteral("в строке %1 полей %2, а столбцов в заглавии %3")
                                .arg(recordLine_)
                                .arg(record_.size())
                                .arg(headers_.size()));
            rows_.append(std::move(record_));
        }
        record_.clear();
        record_.reserve(headers_.size());
        return true;
    }

    bool parse()
    {
        bool quoted = false;
        int line = 1;
        int quoteLine = 1;
        // A field's bytes go in a run at a time: a quoted field's up to its next quote or line
        // break, an unquoted one's up to the next separator or line break.
        const QByteArrayView all(s_, n_);
        qsizetype nextQuote = -1, nextCr = -1, nextLf = -1, nextSep = -1;
        const auto next = [&](qsizetype& cached, char c, qsizetype from) {
            if (cached < from) {
                const qsizetype found = all.indexOf(c, from);
                cached = found < 0 ? n_ : found;
            }
            return cached;
        };
        for (qsizetype i = 0; i < n_; ++i) {
            if (quoted) {
                const qsizetype end =
                    std::min({next(nextQuote, '"', i), next(nextCr, '\r', i), next(nextLf, '\n', i)});
                field_.append(s_ + i, end - i);
                if (end == n_)
                    break;
                i = end;
            }
            const char c = s_[i];
            if (quoted) {
                if (c == '"') {
                    if (i + 1 < n_ && s_[i + 1] == '"') {
                        field_ += c;
                        ++i;
                    } else {
                        quoted = false;
                        closed_ = true;
                    }
                } else if (c == '\r' || c == '\n') {
                    // Every line break of a value is CR LF, as the karv keeps it.
                    if (c == '\r' && i + 1 < n_ && s_[i + 1] == '\n')
                        ++i;
                    field_ += "\r\n";
                    ++line;
                }
                continue;
            }
            if (c == sep_) {
                if (!endField())
                    return false;
                started_ = true;
            } else if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < n_ && s_[i + 1] == '\n')
                    ++i;
                if (!endRecord())
                    return false;
                ++line;
                recordLine_ = line;
            } else if (closed_) {
                return fail(QStringLiteral("в строке %1 после закрывающей кавычки стоит «%2», а "
                                           "не разделитель")
                                .arg(line)
                                .arg(encoding_ == Encoding::Utf8
                                         ? QString::fromUtf8(s_ + i, std::max(1, utf8text::sequenceLength(s_, n_, i)))
                                         : textborder::fromCp1251(s_ + i, 1)));
            } else if (c == '"' && field_.isEmpty()) {
                quoted = true;
                started_ = true;
                quoteLine = line;
            } else {
                // A quote inside an unquoted field is taken as it stands.
                const qsizetype end =
                    std::min({next(nextSep, sep_, i + 1), next(nextCr, '\r', i + 1), next(nextLf, '\n', i + 1)});
                field_.append(s_ + i, end - i);
                started_ = true;
                i = end - 1;
            }
        }
        if (quoted)
            return fail(QStringLiteral("кавычка, открытая в строке %1, не закрыта до конца файла")
                            .arg(quoteLine));
        return endRecord();
    }

    const char* s_;
    qsizetype n_;
    Encoding encoding_;
    bool detected_;
    char sep_;
    QStringList headers_;
    QList<QStringList> rows_;
    QStringList record_;
    QByteArray field_;
    bool closed_ = false;    // a quoted field's closing quote was read
    bool started_ = false;   // the record holds anything yet
    int recordLine_ = 1;     // the line of the file the record begins on, from 1
    QString error_;
};

} // namespace

Encoding detectEncoding(const QByteArray& bytes)
{
    if (bytes.startsWith(Bom))
        return Encoding::Utf8;
    // Ordinary UTF-8 throughout, told by the vectors, holds no bad byte.
    if (utf8text::isCommon(bytes))
        return Encoding::Utf8;
    // Valid sequences against bytes that begin none: Windows-1251 text holds a valid pair now
    // and then ("Фё"), UTF-8 text with a row of another encoding holds a few bad bytes.
    qsizetype valid = 0;
    qsizetype bad = 0;
    const char* s = bytes.constData();
    for (qsizetype i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const int n = utf8text::sequenceLength(s, bytes.size(), i);
        if (n == 0) {
            ++bad;
            ++i;
        } else {
            ++valid;
            i += n;
        }
    }
    return bad == 0 || valid > bad ? Encoding::Utf8 : Encoding::Cp1251;
}

QString decode(const QByteArray& bytes, Encoding wanted, Encoding* used)
{
    const Encoding take = wanted == Encoding::Detect ? detectEncoding(bytes) : wanted;
    if (used)
        *used = take;
    if (take == Encoding::Cp1251)
        return textborder::fromCp1251(bytes);
    const QByteArray body = bytes.startsWith(Bom) ? bytes.mid(Bom.size()) : bytes;
    return QString::fromUtf8(body);
}

std::variant<Table, QString> readTable(const QByteArray& bytes, Encoding wanted)
{
    // The UTF-8 mark read as Windows-1251 would become «п»ї» before the first header and
    // every letter after it would be garbled.
    if (wanted == Encoding::Cp1251 && bytes.startsWith(Bom))
        return QStringLiteral("файл начинается меткой кодировки UTF-8 (BOM), а названа кодировка "
                              "Windows-1251; назовите utf-8 или не называйте кодировку");
    const Encoding take = wanted == Encoding::Detect ? detectEncoding(bytes) : wanted;
    const qsizetype skip = take == Encoding::Utf8 && bytes.startsWith(Bom) ? Bom.size() : 0;
    Reader reader(bytes.constData() + skip, bytes.size() - skip, take, wanted == Encoding::Detect);
    std::variant<Table, QString> read = reader.read();
    Table* t = std::get_if<Table>(&read);
    if (!t)
        return read;

    // A column with a line break in a value is a text; one whose values are all whole
    // numbers (empty ones aside, at least one given) is a number; any other a phrase.
    for (qsizetype c = 0; c < t->columns.size(); ++c) {
        bool lines = false;
        bool numbers = true;
        bool any = false;
        for (const QStringList& row : std::as_const(t->rows)) {
            const QString& v = row.at(c);
            lines = lines || v.contains(QLatin1Char('\n'));
            if (!v.isEmpty()) {
                any = true;
                numbers = numbers && isWholeNumber(v);
            }
        }
        t->columns[c].kind = lines ? karv::KindText
                                   : numbers && any ? karv::KindNumber : karv::KindPhrase;
    }
    return read;
}

QString nameOfTable(const QString& path)
{
    return QFileInfo(nativename::shown(path)).completeBaseName();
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
