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

// True when `stored` has the shape of a hash form rather than being an older plain-text
// password.
bool isHashForm(const QString& stored);

// True when `typed` matches the hash form `stored`. False for a stored text that is not a
// hash form, and for one whose cost parameters lie beyond what this program would ever
// write (a damaged file must not make the check hang or exhaust memory).
bool verify(const QString& typed, const QString& stored);

} // namespace lockpass
