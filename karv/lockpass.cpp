/*
 * Turns a lock password into an Argon2id string that carries its own salt and costs, and checks
 * typed passwords against such a string. A stored line is sorted by damage() into a whole hash
 * form, an older plain password or a damaged form; dropDamaged empties the last kind. The check in
 * verify goes through the same sorting first, so libsodium is run only with costs inside the
 * accepted limits.
 */
#include "karv/lockpass.h"

#include <QByteArray>
#include <QRegularExpression>
#include <sodium.h>

namespace lockpass {
namespace {

bool sodiumReady()
{
    // sodium_init gives 1 when it has already run and a negative number on failure. The result is
    // kept for the whole run, so a failure is not tried again.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// "$argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>", salt and hash in unpadded base64.
const QRegularExpression& hashShape()
{
    // At most ten digits keep the numbers, and the memory cost times 1024, well inside 64 bits.
    static const QRegularExpression shape(QStringLiteral(
        "^\\$argon2id\\$v=19\\$m=(\\d{1,10}),t=(\\d{1,10}),p=(\\d{1,3})"
        "\\$([A-Za-z0-9+/]{11,})\\$([A-Za-z0-9+/]{16,})$"));
    return shape;
}

// What the program writes: a 16-byte salt and a 32-byte hash, in unpadded base64.
constexpr int SaltChars = 22;
// 16 bytes are 128 bits and 22 characters hold 132, so four bits are unused; 32 bytes are 256 bits
// in 258, so two are. These are the counts damage() passes to canonicalBase64.
constexpr int HashChars = 43;
// The costs accepted: up to four times what the program writes (64 MiB, 2 passes).
constexpr qulonglong MaxMemKiB = 256 * 1024;
constexpr qulonglong MaxPasses = 8;

// Unpadded base64 of n bytes leaves the low bits of its last character zero.
bool canonicalBase64(QStringView text, int unusedBits)
{
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    const qsizetype last = alphabet.indexOf(text.back());
    // With four unused bits only the indexes 0, 16, 32 and 48 pass, that is A, Q, g and w.
    return last >= 0 && (last & ((1 << unusedBits) - 1)) == 0;
}

// Marks of a hash form that a plain password of an older file would not hold.
bool looksLikeHash(const QString& stored)
{
    static const QRegularExpression marks(QStringLiteral(
        "argon2|\\$v=\\d|\\$m=\\d|,t=\\d|,p=\\d"), QRegularExpression::CaseInsensitiveOption);
    // A whole form has five dollar signs, so four still betray one that has lost a sign.
    return marks.match(stored).hasMatch() || stored.count(u'$') >= 4;
}

// The password's bytes, wiped when they go out of scope.
class SecretBytes {
public:
    explicit SecretBytes(const QString& text) : bytes_(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(bytes_.data(), static_cast<size_t>(bytes_.size())); }
    // QByteArray shares its buffer between copies, and data() would then detach and wipe only a
    // fresh one; without copies the wipe reaches the real bytes.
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
    // Writes a zero-terminated ASCII string, which fromLatin1 below relies on.
    if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return std::nullopt;
    return QString::fromLatin1(out);
}

std::optional<QString> damage(const QString& stored)
{
    if (stored.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch m = hashShape().match(stored);
    // crypto_pwhash_STRBYTES counts the closing zero, so the text itself must be shorter.
    if (!m.hasMatch() || stored.size() >= crypto_pwhash_STRBYTES) {
        if (!looksLikeHash(stored))
            return std::nullopt;
        return QStringLiteral("строка похожа на хеш пароля, но не его вида");
    }
    const qulonglong memKiB = m.captured(1).toULongLong();
    const qulonglong passes = m.captured(2).toULongLong();
    // The string gives memory in KiB and libsodium's limit is in bytes: 65536 becomes 67108864.
    if (memKiB * 1024 < crypto_pwhash_MEMLIMIT_MIN || passes < crypto_pwhash_OPSLIMIT_MIN
        || m.captured(3) != QLatin1String("1"))
        return QStringLiteral("параметры хеша пароля невозможны");
    if (memKiB > MaxMemKiB || passes > MaxPasses)
        return QStringLiteral("параметры хеша пароля (m=%1, t=%2) далеко за теми, что пишет "
                              "программа (m=65536, t=2)")
            .arg(memKiB)
            .arg(passes);
    const QStringView salt = m.capturedView(4);
    const QStringView hash = m.capturedView(5);
    // The lengths come first, since canonicalBase64 reads the last character and needs a text that
    // is not empty.
    if (salt.size() != SaltChars || hash.size() != HashChars || !canonicalBase64(salt, 4)
        || !canonicalBase64(hash, 2))
        return QStringLiteral("соль или хеш пароля не той длины или не того вида");
    return std::nullopt;
}

std::optional<QString> dropDamaged(QString& lockPass)
{
    const std::optional<QString> why = damage(lockPass);
    if (!why)
        return std::nullopt;
    lockPass.clear();
    return QStringLiteral("Строка пароля в файле карва повреждена: %1. По ней пароль не "
                          "проверить, поэтому карв загружен без пароля: расфиксируйте его "
                          "кнопкой «Фиксировать» и при желании задайте пароль заново кнопкой "
                          "«Установить пароль». Повреждённая строка уйдёт из файла при "
                          "следующем сохранении.")
        .arg(*why);
}

bool isHashForm(const QString& stored)
{
    // damage() also returns nothing for an empty line and for a plain password, so the shape has
    // to be tested as well.
    return !stored.isEmpty() && hashShape().match(stored).hasMatch() && !damage(stored);
}

bool verify(const QString& typed, const QString& stored)
{
    if (!isHashForm(stored) || !sodiumReady())
        return false;
    // The shape admits only ASCII, so toLatin1 loses nothing.
    const QByteArray hash = stored.toLatin1();
    const SecretBytes secret(typed);
    // A hash that cannot be computed, for want of memory for instance, also counts as no match.
    return crypto_pwhash_str_verify(hash.constData(), secret.data(), secret.size()) == 0;
}

} // namespace lockpass
