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

}  // namespace qv
