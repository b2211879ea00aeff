// A cheap stand-in for the password hash while fuzzing: the reader's logic is under test,
// not Argon2id, whose cost would allow a handful of runs a second.
#include "karv/lockpass.h"

namespace lockpass {

std::optional<QString> hashPassword(const QString& password)
{
    return QStringLiteral("$argon2id$v=19$m=1,t=1,p=1$fuzzsaltfuzz$")
           + QString::fromLatin1(password.toUtf8().toHex());
}

bool isHashForm(const QString& stored) { return stored.startsWith(QLatin1String("$argon2id$")); }

bool verify(const QString& typed, const QString& stored) { return hashPassword(typed) == stored; }

// What is not the stand-in's hash form but bears a hash's mark is damaged, as in the real one.
std::optional<QString> damage(const QString& stored)
{
    if (isHashForm(stored) || !stored.contains(QLatin1String("argon2")))
        return std::nullopt;
    return QStringLiteral("строка похожа на хеш пароля, но не его вида");
}

std::optional<QString> dropDamaged(QString& lockPass)
{
    const std::optional<QString> why = damage(lockPass);
    if (why)
        lockPass.clear();
    return why;
}

} // namespace lockpass
