/*
 * Hashes passwords and checks typed ones against values stored in three forms: hash, reversible
 * code and, for the service password, plain text. HashPassword and VerifyPassword share DeriveHash
 * and must agree on the layout, salt first and hash after it. The service functions open the ini
 * file on each call, and a missing value there means the built-in hash applies.
 * UpgradeServicePassword turns a plain value in that file into a hash.
 */
#include "shell/startup/uPasswords.h"

#include "core/util/uExceptions.h"
#include "core/util/uTextUtils.h"
#include "shell/console/uIniFile.h"

#include <sodium.h>

#include <QByteArray>
#include <atomic>

namespace uPasswords {

namespace {

constexpr char kHashPrefix[] = "#A2";
constexpr size_t kSaltSize = 16;
constexpr size_t kHashSize = 24;

// The hash of the installation's standard service password, made with HashPassword.
constexpr char kDefaultServiceHash[] = "#A2cMw8N6spM6sIeaQs7PqQdRwesxZnoNNee/tGvowpraCUKUFIq6NdMQ";

void EnsureSodium()
{
    // The static runs sodium_init once; a failure is remembered, so every later call throws as
    // well.
    static const int ready = sodium_init();
    if (ready < 0)
        throw EDnError(QStringLiteral("Не удалось подготовить библиотеку шифрования"));
}

std::atomic<quint64> Derivations{0};

QByteArray DeriveHash(const QByteArray& password, const unsigned char* salt)
{
    EnsureSodium();
    ++Derivations;
    QByteArray out(int(kHashSize), '\0');
    // The limits and the algorithm are not kept in the stored text. Changing them, or the sizes
    // above, makes existing hashes fail, the built-in one included.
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

// Texts compared in constant time, as hashes are.
bool SameText(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return x.size() == y.size() && sodium_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}

}  // namespace

QString HashPassword(const QString& plain)
{
    if (plain.isEmpty())
        return QString();
    EnsureSodium();
    unsigned char salt[kSaltSize];
    // A new salt each time: the same password gives a different text on each call, so a stored
    // hash can be checked only through VerifyPassword.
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
    // "$65" passes, "$" and "$abc" do not. A plain password such as "$100" passes too, so callers
    // must be ready for EncodeTextCodes to throw.
    return v.size() > 1 && v.at(0) == u'$' && v.at(1).isDigit();
}

QString PlainOfStored(const QString& stored)
{
    const QString v = TrimRight(stored);
    if (IsLegacyEncoded(v)) {
        try {
            return EncodeTextCodes(v, false);
        } catch (const EDnError&) {
            // Not the old form after all: the text is the password.
        }
    }
    return v;
}

quint64 HashDerivations()
{
    return Derivations.load();
}

bool VerifyPassword(const QString& stored, const QString& typed)
{
    const QString v = TrimRight(stored);
    if (v.isEmpty())
        return typed.isEmpty();
    if (IsPasswordHash(v)) {
        // sizeof counts the closing null of the prefix, so 4 - 1 = 3 characters are skipped.
        const QByteArray packed = QByteArray::fromBase64(v.mid(int(sizeof kHashPrefix) - 1).toLatin1(),
                                                         QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals);
        // Must hold 16 + 24 = 40 bytes; with fewer, the salt and hash would be read past the end.
        if (packed.size() != int(kSaltSize + kHashSize))
            return false;
        const QByteArray expected = packed.mid(int(kSaltSize));
        const QByteArray actual = DeriveHash(typed.toUtf8(), reinterpret_cast<const unsigned char*>(packed.constData()));
        return sodium_memcmp(expected.constData(), actual.constData(), kHashSize) == 0;
    }
    if (IsLegacyEncoded(v)) {
        try {
            return SameText(EncodeTextCodes(v, false), typed);
        } catch (const EDnError&) {
            return false;
        }
    }
    return false;
}

namespace {

QString StoredServicePassword(const QString& configIniFile)
{
    const TIniFile ini(configIniFile);
    return TrimRight(ini.ReadString(QStringLiteral("SETUP"), QStringLiteral("ServicePassword"), QString()));
}

}  // namespace

bool IsServicePassword(const QString& configIniFile, const QString& typed)
{
    if (typed.isEmpty())
        return false;
    const QString stored = StoredServicePassword(configIniFile);
    if (stored.isEmpty())
        return VerifyPassword(QString::fromLatin1(kDefaultServiceHash), typed);
    if (IsPasswordHash(stored))
        return VerifyPassword(stored, typed);
    // VerifyPassword refuses plain text, so it is compared here directly; a value starting with
    // "$" is also taken literally, not decoded.
    return SameText(stored, typed);
}

bool IsDefaultServicePassword(const QString& configIniFile)
{
    return StoredServicePassword(configIniFile).isEmpty();
}

void UpgradeServicePassword(const QString& configIniFile)
{
    const QString stored = StoredServicePassword(configIniFile);
    // A value already hashed is left alone, so that repeated calls do not hash the hash.
    if (!stored.isEmpty() && !IsPasswordHash(stored))
        SetServicePassword(configIniFile, stored);
}

void SetServicePassword(const QString& configIniFile, const QString& plain)
{
    TIniFile ini(configIniFile);
    // An empty plain is written as the empty text, which puts the standard password back in force.
    ini.WriteString(QStringLiteral("SETUP"), QStringLiteral("ServicePassword"), HashPassword(plain));
}

}  // namespace uPasswords
