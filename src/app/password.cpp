#include "app/password.h"

#include <sodium.h>

namespace qv {

namespace {
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}
}  // namespace

bool isPasswordHash(const QString &stored) {
    return stored.startsWith(QLatin1String("$argon2"));
}

QString hashPassword(const QString &plain) {
    if (!sodiumReady()) return {};
    const QByteArray utf8 = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), utf8.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &stored, const QString &plain) {
    // A stored value that is not a hash was written around the program (anyone who can
    // write the table could set it); it never opens the door.
    if (!isPasswordHash(stored)) return false;
    if (!sodiumReady()) return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = plain.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), utf8.size()) == 0;
}

}  // namespace qv
