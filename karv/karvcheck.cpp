#include "karv/karvcheck.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "karv/karvfile.h"
#include "karv/karvinput.h"
#include "karv/lockpass.h"
#include "karv/plural.h"
#include "karv/karvstate.h"
#include "karv/textborder.h"

namespace karvfile {
namespace {

const std::string VersionWord = "version ";

// Thrown at the first damaged line; the walk ends there.
struct Found {
    Damage damage;
};

class Walker {
public:
    Walker(const QByteArray& bytes, const Coder& cod) : size_(bytes.size()), cod_(cod) { split(bytes); }

    void walk();

private:
    // The lines as the reader takes them: a line ends at CR LF, or at a lone CR or LF.
    void split(const QByteArray& bytes)
    {
        qsizetype pos = 0;
        while (pos < bytes.size()) {
            qsizetype end = pos;
            while (end < bytes.size() && bytes.at(end) != '\r' && bytes.at(end) != '\n')
                ++end;
            starts_.push_back(pos);
            lines_.emplace_back(bytes.constData() + pos, static_cast<std::size_t>(end - pos));
            lastEnded_ = end < bytes.size();
            pos = end;
            if (pos < bytes.size() && bytes.at(pos) == '\r') {
                ++pos;
                if (pos < bytes.size() && bytes.at(pos) == '\n')
                    ++pos;
            } else if (pos < bytes.size()) {
                ++pos;
            }
        }
    }

    [[noreturn]] void fail(const QString& field, const QString& problem) const
    {
        throw Found{{at_, field, problem}};
    }

    const std::string& next(const QString& field)
    {
        ++at_;
        if (static_cast<std::size_t>(at_) > lines_.size())
            fail(field, QStringLiteral("строки нет: файл обрывается"));
        // The writer ends every line; a last line without its end was cut off.
        if (static_cast<std::size_t>(at_) == lines_.size() && !lastEnded_)
            fail(field, QStringLiteral("строка оборвана: нет конца строки"));
        return lines_[static_cast<std::size_t>(at_ - 1)];
    }

    int decode(const std::string& line, const QString& field) const
    {
        if (line.size() != 2)
            fail(field, QStringLiteral("в строке числа ")
                            + karv::counted(line.size(), {"знак", "знака", "знаков"})
                            + QStringLiteral(" вместо двух"));
        // The encoder writes these three digits as control codes.
        if (line.find_first_of("\",(") != std::string::npos)
            fail(field, QStringLiteral("в строке числа знак, которого карв не пишет"));
        try {
            return cod_.Xxeh(line);
        } catch (const std::invalid_argument&) {
        } catch (const std::overflow_error&) {
        }
        fail(field, QStringLiteral("число не читается"));
    }

    int number(const QString& field, int lowest, int highest)
    {
        const int n = decode(next(field), field);
        if (n < lowest || n > highest)
            fail(field, QStringLiteral("число %1 вне допустимого (%2..%3)").arg(n).arg(lowest).arg(highest));
        return n;
    }

    // The encoder never stores a quotation mark or a comma in a text line, and a text that
    // the writer wrote holds only what a karv carries.
    QString text(const QString& field)
    {
        const std::string& line = next(field);
        if (line.find_first_of("\",") != std::string::npos)
            fail(field, QStringLiteral("в строке текста знак, которого карв не пишет"));
        const QString value = textborder::fromCp1251(cod_.Plus2(line));
        if (const qsizetype at = textborder::firstUncarried(value); at >= 0)
            fail(field, QStringLiteral("в тексте знак U+%1, которого карв не хранит")
                            .arg(QString::number(value.at(at).unicode(), 16)
                                     .rightJustified(4, QLatin1Char('0'))
                                     .toUpper()));
        return value;
    }

    qsizetype size_ = 0;
    std::vector<qsizetype> starts_;   // where each line begins in the file
    std::vector<std::string> lines_;
    bool lastEnded_ = true;
    int at_ = 0;   // the line last taken, 1-based

public:
    int lockLine_ = 0;   // the line of the lock password, once reached
    const Coder& cod_;
};

void Walker::walk()
{
    const QString box = QStringLiteral("поле %1: %2");
    // The first line tells the format as the reader tells it: "version " and its number,
    // or a file of the older format, which begins with the box count.
    bool current = false;
    if (!lines_.empty()) {
        const std::string& first = lines_.front();
        if (first.size() > VersionWord.size()
            && cod_.Plus2(first).compare(0, VersionWord.size() - 1, "version") == 0) {
            int format = 0;
            try {
                format = cod_.Xxeh(first.substr(VersionWord.size()));
            } catch (const std::invalid_argument&) {
            } catch (const std::overflow_error&) {
            }
            current = format >= 1;
            if (current) {
                const QString field = QStringLiteral("строка формата");
                ++at_;
                if (first.size() != VersionWord.size() + 2)
                    fail(field, QStringLiteral("строка не той длины"));
                if (format > CurrentFormatNumber)
                    fail(field, QStringLiteral("неизвестный номер формата %1").arg(format));
            }
        }
    }
    if (current)
        text(QStringLiteral("имя карва"));

    const int boxes = number(QStringLiteral("число полей"), 0, karv::MaxBoxes);
    const int entries = number(QStringLiteral("число записей"), 0, karv::MaxEntries);
    number(QStringLiteral("ширина окна"), 1, karv::MaxTwips);
    number(QStringLiteral("высота окна"), 1, karv::MaxTwips);
    for (int b = 1; b <= boxes; ++b) {
        number(box.arg(b).arg(QStringLiteral("вид")), karv::KindWord, karv::KindNumber);
        number(box.arg(b).arg(QStringLiteral("левый край")), 0, karv::MaxTwips);
        number(box.arg(b).arg(QStringLiteral("верхний край")), 0, karv::MaxTwips);
        number(box.arg(b).arg(QStringLiteral("положение заглавия")), 1, 12);
        text(box.arg(b).arg(QStringLiteral("значение формы")));
        text(box.arg(b).arg(QStringLiteral("заглавие")));
    }

    const QString titleField = QStringLiteral("заглавное поле");
    const int title = number(titleField, karv::NoTitleBox, boxes);
    if (title == 0)
        fail(titleField, QStringLiteral("номер 0 не называет поля"));
    const QString lockField = QStringLiteral("пароль");
    const QString lock = text(lockField);
    lockLine_ = at_;
    if (const std::optional<QString> why = lockpass::damage(lock))
        fail(lockField, *why);

    for (int p = 1; p <= entries; ++p)
        for (int b = 1; b <= boxes; ++b)
            text(QStringLiteral("запись %1, поле %2").arg(p).arg(b));

    std::vector<bool> named(static_cast<std::size_t>(boxes) + 1, false);
    for (int k = 1; k <= boxes; ++k) {
        const QString field = QStringLiteral("порядок вывода, место %1").arg(k);
        const int b = number(field, 1, boxes);
        if (named[static_cast<std::size_t>(b)])
            fail(field, QStringLiteral("поле %1 уже названо").arg(b));
        named[static_cast<std::size_t>(b)] = true;
    }

    if (static_cast<std::size_t>(at_) < lines_.size()) {
        ++at_;
        // What follows is counted in bytes: an in-place write cut short leaves the old file's
        // end there, which may not even end in a line end.
        const qsizetype after = size_ - starts_[static_cast<std::size_t>(at_ - 1)];
        fail(QStringLiteral("конец карва"),
             QStringLiteral("лишняя строка после конца карва: за ним ещё ")
                 + karv::counted(after, {"байт", "байта", "байт"}));
    }
}

} // namespace

int lockLine(const QByteArray& bytes, const Coder& cod)
{
    Walker walker(bytes, cod);
    try {
        walker.walk();
    } catch (const Found&) {
    }
    return walker.lockLine_;
}

std::optional<Damage> findDamage(const QByteArray& bytes, const Coder& cod)
{
    try {
        Walker(bytes, cod).walk();
    } catch (const Found& found) {
        return found.damage;
    }
    return std::nullopt;
}

} // namespace karvfile
