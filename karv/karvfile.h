#pragma once
// The karv file's line format: the state to lines and lines back to the state. Every number
// passes through the encoder's Hexx / Xxeh, every text through Minus2 / Plus2, and every
// line ends with CR LF. No file is touched here; the window reads and writes the bytes.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "coder/coder.h"
#include "karv/karvstate.h"

namespace karvfile {

enum class FileFormat {
    Older,     // no version line and no name line; picture values hold the bare file name
    Current,   // "version " and format number 1, then the name
};

inline constexpr std::int16_t CurrentFormatNumber = 1;

// Where a character that the file cannot carry was found.
struct Uncarried {
    enum class Where { KarvName, Header, FormValue, EntryValue, Password };
    Where where = Where::KarvName;
    int position = 0;   // list position of the entry, for EntryValue
    int box = 0;        // box number, for Header, FormValue and EntryValue
    QString character;  // the character itself (both halves of a surrogate pair)
};

// The first value that writeKarv would have to change to store, in file order.
std::optional<Uncarried> findUncarried(const karv::KarvState& s);

// A character as the user can find it: itself where it is visible, and its code ("«✓»
// (U+2713)", "U+0007"); `character` is one character, both halves of a surrogate pair, or a
// lone half.
QString describe(const QString& character);

// Box number `box` as the messages name it: «поле «Имя»», or «поле 3» without a header.
QString fieldName(const karv::KarvState& s, int box);

// The message that tells the user where the character is and what to do.
QString uncarriedMessage(const Uncarried& u, const karv::KarvState& s);

// The whole file. Nothing when a text holds a character that the file cannot carry (see
// findUncarried): a value is never stored altered. Numbers outside what the file holds are
// clamped.
std::optional<QByteArray> writeKarv(const karv::KarvState& s, const Coder& cod);

// True when writeKarv would write the two states alike, the window size aside (the window's
// own, no change of the karv): what a change of the karv is measured by.
bool sameContent(const karv::KarvState& a, const karv::KarvState& b);

// Reads `bytes` into `s`, which the caller has already reset. Every step that fails (a line
// missing, a number that does not decode) is skipped and reading goes on. Counts beyond the
// limits are cut to them while the lines of what is cut are read past, so the rest stays in
// step; damaged numbers are brought back into range. For a file of the older format
// `askName` is called once, before the values are read, and gives the karv's name.
// What the reader noticed while it decoded, for the caller not to look again.
struct ReadNotes {
    // True when every text read holds only characters the file carries and no lone CR or
    // LF: such a state needs no cleaning of its characters or line ends.
    bool plain = true;
};

// The format of the file `bytes` hold, as readKarv will take it: from its first line alone.
FileFormat formatOf(const QByteArray& bytes, const Coder& cod);

// `meanwhile`, when given, runs on the calling thread while the entries' values are decoded
// on others, once, with `s` read up to them and its value table as the caller left it; it
// must not write the value table, which the values take the place of afterwards. It runs
// once in any file, also one without values.
FileFormat readKarv(const QByteArray& bytes, karv::KarvState& s, const Coder& cod,
                    const std::function<QString()>& askName, ReadNotes* notes = nullptr,
                    const std::function<void()>& meanwhile = {});

} // namespace karvfile
