/*
 * Hashes and checks passwords, and keeps the service password in the configuration's ini file.
 * HashPassword packs a random salt and an Argon2id hash into one printable text; VerifyPassword
 * unpacks the salt, derives the hash again from the typed text and compares. It also accepts the
 * older "$" form, which it decodes instead. The service password check goes through VerifyPassword
 * and remembers its answers under a mutex.
 */
#include "shell/startup/uPasswords.h"

#include "core/util/uExceptions.h"
#include "core/util/uTextUtils.h"
#include "shell/console/uIniFile.h"

#include <sodium.h>

#include <QByteArray>
#include <QHash>
#include <QMutex>

namespace uPasswords {

namespace {

constexpr char kHashPrefix[] = "#A2";
constexpr size_t kSaltSize = 16;
constexpr size_t kHashSize = 24;

// The hash of the installation's standard service password, made with HashPassword.
constexpr char kDefaultServiceHash[] = "#A2cMw8N6spM6sIeaQs7PqQdRwesxZnoNNee/tGvowpraCUKUFIq6NdMQ";

// sodium_init runs once, on the first call; a negative result is kept, so each later call throws
// too.
void EnsureSodium()
{
    static const int ready = sodium_init();
    if (ready < 0)
        throw EDnError(QStringLiteral("Не удалось подготовить библиотеку шифрования"));
}

// The output size, limits and algorithm are not written into the stored text, so changing one of
// them makes existing hashes fail to verify.
QByteArray DeriveHash(const QByteArray& password, const unsigned char* salt)
{
    EnsureSodium();
    QByteArray out(int(kHashSize), '\0');
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(out.data()), kHashSize, password.constData(),
                      static_cast<unsigned long long>(password.size()), salt, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                      crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw EDnError(QStringLiteral("Недостаточно памяти для проверки пароля"));
    return out;
}

QString TrimRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

}  // namespace

// An empty password stays an empty text. Otherwise 16 bytes of salt and 24 of hash make 40 bytes,
// which is 54 base64 characters without padding and 57 with the prefix.
QString HashPassword(const QString& plain)
{
    if (plain.isEmpty())
        return QString();
    EnsureSodium();
    unsigned char salt[kSaltSize];
    randombytes_buf(salt, sizeof salt);
    const QByteArray hash = DeriveHash(plain.toUtf8(), salt);
    QByteArray packed(reinterpret_cast<const char*>(salt), int(kSaltSize));
    packed += hash;
    return QString::fromLatin1(kHashPrefix)
           + QString::fromLatin1(packed.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
}

bool IsPasswordHash(const QString& stored)
{
    return TrimRight(stored).startsWith(QLatin1String(kHashPrefix));
}

bool IsLegacyEncoded(const QString& stored)
{
    const QString v = TrimRight(stored);
    return v.size() > 1 && v.at(0) == u'$' && v.at(1).isDigit();
}

// The stored form picks the check: empty matches only an empty entry, then the hash, then the
// older form. Any other text is refused, never compared as a plain password.
bool VerifyPassword(const QString& stored, const QString& typed)
{
    const QString v = TrimRight(stored);
    if (v.isEmpty())
        return typed.isEmpty();
    if (IsPasswordHash(v)) {
        // sizeof counts the closing zero, so 4 - 1 skips the three prefix characters.
        const QByteArray packed = QByteArray::fromBase64(v.mid(int(sizeof kHashPrefix) - 1).toLatin1(),
                                                         QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals);
        // Must come before the salt is read: DeriveHash takes 16 bytes from the start of this
        // buffer.
        if (packed.size() != int(kSaltSize + kHashSize))
            return false;
        const QByteArray expected = packed.mid(int(kSaltSize));
        const QByteArray actual = DeriveHash(typed.toUtf8(), reinterpret_cast<const unsigned char*>(packed.constData()));
        return sodium_memcmp(expected.constData(), actual.constData(), kHashSize) == 0;
    }
    if (IsLegacyEncoded(v)) {
        try {
            const QString decoded = EncodeTextCodes(v, false);
            // Compared in constant time, as the hash is.
            const QByteArray a = decoded.toUtf8(), b = typed.toUtf8();
            // sodium_memcmp takes one length for both buffers, so the sizes have to agree first.
            return a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
        } catch (const EDnError&) {
            return false;
        }
    }
    return false;
}

bool IsServicePassword(const QString& configIniFile, const QString& typed)
{
    if (typed.isEmpty())
        return false;
    const TIniFile ini(configIniFile);
    QString stored = ini.ReadString(QStringLiteral("SETUP"), QStringLiteral("ServicePassword"), QString());
    // A missing key, or a value not in the hash form, falls back to the built-in hash.
    if (!IsPasswordHash(stored))
        stored = QString::fromLatin1(kDefaultServiceHash);
    // The same text is asked many times while the log-in dialog is idle: remember the answers.
    static QMutex mutex;
    static QHash<QString, bool> answers;
    // Holding the stored hash in the key makes old answers miss once the ini file changes. The
    // zero character keeps "ab" + "c" apart from "a" + "bc".
    const QString key = stored + QChar(0) + typed;
    {
        QMutexLocker lock(&mutex);
        const auto it = answers.constFind(key);
        if (it != answers.constEnd())
            return it.value();
    }
    // The slow derivation runs outside the lock; two threads may both compute the same answer,
    // which does no harm.
    const bool ok = VerifyPassword(stored, typed);
    QMutexLocker lock(&mutex);
    // Cleared on passing 64, so the table holds 65 answers at most.
    if (answers.size() > 64)
        answers.clear();
    answers.insert(key, ok);
    return ok;
}

void SetServicePassword(const QString& configIniFile, const QString& plain)
{
    TIniFile ini(configIniFile);
    ini.WriteString(QStringLiteral("SETUP"), QStringLiteral("ServicePassword"), HashPassword(plain));
}

}  // namespace uPasswords
