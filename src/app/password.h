#pragma once
// Operator passwords are kept as salted hashes (libsodium's Argon2id string form).
// The login still compares what was typed, as text: "0012" does not match "12".

#include <QString>

namespace qv {

QString hashPassword(const QString &plain);
// True when plain matches the stored hash. A stored value that is not a hash never
// matches: an operator table carried over from an older installation has its plain
// values hashed once by "quorvel-admin upgrade".
bool verifyPassword(const QString &stored, const QString &plain);
bool isPasswordHash(const QString &stored);

// The form a PostgreSQL server keeps a role's password in (SCRAM-SHA-256, RFC 5802/7677),
// computed here so the password itself never travels to the server or into its logs.
// The salt is random unless given (16 bytes).
QString scramVerifier(const QString &plain, const QByteArray &salt = {}, int iterations = 4096);

}  // namespace qv
