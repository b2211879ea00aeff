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
};

// Makes a freshly read state whole: drops every character that the file cannot carry
// (control codes of a damaged file). Everything else stays as read, a text of any length
// and the line ends of a value (a lone LF or CR included) too, so that loading and saving
// an untouched karv writes the same bytes. Returns what was dropped, in file order. The
// name of a file of the older format was typed by the user, not read: `nameFromFile` false
// leaves it alone.
std::vector<Dropped> cleanLoaded(karv::KarvState& s, bool nameFromFile = true);

// The one notice after a load that had to drop something; `s` names the fields.
QString droppedMessage(const std::vector<Dropped>& dropped, const karv::KarvState& s);

// The message when the written file would be larger than MaxFileBytes.
QString tooLargeToSaveMessage();

} // namespace karvinput
