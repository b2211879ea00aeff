#pragma once
// The lock password's one-way form: an Argon2id hash string (libsodium), which holds its
// scheme, parameters, salt and hash. The password itself is never kept.

#include <QString>
#include <optional>

namespace lockpass {

// The hash form of `password` (printable ASCII, a fresh salt each time). Nothing only when
// the hash could not be computed (out of memory); the caller must not take that for
// "no password".
std::optional<QString> hashPassword(const QString& password);

// True when `stored` is a whole hash form as this program writes it (see damage).
bool isHashForm(const QString& stored);

// Why a stored lock line is a damaged hash form, or nothing when it is none: empty, a
// whole hash form, or an older plain-text password. A damaged one guards nothing (no
// password could ever match it, and taken for a plain password only its damaged text
// would), so it is dropped where it is read. Told as damaged: a text that bears the marks
// of a hash form ("$argon2", "$v=", "$m=" ...) without its whole shape; a hash form whose
// salt or hash is not of the length this program writes, or not in the canonical base64 of
// it; and one whose cost parameters lie far beyond what this program writes (more than
// 256 MiB or 8 passes; the program writes 64 MiB and 2), which a damaged or hand-made file
// could otherwise use to freeze the window for seconds at every try.
// Damage inside the salt or the hash that keeps all of this cannot be told from another
// password.
std::optional<QString> damage(const QString& stored);

// For a lock line just read: a damaged one (see damage) is emptied, and the message that
// tells the user so, and how to unfix and lock the karv again, is returned.
std::optional<QString> dropDamaged(QString& lockPass);

// True when `typed` matches the hash form `stored`. False for a stored text that is not a
// whole hash form (see damage), so a damaged file never makes the check hang or exhaust
// memory.
bool verify(const QString& typed, const QString& stored);

} // namespace lockpass
