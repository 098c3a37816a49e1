#include "app/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextStream>

#include "app/home.h"

namespace qv {

namespace {
const QString kSection = QStringLiteral("judge");
const QString kWrittenSection = QStringLiteral("Judge");

const QMap<QString, QString> &defaults() {
    static const QMap<QString, QString> d = {
        {"str_server", "127.0.0.1"},
        {"str_pass", ""},
        {"str_tqs", "0"},
        {"str_jxmc", "Quorvel驾校培训学校"},
        {"strfsk", ""},
        {"strjlbl", "0.05"},
        {"strfgs", ""},
        {"strgts", "10"},
        {"strkm", "科目2"},
        {"strbk", "否"},
        {"strjbt", "Quorvel驾校管理系统软件网络版 (技术支持：Quorvel软件)"},
        {"strjczyz", "admin"},
        {"strfd", "01"},
        {"strtmd", "255"},
        {"stryfje", "0"},
        {"strtq", "1"},
        {"strwq", "0"},
        {"strmj", "0"},
        {"strjffs", "0"},
        // Backend of the central database: "sqlite" (embedded file) or "postgres".
        {"db_type", "sqlite"},
        {"db_file", "dat/qvjxgl.db"},
        {"db_port", "10051"},
        {"db_name", "qvjxgl"},
        // Empty: every operator logs in to the server as a role of their own, and no
        // database password is kept on a workstation. A shared login named here is for
        // workstations set up before that, until "quorvel-admin upgrade" moves them.
        {"db_user", ""},
        {"db_password", ""},
        {"idcard_library", "libtermb.so"},
        // TLS to the server: libpq's sslmode (disable, prefer, require, verify-ca,
        // verify-full) and the CA certificate a workstation checks the server against.
        {"db_sslmode", "prefer"},
        {"db_sslrootcert", ""},
    };
    return d;
}
}  // namespace

const QStringList &TGlobal::legacyKeys() {
    static const QStringList keys = {"str_server", "str_pass", "str_tqs", "str_jxmc", "strfsk",
                                     "strjlbl",    "strfgs",   "strgts",  "strkm",    "strbk",
                                     "strjbt",     "strjczyz", "strfd",   "strtmd",   "stryfje",
                                     "strtq",      "strwq",    "strmj",   "strjffs"};
    return keys;
}

const QStringList &TGlobal::extraKeys() {
    static const QStringList keys = {"db_type",        "db_file",    "db_port",
                                     "db_name",        "db_user",    "db_password",
                                     "idcard_library", "db_sslmode", "db_sslrootcert"};
    return keys;
}

QString TGlobal::defaultValue(const QString &key) {
    return defaults().value(key);
}

TGlobal::TGlobal(QString iniPath) : path_(std::move(iniPath)) {
    load();
}

TGlobal::~TGlobal() {
    if (saveOnExit_) save();
}

QString TGlobal::iniPathFor(const QString &programPath, const QString &homeDir) {
    const QFileInfo program(programPath);
    const QString dir = homeDir.isEmpty() ? program.absolutePath() : homeDir;
    return QDir(dir).filePath(program.completeBaseName() + QStringLiteral(".ini"));
}

QString TGlobal::value(const QString &key) const {
    auto it = values_.constFind(key);
    return it != values_.cend() ? *it : defaultValue(key);
}

void TGlobal::setValue(const QString &key, const QString &value) {
    values_[key] = value;
}

void TGlobal::load() {
    for (const auto &k : legacyKeys()) values_[k] = defaultValue(k);
    for (const auto &k : extraKeys()) values_[k] = defaultValue(k);

    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    // A settings file is a few hundred bytes; only the first megabyte of anything larger
    // is read, so a damaged or foreign file cannot take the program's memory.
    constexpr qint64 kMaxIniBytes = 1024 * 1024;
    const QByteArray raw = file.read(kMaxIniBytes);
    // Older files may be in the Chinese ANSI code page; anything that is not valid
    // UTF-8 is read as GB18030 so the branch and school names survive.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(raw);
    if (utf8.hasError()) {
        QStringDecoder gbk("GB18030");
        if (gbk.isValid()) text = gbk(raw);
    }
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

    bool inOurs = false;
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        QString line = rawLine;
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            inOurs = trimmed.mid(1, trimmed.size() - 2)
                         .trimmed()
                         .compare(kSection, Qt::CaseInsensitive) == 0;
            if (!inOurs) foreignLines_ << line;
            continue;
        }
        if (!inOurs) {
            if (!trimmed.isEmpty()) foreignLines_ << line;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;  // unreadable line: the default stays
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty()) continue;
        values_[key] = line.mid(eq + 1);
    }
}

bool TGlobal::save() const {
    const QFileInfo info(path_);
    QDir().mkpath(info.absolutePath());
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QString out;
    // The other sections' lines go first: written after ours, lines that belonged to no
    // section (or followed a broken section line) would be read back as our settings.
    if (!foreignLines_.isEmpty()) out += foreignLines_.join('\n') + QStringLiteral("\n\n");
    out += QLatin1Char('[') + kWrittenSection + QStringLiteral("]\n");
    QStringList written;
    auto writeKey = [&](const QString &k) {
        out += k + QLatin1Char('=') + value(k) + QLatin1Char('\n');
        written << k;
    };
    for (const auto &k : legacyKeys()) writeKey(k);
    for (const auto &k : extraKeys())
        // A database password is never written where it was not asked for.
        if (k != QLatin1String("db_password") || !value(k).isEmpty())
            writeKey(k);
        else
            written << k;
    for (auto it = values_.cbegin(); it != values_.cend(); ++it)
        if (!written.contains(it.key())) writeKey(it.key());
    file.write(out.toUtf8());
    if (!file.commit()) return false;
    keepToOwner(path_);
    return true;
}

}  // namespace qv
