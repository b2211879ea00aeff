#include "karv/lockpass.h"

#include <QByteArray>
#include <QRegularExpression>
#include <sodium.h>

namespace lockpass {
namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// "$argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>", salt and hash in unpadded base64.
const QRegularExpression& hashShape()
{
    static const QRegularExpression shape(QStringLiteral(
        "^\\$argon2id\\$v=19\\$m=(\\d{1,10}),t=(\\d{1,10}),p=(\\d{1,3})"
        "\\$[A-Za-z0-9+/]{11,}\\$[A-Za-z0-9+/]{16,}$"));
    return shape;
}

// The password's bytes, wiped when they go out of scope.
class SecretBytes {
public:
    explicit SecretBytes(const QString& text) : bytes_(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(bytes_.data(), static_cast<size_t>(bytes_.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return bytes_.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(bytes_.size()); }

private:
    QByteArray bytes_;
};

} // namespace

std::optional<QString> hashPassword(const QString& password)
{
    if (!sodiumReady())
        return std::nullopt;
    const SecretBytes secret(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return std::nullopt;
    return QString::fromLatin1(out);
}

bool isHashForm(const QString& stored)
{
    return stored.size() < crypto_pwhash_STRBYTES && hashShape().match(stored).hasMatch();
}

bool verify(const QString& typed, const QString& stored)
{
    const QRegularExpressionMatch m = hashShape().match(stored);
    if (stored.size() >= crypto_pwhash_STRBYTES || !m.hasMatch() || !sodiumReady())
        return false;
    // Memory in KiB and passes: refuse more than the strongest preset of the library.
    const qulonglong memKiB = m.captured(1).toULongLong();
    const qulonglong passes = m.captured(2).toULongLong();
    if (memKiB > crypto_pwhash_MEMLIMIT_SENSITIVE / 1024 || passes > crypto_pwhash_OPSLIMIT_SENSITIVE
        || m.captured(3) != QLatin1String("1"))
        return false;
    const QByteArray hash = stored.toLatin1();
    const SecretBytes secret(typed);
    return crypto_pwhash_str_verify(hash.constData(), secret.data(), secret.size()) == 0;
}

} // namespace lockpass
