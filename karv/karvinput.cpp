#include "karv/karvinput.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <new>
#include <string>

#include "karv/nativename.h"
#include "karv/plural.h"
#include "karv/textborder.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace karvinput {
namespace {

using karv::KarvState;
using Where = karvfile::Uncarried::Where;

#ifdef Q_OS_UNIX
// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

FileBytes readRegular(const QString& path)
{
    const QByteArray native = nativename::encode(path);
    Descriptor d;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    do
        d.fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (d.fd < 0 && errno == EINTR);
    if (d.fd < 0)
        return {{}, errno == EISDIR ? Refusal::NotRegular : Refusal::CannotOpen};
    struct stat st {};
    if (::fstat(d.fd, &st) != 0)
        return {{}, Refusal::ReadError};
    if (!S_ISREG(st.st_mode))
        return {{}, Refusal::NotRegular};
    if (st.st_size > MaxFileBytes)
        return {{}, Refusal::TooLarge};

    FileBytes out;
    try {
        // One byte more than the limit tells a file that grew while it was read.
        out.bytes.resize(static_cast<qsizetype>(st.st_size) + 1);
        qsizetype have = 0;
        for (;;) {
            if (have == out.bytes.size()) {
                if (have > MaxFileBytes)
                    return {{}, Refusal::TooLarge};
                out.bytes.resize(std::min<qsizetype>(have * 2 + 4096, MaxFileBytes + 1));
            }
            const ssize_t n = ::read(d.fd, out.bytes.data() + have,
                                     static_cast<size_t>(out.bytes.size() - have));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return {{}, Refusal::ReadError};
            if (n == 0)
                break;
            have += n;
        }
        if (have > MaxFileBytes)
            return {{}, Refusal::TooLarge};
        out.bytes.truncate(have);
    } catch (const std::bad_alloc&) {
        return {{}, Refusal::OutOfMemory};
    }
    return out;
}
#else
FileBytes readRegular(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return {{}, Refusal::NotRegular};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, Refusal::CannotOpen};
    if (file.size() > MaxFileBytes)
        return {{}, Refusal::TooLarge};
    FileBytes out;
    try {
        out.bytes = file.read(MaxFileBytes + 1);
    } catch (const std::bad_alloc&) {
        return {{}, Refusal::OutOfMemory};
    }
    if (file.error() != QFileDevice::NoError)
        return {{}, Refusal::ReadError};
    if (out.bytes.size() > MaxFileBytes)
        return {{}, Refusal::TooLarge};
    return out;
}
#endif

// The line starting at `from`, without its line end, and where the next one starts.
QByteArray lineAt(const QByteArray& bytes, qsizetype& from)
{
    qsizetype end = from;
    while (end < bytes.size() && bytes.at(end) != '\r' && bytes.at(end) != '\n')
        ++end;
    const QByteArray line = bytes.mid(from, end - from);
    if (end < bytes.size() && bytes.at(end) == '\r' && end + 1 < bytes.size()
        && bytes.at(end + 1) == '\n')
        ++end;
    from = end + 1;
    return line;
}

// A count line as the writer makes it: exactly one encoded number within 0..limit.
bool isCount(const QByteArray& line, int limit, const Coder& cod)
{
    if (line.size() != 2)
        return false;
    try {
        const int n = cod.Xxeh(line.toStdString());
        return n >= 0 && n <= limit;
    } catch (const std::exception&) {
        return false;
    }
}

QString placeName(const Dropped& d, const KarvState& s)
{
    switch (d.where) {
    case Where::KarvName: return QStringLiteral("Имя карва");
    case Where::Header: return QStringLiteral("Заглавие поля %1").arg(d.box);
    case Where::FormValue: return QStringLiteral("Форма, ") + karvfile::fieldName(s, d.box);
    case Where::EntryValue:
        return QStringLiteral("Запись %1, ").arg(d.position) + karvfile::fieldName(s, d.box);
    case Where::Password: break;
    }
    return QStringLiteral("Пароль карва");
}

// Cleans one text and records what was lost. Most texts are empty or clean and cost only
// the search.
void cleanText(QString& text, Where where, int position, int box, std::vector<Dropped>& out)
{
    if (text.isEmpty())
        return;
    QString removed;
    if (qsizetype i = textborder::firstUncarried(text); i >= 0) {
        QString kept = text.left(i);
        for (; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (textborder::canCarry(QString(c)))
                kept += c;
            else if (!removed.contains(c))
                removed += c;
        }
        text = kept;
    }
    if (removed.isEmpty())
        return;
    out.push_back(Dropped{where, position, box, removed});
}

// Every text of the state in file order, with its place: f(text, where, position, box,
// whether it is a value).
template <typename State, typename F>
void forEachText(State& s, F&& f)
{
    const int boxes = std::clamp<int>(s.BoxCount, 0, karv::MaxBoxes);
    const int entries = std::clamp<int>(s.EntryCount, 0, karv::MaxEntries);
    f(s.KarvName, Where::KarvName, 0, 0, false);
    for (int b = 1; b <= boxes; ++b) {
        f(s.Format(b).FormValue, Where::FormValue, 0, b, true);
        f(s.Format(b).Header, Where::Header, 0, b, false);
    }
    f(s.LockPass, Where::Password, 0, 0, false);
    for (int p = 1; p <= entries; ++p)
        for (int b = 1; b <= boxes; ++b)
            f(s.Values(s.EntryOrder(p), b), Where::EntryValue, p, b, true);
}

} // namespace

FileBytes readFileBytes(const QString& path)
{
    return readRegular(path);
}

bool looksLikeKarv(const QByteArray& bytes, const Coder& cod)
{
    qsizetype at = 0;
    const QByteArray first = lineAt(bytes, at);
    // Plus2 moves each byte on its own, so the beginning of the line decodes alone.
    if (cod.Plus2(first.left(7).toStdString()) == "version")
        return true;
    if (bytes.contains('\0') || at >= bytes.size())
        return false;
    const QByteArray second = lineAt(bytes, at);
    return isCount(first, karv::MaxBoxes, cod) && isCount(second, karv::MaxEntries, cod);
}

QString refusalMessage(Refusal r, const QString& shownPath)
{
    const QString kept = QStringLiteral(" Карв остался прежним.");
    switch (r) {
    case Refusal::CannotOpen:
        return QStringLiteral("Не удалось открыть файл «%1».").arg(shownPath) + kept;
    case Refusal::NotRegular:
        return QStringLiteral("«%1» — не обычный файл, его нельзя загрузить как карв.")
                   .arg(shownPath)
               + kept;
    case Refusal::TooLarge:
        return QStringLiteral("Файл «%1» слишком велик для карва (больше %2).")
                   .arg(shownPath, MaxFileText)
               + kept;
    case Refusal::OutOfMemory:
        return QStringLiteral("Не хватает памяти, чтобы прочитать файл «%1».").arg(shownPath)
               + kept;
    case Refusal::ReadError:
        return QStringLiteral("Не удалось прочитать файл «%1».").arg(shownPath) + kept;
    case Refusal::NotAKarv:
        break;
    }
    return QStringLiteral("Файл «%1» — не файл карва.").arg(shownPath) + kept;
}

std::vector<Dropped> cleanLoaded(KarvState& s, bool nameFromFile)
{
    std::vector<Dropped> out;
    forEachText(s, [&](QString& text, Where where, int position, int box, bool) {
        if (nameFromFile || where != Where::KarvName)
            cleanText(text, where, position, box, out);
    });
    return out;
}

QString droppedMessage(const std::vector<Dropped>& dropped, const KarvState& s)
{
    // A handful of places is enough to find them; the rest are counted.
    constexpr std::size_t Shown = 8;
    QString text = QStringLiteral("Файл карва повреждён. При загрузке убрано то, что в карве "
                                  "храниться не может:");
    for (std::size_t i = 0; i < dropped.size() && i < Shown; ++i) {
        const Dropped& d = dropped[i];
        QStringList what;
        if (!d.characters.isEmpty()) {
            if (d.where == Where::Password) {
                what << QStringLiteral("недопустимые символы");
            } else {
                QStringList codes;
                for (QChar c : d.characters)
                    codes << karvfile::describe(QString(c));
                what << (d.characters.size() == 1 ? QStringLiteral("символ ")
                                                  : QStringLiteral("символы "))
                            + codes.join(QStringLiteral(", "));
            }
        }
        text += QStringLiteral("\n%1: %2").arg(placeName(d, s), what.join(QStringLiteral("; ")));
    }
    if (dropped.size() > Shown)
        text += QStringLiteral("\nи ещё в ")
                + karv::counted(static_cast<qint64>(dropped.size() - Shown), {"месте", "местах", "местах"})
                + QLatin1Char('.');
    return text;
}

QString tooLargeToSaveMessage()
{
    return QStringLiteral("Карв больше %1, такой файл карва нельзя ни сохранить, ни загрузить. "
                          "Сократите записи и сохраните снова.")
        .arg(MaxFileText);
}

} // namespace karvinput
