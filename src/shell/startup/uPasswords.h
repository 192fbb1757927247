#pragma once
// Stored user passwords. A password is kept as a salted, deliberately slow hash (Argon2id of
// libsodium): "#A2" followed by the base64 text of a 16-byte random salt and a 24-byte hash,
// 57 characters in all, so that it fits the 64-character password column of the users book.
// Rows written by older versions hold the reversible "$code$code..." form or plain text; the
// start-up turns every such row into the hash of the same password.
// Nothing here shows or logs a password.

#include <QString>

namespace uPasswords {

// The stored form of a password; the empty password is stored as the empty text.
QString HashPassword(const QString& plain);
// True for a value in the hash form.
bool IsPasswordHash(const QString& stored);
// True for a value in the old reversible form ("$" and codes).
bool IsLegacyEncoded(const QString& stored);
// The password a value that is not a hash stands for: the decoded old form, else the text
// itself (blanks on the right do not count).
QString PlainOfStored(const QString& stored);
// How many password hashes this process has derived (each costs a fifth of a second).
quint64 HashDerivations();
// Whether the typed text is the password of the stored value (blanks on the right of the stored
// value are those of the fixed-width column and do not count). An empty stored value is the empty
// password. A value that is neither a hash nor the old form matches nothing.
bool VerifyPassword(const QString& stored, const QString& typed);

// The service password: kept in config.ini, [SETUP] "ServicePassword", as a hash; when the key is
// missing or empty, the installation's standard service password (whose hash only the program
// knows). A value an administrator wrote there in plain text counts until the next start turns it
// into its hash (UpgradeServicePassword).
bool IsServicePassword(const QString& configIniFile, const QString& typed);
// True while the installation's standard service password is in force.
bool IsDefaultServicePassword(const QString& configIniFile);
// Replaces a service password kept in plain text by its hash.
void UpgradeServicePassword(const QString& configIniFile);
// Replaces the service password of an installation (written as a hash).
void SetServicePassword(const QString& configIniFile, const QString& plain);

}  // namespace uPasswords
