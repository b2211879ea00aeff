#pragma once
// What the reader lets in. A karv file is read only when it is a regular file of a size that
// a karv can have and its bytes plainly hold a karv of either format; once read, the state
// keeps nothing that the file could not carry or the boxes could not hold, so every loaded
// karv can be saved again. The writer keeps to the same limits.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "coder/coder.h"
#include "karv/karvfile.h"
#include "karv/karvstate.h"

namespace karvinput {

// The largest karv file read or written.
inline constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;
inline const QString MaxFileText = QStringLiteral("256 МБ");
// The most characters one text of a karv holds (a value, a header, the name): as many as
// a 16-bit count reaches, and few enough that showing a value in a box stays quick.
inline constexpr qsizetype MaxTextLength = 65535;

enum class Refusal {
    CannotOpen,    // missing, no permission
    NotRegular,    // a folder, a FIFO, a device, a socket
    TooLarge,      // larger than MaxFileBytes
    OutOfMemory,
    ReadError,
    NotAKarv,      // see looksLikeKarv
};

struct FileBytes {
    QByteArray bytes;
    std::optional<Refusal> refusal;
};

// The whole file at `path`. Opening never blocks (a FIFO without a writer is refused, not
// waited for) and nothing beyond MaxFileBytes is read.
FileBytes readFileBytes(const QString& path);

// False for bytes that plainly hold no karv: a file of the current format begins with the
// encoded "version"; any other file must begin with the two count lines of the older format,
// each one number within the limits, and hold no NUL byte, which the writer never produces.
// A real karv that is cut or damaged after its first lines still passes.
bool looksLikeKarv(const QByteArray& bytes, const Coder& cod);

// The message for a refused file, naming it.
QString refusalMessage(Refusal r, const QString& shownPath);

// One place where a loaded text was changed to keep it within what a karv holds.
struct Dropped {
    karvfile::Uncarried::Where where = karvfile::Uncarried::Where::KarvName;
    int position = 0;        // list position of the entry, for EntryValue
    int box = 0;             // box number, for Header, FormValue and EntryValue
    QString characters;      // the characters removed, each once, in order of appearance
    bool cut = false;        // the text was longer than MaxTextLength and was cut to it
};

// Makes a freshly read state whole: drops every character that the file cannot carry
// (control codes of a damaged file), brings the line ends of every value to CR LF (a lone
// LF or CR, as another program may write it, would otherwise be rewritten when the value
// is shown) and cuts every text to MaxTextLength. Returns what was dropped or cut, in file
// order; line ends are no loss and are not reported. The name of a file of the older format
// was typed by the user, not read: `nameFromFile` false leaves it alone.
std::vector<Dropped> cleanLoaded(karv::KarvState& s, bool nameFromFile = true);

// The one notice after a load that had to drop or cut something; `s` names the fields.
QString droppedMessage(const std::vector<Dropped>& dropped, const karv::KarvState& s);

// The first text of `s` longer than MaxTextLength, in file order, for the writer to refuse
// with overlongMessage; nothing when every text fits.
std::optional<Dropped> findOverlong(const karv::KarvState& s);
QString overlongMessage(const Dropped& d, const karv::KarvState& s);

// The message when the written file would be larger than MaxFileBytes.
QString tooLargeToSaveMessage();

} // namespace karvinput
