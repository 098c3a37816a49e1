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

namespace {
QByteArray hmacSha256(const QByteArray &key, const QByteArray &message) {
    QByteArray out(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char *>(key.constData()),
                                size_t(key.size()));
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char *>(message.constData()),
                                  quint64(message.size()));
    crypto_auth_hmacsha256_final(&st, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

QByteArray sha256(const QByteArray &data) {
    QByteArray out(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256(reinterpret_cast<unsigned char *>(out.data()),
                       reinterpret_cast<const unsigned char *>(data.constData()),
                       quint64(data.size()));
    return out;
}
}  // namespace

QString scramVerifier(const QString &plain, const QByteArray &givenSalt, int iterations) {
    if (!sodiumReady() || iterations < 1) return {};
    QByteArray salt = givenSalt;
    if (salt.isEmpty()) {
        salt.resize(16);
        randombytes_buf(salt.data(), size_t(salt.size()));
    }
    // Hi() of RFC 5802: PBKDF2 with HMAC-SHA-256, one block. Passwords here are digits,
    // which SASLprep leaves as they are.
    const QByteArray password = plain.toUtf8();
    QByteArray u = hmacSha256(password, salt + QByteArray("\x00\x00\x00\x01", 4));
    QByteArray salted = u;
    for (int i = 1; i < iterations; ++i) {
        u = hmacSha256(password, u);
        for (int b = 0; b < salted.size(); ++b) salted[b] = char(salted[b] ^ u[b]);
    }
    const QByteArray storedKey = sha256(hmacSha256(salted, "Client Key"));
    const QByteArray serverKey = hmacSha256(salted, "Server Key");
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

}  // namespace qv
