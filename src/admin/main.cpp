// quorvel-admin: sets up an installation from the command line.
//   quorvel-admin init [--force] [--if-missing] [--backend sqlite|postgres] [--host H]
//                      [--port P] [--user U] [--password P] [--database NAME] [--home DIR]
//   quorvel-admin demo --students N [--seed S] [connection options as for init]
//   quorvel-admin repinyin [connection options as for init]
// Values not given come from the client's settings file in the home folder.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "admin/admin_ops.h"
#include "app/dbhouse.h"
#include "app/home.h"
#include "app/settings.h"

using namespace qv;

namespace {
QTextStream &out() {
    static QTextStream s(stdout);
    return s;
}
QTextStream &err() {
    static QTextStream s(stderr);
    return s;
}

QString option(const QStringList &args, const QString &name, const QString &fallback = {}) {
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

int usage() {
    err() << "usage: quorvel-admin init|demo|repinyin [options]\n"
             "  init   create the central database and the local print database;\n"
             "         copy the shipped files (zhaop.bmp, report/, excel/, help) into the\n"
             "         home folder, keeping any file already there\n"
             "         --force       replace existing databases\n"
             "         --if-missing  only copy missing shipped files when both databases exist\n"
             "  demo   fill demo data: --students N (up to 200000) [--seed S]\n"
             "         into a database fresh from init (refused once it holds students)\n"
             "  repinyin  recompute the stored pinyin initials of people's names once\n"
             "         after an upgrade (one transaction); reports the rows changed\n"
             "  connection: --home DIR --backend sqlite|postgres --host H --port P\n"
             "              --user U --password P --database NAME\n";
    return 2;
}
}  // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) return usage();
    const QString command = args.at(1);

    const QString home = resolveHome(args, QCoreApplication::applicationDirPath());
    TGlobal settings(clientIniPath(home));
    if (args.contains(QLatin1String("--backend")))
        settings.setValue("db_type", option(args, "--backend"));
    for (const auto &[opt, key] : {std::pair{"--port", "db_port"},
                                   {"--user", "db_user"},
                                   {"--password", "db_password"},
                                   {"--database", "db_name"}})
        if (args.contains(QLatin1String(opt))) settings.setValue(key, option(args, opt));
    Tdbhouse dbhouse(settings, home);
    const DbConfig config =
        dbhouse.centralConfig(option(args, "--host", settings.str("str_server")));

    if (command == QLatin1String("init")) {
        // The shipped files come from beside this program (build/bin in the build tree).
        const QString programDir = shippedFilesDir(QCoreApplication::applicationDirPath());
        if (args.contains(QLatin1String("--if-missing")) && Dialect(config.backend).embedded() &&
            QFileInfo::exists(config.file) && QFileInfo::exists(dbhouse.localFile())) {
            QString seeded;
            if (auto s = admin::seedHome(programDir, home, &seeded); !s) {
                err() << s.message << "\n";
                return 1;
            }
            out() << "databases already present in " << home << "\n" << seeded;
            return 0;
        }
        admin::InitOptions o{home, config, args.contains(QLatin1String("--force")), programDir};
        QString report;
        if (auto s = admin::initialise(o, &report); !s) {
            err() << s.message << "\n";
            return 1;
        }
        settings.save();  // the backend chosen here is the one the client will use
        out() << report;
        return 0;
    }
    if (command == QLatin1String("demo")) {
        bool ok = false;
        const int n = option(args, "--students", "1000").toInt(&ok);
        if (!ok || n < 0 || n > 200000) return usage();
        admin::DemoOptions d;
        d.students = n;
        d.seed = option(args, "--seed", "20240305").toUInt();
        auto db = admin::openCentral(config, QStringLiteral("quorvel_admin_demo"));
        if (!db) {
            err() << db.message() << "\n";
            return 1;
        }
        QString report;
        const Status s = admin::fillDemo(*db, d, &report);
        if (!s) {
            err() << s.message << "\n";
            return 1;
        }
        out() << report;
        return 0;
    }
    if (command == QLatin1String("repinyin")) {
        auto db = admin::openCentral(config, QStringLiteral("quorvel_admin_repinyin"));
        if (!db) {
            err() << db.message() << "\n";
            return 1;
        }
        const auto counts = admin::recomputeNameInitials(*db);
        if (!counts) {
            err() << counts.message() << "\n";
            return 1;
        }
        int changed = 0;
        for (const admin::RepinyinCount &c : *counts) {
            out() << c.table << ": " << c.changed << " of " << c.rows << " rows changed\n";
            changed += c.changed;
        }
        out() << "pinyin initials rewritten: " << changed << " rows\n";
        return 0;
    }
    return usage();
}
