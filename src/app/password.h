#pragma once
// Operator passwords are kept as salted hashes (libsodium's Argon2id string form).
// The login still compares what was typed, as text: "0012" does not match "12".

#include <QString>

namespace qv {

QString hashPassword(const QString &plain);
// True when plain matches the stored value. A stored value that is not a hash
// (an operator table carried over from an older installation) is compared as text.
bool verifyPassword(const QString &stored, const QString &plain);
bool isPasswordHash(const QString &stored);

}  // namespace qv
