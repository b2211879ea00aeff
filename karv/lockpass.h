#pragma once
// The lock password's one-way form: an Argon2id hash string (libsodium), which holds its
// scheme, parameters, salt and hash. The password itself is never kept.

#include <QString>

namespace lockpass {

// The hash form of `password` (printable ASCII).
QString hashPassword(const QString& password);

// True when `stored` is a hash form rather than an older plain-text password.
bool isHashForm(const QString& stored);

// True when `typed` matches the hash form `stored`.
bool verify(const QString& typed, const QString& stored);

} // namespace lockpass
