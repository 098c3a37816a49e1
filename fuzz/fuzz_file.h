#pragma once
// The file readers take a path: each input is written to one scratch file per process.

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace qv::fuzz {

inline QString scratchFile(const char *name) {
    static const QString path = QDir::temp().filePath(
        QStringLiteral("qv-fuzz-%1-%2").arg(getpid()).arg(QLatin1String(name)));
    return path;
}

inline QString writeScratch(const char *name, const uint8_t *data, size_t size) {
    const QString path = scratchFile(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

}  // namespace qv::fuzz
