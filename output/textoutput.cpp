#include "output/textoutput.h"

#include <algorithm>

#include "karv/listvalue.h"
#include "karv/textborder.h"

namespace output {
namespace {

using karv::KarvState;

const QChar Tab(u'\t');
const QLatin1StringView LineEnd("\r\n");

// The text of an output file as it grows, watching every written piece for the first
// character the code page lacks.
class Builder {
public:
    Builder(const KarvState& s, const QList<OutputBox>& boxes) : s_(s), boxes_(boxes) {}

    // A piece of the current line, taken from the entry at `position` (0: a header) and
    // box `box`.
    void put(const QString& piece, int position, int box)
    {
        out_.text += piece;
        if (!out_.unwritable)
            out_.unwritable = unwritableIn(piece, position, box);
    }
    void put(QChar c) { out_.text += c; }
    void endLine() { out_.text += LineEnd; }

    void countLine(qsizetype entries)
    {
        out_.text += QString::number(entries) + QStringLiteral(" записей в карве.");
        endLine();
        endLine();
    }

    void entryLine(int p)
    {
        out_.text += karv::Zeroes(p, 3);
        if (s_.TitleBox != karv::NoTitleBox) {
            put(QChar(u' '));
            put(s_.Values(s_.EntryOrder(p), s_.TitleBox), p, s_.TitleBox);
        }
        endLine();
    }

    // The field lines of box b for the entry at p, by the kind its control reports.
    void fieldLines(int b, int p, bool gapAfterText)
    {
        const QString& v = s_.Values(s_.EntryOrder(p), b);
        const QString header = headerOf(b);
        switch (kindOf(b)) {
        case karv::KindList:
            if (!karv::listWritten(v))
                return;
            headerLine(header, b);
            for (const QString& item : karv::listItems(v)) {
                put(Tab);
                put(item, p, b);
                endLine();
            }
            endLine();
            return;
        case karv::KindText:
            if (v.isEmpty())
                return;
            headerLine(header, b);
            put(v, p, b);
            endLine();
            if (gapAfterText)
                endLine();
            return;
        case karv::KindPicture:
            return;
        default:
            if (v.isEmpty())
                return;
            put(Tab);
            put(header, 0, b);
            put(Tab);
            put(v, p, b);
            endLine();
            return;
        }
    }

    // A box that stands among the fields: an existing box other than the title box whose
    // control does not show a picture.
    bool isField(int b) const
    {
        return b >= 1 && b <= s_.BoxCount && b != s_.TitleBox && kindOf(b) != karv::KindPicture;
    }

    void reserve(qsizetype n) { out_.text.reserve(n); }
    OutputText take() { return std::move(out_); }

private:
    void headerLine(const QString& header, int b)
    {
        put(Tab);
        put(header, 0, b);
        endLine();
    }
    QString headerOf(int b) const { return b <= boxes_.size() ? boxes_.at(b - 1).header : QString(); }
    int kindOf(int b) const { return b <= boxes_.size() ? boxes_.at(b - 1).kind : karv::KindWord; }

    const KarvState& s_;
    const QList<OutputBox>& boxes_;
    OutputText out_;
};

// A rough size of the values of the given boxes in every entry, so the text grows once.
qsizetype sizeOf(const KarvState& s, const QList<int>& boxNumbers, const std::vector<int>& positions)
{
    qsizetype n = 0;
    for (int p : positions) {
        const int row = s.EntryOrder(p);
        for (int b : boxNumbers)
            n += s.Values(row, b).size() + 32;
    }
    return n;
}

} // namespace

std::vector<int> allPositions(const KarvState& s)
{
    std::vector<int> positions;
    positions.reserve(static_cast<std::size_t>(s.EntryCount));
    for (int p = 1; p <= s.EntryCount; ++p)
        positions.push_back(p);
    return positions;
}

OutputText shortList(const KarvState& s)
{
    return shortList(s, allPositions(s));
}

OutputText shortList(const KarvState& s, const std::vector<int>& positions)
{
    const QList<OutputBox> none;
    Builder out(s, none);
    if (s.TitleBox != karv::NoTitleBox)
        out.reserve(sizeOf(s, {s.TitleBox}, positions));
    out.countLine(static_cast<qsizetype>(positions.size()));
    for (int p : positions)
        out.entryLine(p);
    return out.take();
}

OutputText longList(const KarvState& s, const QList<OutputBox>& boxes,
                    const QList<int>& chosenPositions)
{
    return longList(s, boxes, chosenPositions, allPositions(s));
}

OutputText longList(const KarvState& s, const QList<OutputBox>& boxes,
                    const QList<int>& chosenPositions, const std::vector<int>& positions)
{
    Builder out(s, boxes);
    QList<int> fields;
    if (s.TitleBox != karv::NoTitleBox) {
        for (int k : chosenPositions)
            if (k >= 1 && k <= s.BoxCount && out.isField(s.OutOrder(k)))
                fields << s.OutOrder(k);
        out.reserve(sizeOf(s, fields + QList<int>{s.TitleBox}, positions));
    }
    out.countLine(static_cast<qsizetype>(positions.size()));
    for (int p : positions) {
        out.entryLine(p);
        for (int b : fields)
            out.fieldLines(b, p, false);
        out.endLine();
    }
    return out.take();
}

std::optional<OutputText> thisEntry(const KarvState& s, const QList<OutputBox>& boxes, int p)
{
    if (p < 1 || p > s.EntryCount)
        return std::nullopt;
    Builder out(s, boxes);
    out.entryLine(p);
    for (int k = 1; k <= s.BoxCount; ++k)
        if (out.isField(s.OutOrder(k)))
            out.fieldLines(s.OutOrder(k), p, true);
    return out.take();
}

QList<int> chosenPositions(const QList<int>& selectedLines, int boxCount)
{
    QList<int> positions;
    for (int line : selectedLines)
        if (line >= 0 && line < boxCount)
            positions << line + 1;
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

// The karv file's character check refuses the control characters too, which the code page
// itself holds as bytes of their own; a text file takes them as they are.
qsizetype firstUnwritable(const QString& text)
{
    qsizetype from = 0;
    while (from < text.size()) {
        const QString rest = QString::fromRawData(text.constData() + from, text.size() - from);
        const qsizetype i = textborder::firstUncarried(rest);
        if (i < 0)
            return -1;
        if (rest.at(i).unicode() >= 32)
            return from + i;
        from += i + 1;
    }
    return -1;
}

std::optional<Unwritable> unwritableIn(const QString& text, int position, int box)
{
    const qsizetype i = firstUnwritable(text);
    if (i < 0)
        return std::nullopt;
    const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size()
                      && text.at(i + 1).isLowSurrogate();
    return Unwritable{position, box, text.mid(i, pair ? 2 : 1)};
}

QString unwritableMessage(const Unwritable& u, const QList<OutputBox>& boxes)
{
    const char32_t code = u.character.size() == 2
                              ? QChar::surrogateToUcs4(u.character.at(0), u.character.at(1))
                              : u.character.at(0).unicode();
    const QString number =
        QStringLiteral("U+%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
    const QString shown = QChar::isPrint(code) && !QChar::isSpace(code)
                              ? QStringLiteral("«%1» (%2)").arg(u.character, number)
                              : number;
    const QString header = u.box >= 1 && u.box <= boxes.size() ? boxes.at(u.box - 1).header
                                                               : QString();
    QString where;
    if (u.position == 0)
        where = QStringLiteral("Заглавие поля %1").arg(u.box);
    else if (header.isEmpty())
        where = QStringLiteral("Запись %1, поле %2").arg(u.position).arg(u.box);
    else
        where = QStringLiteral("Запись %1, поле «%2»").arg(u.position).arg(header);
    return where
           + QStringLiteral(": символа %1 нет в кодировке Windows-1251 текстового файла. "
                            "Замените его и повторите вывод.")
                 .arg(shown);
}

QByteArray fileBytes(const QString& text)
{
    return textborder::toCp1251(text);
}

} // namespace output
