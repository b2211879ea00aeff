#include "karv/karvfile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "karv/inparallel.h"
#include "karv/lockpass.h"
#include "karv/textborder.h"

namespace karvfile {
namespace {

using karv::KarvState;

const std::string VersionWord = "version ";

// The lines of a file, one at a time. A line ends at CR LF, or at a lone CR or LF as an
// edited file may have; the encoder never stores either inside a value.
class LineReader {
public:
    explicit LineReader(const QByteArray& bytes) : bytes_(bytes) {}

    std::optional<std::string> next()
    {
        std::string line;
        if (!next(line))
            return std::nullopt;
        return line;
    }

    // The next line into `line`, whose room is used again; false at the end of the file.
    bool next(std::string& line)
    {
        qsizetype from = 0, to = 0;
        if (!span(from, to))
            return false;
        line.assign(bytes_.constData() + from, bytes_.constData() + to);
        return true;
    }

    // Where the next line stands in the file, its line end left out; false at the end.
    bool span(qsizetype& from, qsizetype& to)
    {
        if (pos_ >= bytes_.size())
            return false;
        const char* const data = bytes_.constData();
        const auto rest = static_cast<std::size_t>(bytes_.size() - pos_);
        const auto* cr = static_cast<const char*>(std::memchr(data + pos_, '\r', rest));
        const auto* lf = static_cast<const char*>(
            std::memchr(data + pos_, '\n', cr ? static_cast<std::size_t>(cr - data - pos_) : rest));
        const char* const stop = lf ? lf : cr ? cr : data + bytes_.size();
        from = pos_;
        to = stop - data;
        pos_ = to;
        if (pos_ < bytes_.size() && data[pos_] == '\r') {
            ++pos_;
            if (pos_ < bytes_.size() && data[pos_] == '\n')
                ++pos_;
        } else if (pos_ < bytes_.size()) {
            ++pos_;
        }
        return true;
    }

    const char* data() const { return bytes_.constData(); }

    // Passes over n lines; stops at the end of the file, so a huge n costs no more than
    // the lines that are there.
    void skip(long long n)
    {
        for (long long i = 0; i < n && pos_ < bytes_.size(); ++i)
            next();
    }

private:
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};

std::optional<std::int16_t> decodeNumber(const Coder& cod, const std::string& line)
{
    try {
        return cod.Xxeh(line);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

// True when a text holds a CR without its LF or an LF without its CR.
bool loneLineEnd(const QString& text)
{
    for (qsizetype i = text.indexOf(u'\r'); i >= 0; i = text.indexOf(u'\r', i + 1))
        if (i + 1 == text.size() || text.at(i + 1) != u'\n')
            return true;
    for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1))
        if (i == 0 || text.at(i - 1) != u'\r')
            return true;
    return false;
}

class StateReader {
public:
    StateReader(const QByteArray& bytes, KarvState& s, const Coder& cod, const std::function<void()>& meanwhile)
        : lines_(bytes), s_(s), cod_(cod), meanwhile_(meanwhile)
    {
    }

    FileFormat read(const std::function<QString()>& askName);

    // See ReadNotes::plain.
    bool plain() const { return plain_; }

private:
    // The text of the plain bytes at `bytes`, noted in `plain` while they are at hand: most
    // texts hold no control code at all, and only one that does is looked at whole.
    static QString decoded(bool& plain, const char* bytes, qsizetype n)
    {
        QString text = textborder::fromCp1251(bytes, n);
        if (plain && !textborder::plainBytes(bytes, n))
            plain = textborder::canCarry(text) && !loneLineEnd(text);
        return text;
    }
    QString decoded(const char* bytes, qsizetype n) { return decoded(plain_, bytes, n); }

    std::optional<std::int16_t> number()
    {
        return lines_.next(line_) ? decodeNumber(cod_, line_) : std::nullopt;
    }

    std::optional<QString> text()
    {
        if (!lines_.next(line_))
            return std::nullopt;
        const std::string plain = cod_.Plus2(line_);
        return decoded(plain.data(), static_cast<qsizetype>(plain.size()));
    }

    static int count(const std::optional<std::int16_t>& n) { return n ? std::max<int>(*n, 0) : 0; }

    int formatNumber(const std::optional<std::string>& first) const;
    void readBox(karv::BoxFormat& f);
    void readPassword();
    void readValues(int rawEntries, int rawBoxes, FileFormat format);
    void readOutOrder(int rawBoxes);

    LineReader lines_;
    std::string line_;   // the line just read, its room kept from line to line
    KarvState& s_;
    const Coder& cod_;
    const std::function<void()>& meanwhile_;
    bool plain_ = true;
};

// The format number of a file whose first line is `first`: the number after "version ",
// or 0 for a file of the older format.
int formatNumberOf(const Coder& cod, const std::optional<std::string>& first)
{
    if (!first || first->size() <= VersionWord.size())
        return 0;
    if (cod.Plus2(*first).compare(0, VersionWord.size() - 1, "version") != 0)
        return 0;
    return decodeNumber(cod, first->substr(VersionWord.size())).value_or(0);
}

int StateReader::formatNumber(const std::optional<std::string>& first) const
{
    return formatNumberOf(cod_, first);
}

FileFormat StateReader::read(const std::function<QString()>& askName)
{
    std::optional<std::string> a = lines_.next();
    std::optional<std::string> b = lines_.next();
    const FileFormat format = formatNumber(a) < 1 ? FileFormat::Older : FileFormat::Current;
    if (format == FileFormat::Older) {
        s_.KarvName = askName();
    } else {
        if (b) {
            const std::string name = cod_.Plus2(*b);
            s_.KarvName = decoded(name.data(), static_cast<qsizetype>(name.size()));
        }
        a = lines_.next();
        b = lines_.next();
    }

    const int rawBoxes = count(a ? decodeNumber(cod_, *a) : std::nullopt);
    const int rawEntries = count(b ? decodeNumber(cod_, *b) : std::nullopt);
    s_.BoxCount = static_cast<std::int16_t>(std::min(rawBoxes, karv::MaxBoxes));
    s_.EntryCount = static_cast<std::int16_t>(std::min(rawEntries, karv::MaxEntries));

    // A size that no window can have keeps the starting size.
    if (const auto w = number(); w && *w > 0)
        s_.FormWidth = *w;
    if (const auto h = number(); h && *h > 0)
        s_.FormHeight = *h;

    for (int box = 1; box <= rawBoxes; ++box) {
        if (box <= s_.BoxCount)
            readBox(s_.Format(box));
        else
            lines_.skip(6);
    }

    if (const auto t = number(); t && *t >= 1 && *t <= s_.BoxCount)
        s_.TitleBox = *t;
    readPassword();
    readValues(rawEntries, rawBoxes, format);
    readOutOrder(rawBoxes);
    return format;
}

// A damaged kind becomes a phrase box, which shows its values and so loses none of them; a
// damaged header position becomes 1 and a place left of or above the window becomes 0.
void StateReader::readBox(karv::BoxFormat& f)
{
    f = karv::BoxFormat{};
    const auto kind = number();
    f.Kind = kind && *kind >= karv::KindWord && *kind <= karv::KindNumber
                 ? *kind
                 : std::int16_t{karv::KindPhrase};
    f.Left = std::max<std::int16_t>(number().value_or(0), 0);
    f.Top = std::max<std::int16_t>(number().value_or(0), 0);
    const auto pose = number();
    f.HeadPose = pose && *pose >= 1 && *pose <= 12 ? *pose : std::int16_t{1};
    f.FormValue = text().value_or(QString());
    f.Header = text().value_or(QString());
}

// An older file holds the password itself; it is turned into the hash form here, so the
// next save writes only the hash. A damaged hash form is kept as read, for the caller to
// drop and tell (lockpass::dropDamaged): hashing it as a password would make a lock that
// only the damaged text opens.
void StateReader::readPassword()
{
    const std::optional<QString> stored = text();
    if (!stored || stored->isEmpty())
        return;
    if (lockpass::isHashForm(*stored) || lockpass::damage(*stored)) {
        s_.LockPass = *stored;
        return;
    }
    if (const std::optional<QString> hash = lockpass::hashPassword(*stored))
        s_.LockPass = *hash;
}

void StateReader::readValues(int rawEntries, int rawBoxes, FileFormat format)
{
    const QString folder = QStringLiteral(".\\") + s_.KarvName + QLatin1Char('\\');
    // Where the lines of each entry stand, found first in file order.
    struct Line {
        qsizetype from = 0, to = 0;
    };
    std::vector<Line> lines;
    lines.reserve(static_cast<std::size_t>(s_.EntryCount) * static_cast<std::size_t>(s_.BoxCount));
    std::vector<std::size_t> firstLine(static_cast<std::size_t>(s_.EntryCount) + 1, 0);
    for (int p = 1; p <= s_.EntryCount; ++p) {
        s_.EntryOrder(p) = static_cast<std::int16_t>(p);
        firstLine[static_cast<std::size_t>(p - 1)] = lines.size();
        Line line;
        for (int box = 1; box <= s_.BoxCount && lines_.span(line.from, line.to); ++box)
            lines.push_back(line);
        lines_.skip(rawBoxes - s_.BoxCount);
    }
    firstLine[static_cast<std::size_t>(s_.EntryCount)] = lines.size();
    lines_.skip(static_cast<long long>(rawEntries - s_.EntryCount) * rawBoxes);

    // The entries are then decoded side by side, each into its row of a table of their own,
    // which takes the place of the karv's when all are in: what runs meanwhile sees the
    // karv's table as it was, empty. The lines of an entry are decoded together: Plus2 goes
    // byte by byte, so the decoding of the stretch of the file that holds them is their
    // decodings side by side, line ends included, and each value is cut out of it where its
    // line stood.
    std::atomic<bool> allPlain{true};
    karv::ValueTable values;
    inparallel::forStretches(s_.EntryCount, 16, [&](int first, int last) {
        bool plain = true;
        std::string bytes;
        for (int p = first + 1; p <= last; ++p) {
            const std::size_t a = firstLine[static_cast<std::size_t>(p - 1)];
            const std::size_t b = firstLine[static_cast<std::size_t>(p)];
            if (a == b)
                continue;
            const qsizetype start = lines[a].from;
            bytes.assign(lines_.data() + start, lines_.data() + lines[b - 1].to);
            const std::string text = cod_.Plus2(bytes);
            for (std::size_t i = a; i < b; ++i) {
                const int box = static_cast<int>(i - a) + 1;
                QString value = decoded(plain, text.data() + (lines[i].from - start), lines[i].to - lines[i].from);
                const bool barePicture = format == FileFormat::Older && !value.isEmpty()
                                         && s_.Format(box).Kind == karv::KindPicture;
                values(p, box) = barePicture ? folder + value : std::move(value);
            }
        }
        if (!plain)
            allPlain = false;
    }, meanwhile_);
    s_.Values = std::move(values);
    if (!allPlain)
        plain_ = false;
}

// The output order must name every box once: numbers out of range and repeats are dropped,
// and boxes left unnamed follow in their own order. An intact file passes unchanged.
void StateReader::readOutOrder(int rawBoxes)
{
    std::vector<int> order;
    std::vector<bool> named(static_cast<std::size_t>(s_.BoxCount) + 1, false);
    for (int k = 1; k <= rawBoxes; ++k) {
        const auto box = number();
        if (box && *box >= 1 && *box <= s_.BoxCount && !named[static_cast<std::size_t>(*box)]) {
            named[static_cast<std::size_t>(*box)] = true;
            order.push_back(*box);
        }
    }
    for (int box = 1; box <= s_.BoxCount; ++box)
        if (!named[static_cast<std::size_t>(box)])
            order.push_back(box);
    for (int k = 1; k <= s_.BoxCount; ++k)
        s_.OutOrder(k) = static_cast<std::int16_t>(order[static_cast<std::size_t>(k - 1)]);
}

int boxesOf(const KarvState& s) { return std::clamp<int>(s.BoxCount, 0, karv::MaxBoxes); }
int entriesOf(const KarvState& s) { return std::clamp<int>(s.EntryCount, 0, karv::MaxEntries); }

std::optional<Uncarried> uncarriedIn(const QString& text, Uncarried::Where where, int position,
                                     int box)
{
    const qsizetype i = textborder::firstUncarried(text);
    if (i < 0)
        return std::nullopt;
    const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size()
                      && text.at(i + 1).isLowSurrogate();
    return Uncarried{where, position, box, text.mid(i, pair ? 2 : 1)};
}

// Asks for the characters of a row's values ahead of their use: the values lie apart on
// the heap, where the processor does not guess the next one.
void prefetchRow(const KarvState& s, int row, int boxes)
{
    for (int box = 1; box <= boxes; ++box) {
        const QString& v = s.Values(row, box);
        const char* data = reinterpret_cast<const char*>(v.constData());
        const qsizetype bytes = std::min<qsizetype>(v.size() * 2, 1024);
        for (qsizetype at = 0; at < bytes; at += 64)
            __builtin_prefetch(data + at);
    }
}

} // namespace

std::optional<Uncarried> findUncarried(const KarvState& s)
{
    using W = Uncarried::Where;
    if (auto u = uncarriedIn(s.KarvName, W::KarvName, 0, 0))
        return u;
    for (int box = 1; box <= boxesOf(s); ++box) {
        if (auto u = uncarriedIn(s.Format(box).FormValue, W::FormValue, 0, box))
            return u;
        if (auto u = uncarriedIn(s.Format(box).Header, W::Header, 0, box))
            return u;
    }
    if (auto u = uncarriedIn(s.LockPass, W::Password, 0, 0))
        return u;
    for (int p = 1; p <= entriesOf(s); ++p)
        for (int box = 1; box <= boxesOf(s); ++box)
            if (auto u = uncarriedIn(s.Values(s.EntryOrder(p), box), W::EntryValue, p, box))
                return u;
    return std::nullopt;
}

QString uncarriedMessage(const Uncarried& u, const KarvState& s)
{
    const QString tail = QStringLiteral(": символ %1 нельзя сохранить в файле карва. "
                                        "Замените его и сохраните снова.")
                             .arg(describe(u.character));
    switch (u.where) {
    case Uncarried::Where::KarvName:
        return QStringLiteral("Имя карва") + tail;
    case Uncarried::Where::Header:
        return QStringLiteral("Заглавие поля %1").arg(u.box) + tail;
    case Uncarried::Where::FormValue:
        return QStringLiteral("Форма, ") + fieldName(s, u.box) + tail;
    case Uncarried::Where::EntryValue:
        return QStringLiteral("Запись %1, ").arg(u.position) + fieldName(s, u.box) + tail;
    case Uncarried::Where::Password:
        break;
    }
    // The password itself is never shown.
    return QStringLiteral("Пароль карва нельзя сохранить в файле карва. "
                          "Задайте пароль заново и сохраните снова.");
}

QString describe(const QString& character)
{
    if (character.isEmpty())
        return QString();
    const char32_t code = character.size() == 2
                              ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                              : character.at(0).unicode();
    const QString number =
        QStringLiteral("U+%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
    if (QChar::isPrint(code) && !QChar::isSpace(code))
        return QStringLiteral("«%1» (%2)").arg(character, number);
    return number;
}

QString fieldName(const KarvState& s, int box)
{
    const QString header = s.Format(box).Header;
    return header.isEmpty() ? QStringLiteral("поле %1").arg(box)
                            : QStringLiteral("поле «%1»").arg(header);
}

bool sameContent(const KarvState& a, const KarvState& b)
{
    const int boxes = boxesOf(a);
    const int entries = entriesOf(a);
    if (boxes != boxesOf(b) || entries != entriesOf(b) || a.TitleBox != b.TitleBox
        || a.KarvName != b.KarvName || a.LockPass != b.LockPass)
        return false;
    for (int box = 1; box <= boxes; ++box)
        if (!(a.Format(box) == b.Format(box)) || a.OutOrder(box) != b.OutOrder(box))
            return false;
    for (int p = 1; p <= entries; ++p) {
        const int ra = a.EntryOrder(p);
        const int rb = b.EntryOrder(p);
        // A row both karvs share holds the same values.
        if (ra == rb && a.Values.sharesRow(b.Values, ra))
            continue;
        for (int box = 1; box <= boxes; ++box) {
            const QString& va = a.Values(ra, box);
            const QString& vb = b.Values(rb, box);
            // Texts that share their characters are alike without a look at them.
            if (va.constData() != vb.constData() && va != vb)
                return false;
        }
    }
    return true;
}

std::optional<QByteArray> writeKarv(const KarvState& s, const Coder& cod)
{
    const int boxes = boxesOf(s);
    const int entries = entriesOf(s);

    // The whole file in one allocation, written in place: a text line is as long as its
    // text (one byte per character the file carries), a number line four bytes.
    qsizetype size = (8 + 2 + 2) + (6 + 4 * boxes + 1 + boxes) * 4;
    size += s.KarvName.size() + 2 + s.LockPass.size() + 2;
    for (int box = 1; box <= boxes; ++box)
        size += s.Format(box).FormValue.size() + 2 + s.Format(box).Header.size() + 2;
    // Where the lines of each entry begin, counted from the first entry's.
    std::vector<qsizetype> entryAt(static_cast<std::size_t>(entries) + 1, 0);
    for (int p = 1; p <= entries; ++p) {
        qsizetype n = 0;
        for (int box = 1; box <= boxes; ++box)
            n += s.Values(s.EntryOrder(p), box).size() + 2;
        entryAt[static_cast<std::size_t>(p)] = entryAt[static_cast<std::size_t>(p - 1)] + n;
    }
    size += entryAt.back();
    QByteArray out(size, Qt::Uninitialized);
    qsizetype at = 0;
    const auto line = [&](const std::string& bytes) {
        const auto n = static_cast<qsizetype>(bytes.size());
        if (at + n + 2 > out.size())
            out.resize(at + n + 2);
        char* to = out.data() + at;
        std::memcpy(to, bytes.data(), bytes.size());
        to[n] = '\r';
        to[n + 1] = '\n';
        at += n + 2;
    };

    // Each text is converted straight into its place in the file and encoded there while its
    // bytes are still in the cache: no buffer between the two.
    bool whole = true;
    // A value is never stored altered: one character the file cannot carry and nothing is
    // written (findUncarried then tells where it is).
    const auto text = [&](const QString& t) {
        if (!whole)
            return;
        const qsizetype n = t.size();
        if (at + n + 2 > out.size())
            out.resize(at + n + 2);
        char* to = out.data() + at;
        if (!(whole = textborder::carryInto(t, to)))
            return;
        cod.Minus2Into(to, static_cast<std::size_t>(n), to);
        to[n] = '\r';
        to[n + 1] = '\n';
        at += n + 2;
    };
    // Every number stays within what the encoder carries.
    const auto number = [&](int n, int lowest = 0) {
        line(cod.Hexx(static_cast<std::int16_t>(std::clamp(n, lowest, int{karv::MaxTwips}))));
    };

    line(cod.Minus2(VersionWord) + cod.Hexx(CurrentFormatNumber));
    text(s.KarvName);
    number(boxes);
    number(entries);
    number(s.FormWidth);
    number(s.FormHeight);
    for (int box = 1; box <= boxes; ++box) {
        const karv::BoxFormat& f = s.Format(box);
        number(f.Kind);
        number(f.Left);
        number(f.Top);
        number(f.HeadPose);
        text(f.FormValue);
        text(f.Header);
    }
    number(s.TitleBox, karv::NoTitleBox);
    text(s.LockPass);
    // The entries' lines, each of the length counted above, are written side by side into
    // their places; the buffer is not resized meanwhile.
    if (whole && entries > 0) {
        char* const first = out.data() + at;
        std::atomic<bool> carried{true};
        inparallel::forStretches(entries, 16, [&](int from, int to) {
            for (int p = from + 1; p <= to && carried; ++p) {
                const int row = s.EntryOrder(p);
                // The next values' characters are asked from memory while this one is converted.
                if (p < to)
                    prefetchRow(s, s.EntryOrder(p + 1), boxes);
                char* line = first + entryAt[static_cast<std::size_t>(p - 1)];
                for (int box = 1; box <= boxes; ++box) {
                    const QString& t = s.Values(row, box);
                    const qsizetype n = t.size();
                    if (!textborder::carryInto(t, line)) {
                        carried = false;
                        return;
                    }
                    cod.Minus2Into(line, static_cast<std::size_t>(n), line);
                    line[n] = '\r';
                    line[n + 1] = '\n';
                    line += n + 2;
                }
            }
        });
        whole = carried;
        at += entryAt.back();
    }
    for (int k = 1; k <= boxes; ++k)
        number(s.OutOrder(k));
    if (!whole)
        return std::nullopt;
    out.resize(at);
    return out;
}

FileFormat formatOf(const QByteArray& bytes, const Coder& cod)
{
    LineReader lines(bytes);
    return formatNumberOf(cod, lines.next()) < 1 ? FileFormat::Older : FileFormat::Current;
}

FileFormat readKarv(const QByteArray& bytes, KarvState& s, const Coder& cod,
                    const std::function<QString()>& askName, ReadNotes* notes,
                    const std::function<void()>& meanwhile)
{
    StateReader reader(bytes, s, cod, meanwhile);
    const FileFormat format = reader.read(askName);
    if (notes)
        notes->plain = reader.plain();
    return format;
}

} // namespace karvfile
