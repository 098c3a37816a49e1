// quorvel-admin: sets up an installation from the command line.
//   quorvel-admin init [--force] [--if-missing] [--backend sqlite|postgres] [--host H]
//                      [--port P] [--user U] [--password P] [--database NAME] [--home DIR]
//   quorvel-admin demo --students N [--seed S] [connection options as for init]
//   quorvel-admin repinyin [connection options as for init]
//   quorvel-admin backup [--to FILE] [--keep N] [connection options as for init]
//   quorvel-admin restore --from FILE --force [connection options as for init]
//   quorvel-admin import --kind students|vehicles|results|classes [--check] FILE
//   quorvel-admin indexes [connection options as for init]
//   quorvel-admin upgrade [connection options as for init]
// Values not given come from the client's settings file in the home folder.

#include <unistd.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

#include "admin/admin_ops.h"
#include "admin/backup.h"
#include "admin/eligibility_command.h"
#include "admin/import_command.h"
#include "admin/index_upkeep.h"
#include "admin/operators.h"
#include "admin/operators_command.h"
#include "admin/outbox_command.h"
#include "admin/server_rights.h"
#include "app/dbhouse.h"
#include "app/home.h"
#include "app/settings.h"
#include "finance/integrity.h"
#include "schema/ddl.h"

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

int usage() {
    err() << "usage: quorvel-admin init|join|demo|repinyin|backup|restore|check|indexes|upgrade|"
             "operators|import|eligibility|outbox "
             "[options]\n"
             "  init   create the central database and the local print database;\n"
             "         copy the shipped files (zhaop.bmp, report/, excel/, help) into the\n"
             "         home folder, keeping any file already there\n"
             "         --force       replace existing databases (a server database only\n"
             "                       with --confirm NAME, after a backup of it)\n"
             "         --if-missing  only copy missing shipped files when both databases exist\n"
             "  demo   fill demo data: --students N (up to 200000) [--seed S];\n"
             "         progress on stderr, Ctrl-C stops it and writes nothing\n"
             "         into a database fresh from init (refused once it holds students)\n"
             "  repinyin  recompute the stored pinyin initials of people's names once\n"
             "         after an upgrade (one transaction); reports the rows changed\n"
             "  backup [--to FILE] [--keep N]  back up the central database; without\n"
             "         --to a dated file goes into the backup folder (setting backup_dir,\n"
             "         default HOME/backup) and only the newest N are kept (setting\n"
             "         backup_keep, default 10)\n"
             "  restore --from FILE --force [--accept-unsigned]  replace the central\n"
             "         database by a backup signed with this home's backup key (setting\n"
             "         backup_key_file, default HOME/backup.key, made by the first backup);\n"
             "         --accept-unsigned also takes a backup of an older version\n"
             "  check [--repair-balances]  report every inconsistency of the central data,\n"
             "         one per line; exit 0 when there is none, 1 when there are;\n"
             "         --repair-balances recomputes the students' money columns found wrong\n"
             "         the indexes too: those missing, and on the file database the damaged\n"
             "  indexes  create the indexes a database made by an older version lacks\n"
             "         (one transaction; run once after an upgrade)\n"
             "  upgrade  bring a database made by an older version up to date: operator\n"
             "         passwords stored as plain text are hashed (the login refuses them);\n"
             "         on a server the rights move there (group roles, privileges, audit\n"
             "         triggers) and each operator gets a role; then the missing indexes\n"
             "  eligibility --subject 2|3 [--branch NAME] [--days N] [--csv FILE]\n"
             "         who may book the subject's exam now, and every reason that stops\n"
             "         the others: one line per trainee (身份证号,姓名,科目,状态,原因)\n"
             "  outbox [--date YYYY-MM-DD] --out FILE.csv [--owed-above AMOUNT]\n"
             "         [--permit-days N] [--school NAME]  the day's reminders (tomorrow's\n"
             "         exams, money owed, permits expiring) as a CSV for an SMS gateway and\n"
             "         FILE.txt to paste into a chat; a second run of a day adds only new ones\n"
             "  join   set up this workstation for a school whose server is set up: the\n"
             "         local print database, the shipped files and the settings (no\n"
             "         password is kept); the server is not touched\n"
             "  operators add CODE --name NAME --number NNN [--branch B] [--password P]\n"
             "         | passwd CODE --password P | disable CODE | grant CODE ENTRY|--all\n"
             "         the operators and, on a server, their roles, as the operators\n"
             "         window keeps them\n"
             "  import --kind students|vehicles|results|classes [--check] [--branch NAME]\n"
             "         [--operator CODE] FILE  import a spreadsheet by the import window's\n"
             "         rules: every row checked first, one bad row and nothing is written;\n"
             "         --check writes nothing; exit 0 imported (or valid), 1 rows refused,\n"
             "         2 the file or the database unreadable\n"
             "  connection: --home DIR --backend sqlite|postgres --host H --port P\n"
             "              --user U --password P --database NAME\n"
             "              --sslmode disable|prefer|require|verify-ca|verify-full\n"
             "              --sslrootcert CA-FILE\n";
    return 2;
}
// The settings a workstation keeps: where the database is, never a login to it (on a
// server every operator logs in as a role of their own).
int saveWorkstationSettings(TGlobal &settings, const QString &report) {
    settings.setValue("db_user", QString());
    settings.setValue("db_password", QString());
    if (!settings.save()) {
        err() << "the settings file could not be written: " << settings.path() << "\n";
        return 1;
    }
    out() << report;
    return 0;
}

int backupCommand(const QStringList &args, const QString &home, const TGlobal &settings,
                  const DbConfig &config) {
    QString target = admin::commandOption(args, "--to");
    const bool dated = target.isEmpty();
    QString folder;
    if (dated) {
        folder = settings.str("backup_dir").trimmed();
        if (folder.isEmpty()) folder = admin::defaultBackupFolder(home);
        if (!QDir().mkpath(folder)) {
            err() << "cannot create the backup folder " << folder << "\n";
            return 1;
        }
        target = admin::datedBackupPath(folder, QDateTime::currentDateTime());
    }
    const auto key = admin::backupKey(admin::backupKeyFile(home, settings.str("backup_key_file")));
    if (!key) {
        err() << key.message() << "\n";
        return 1;
    }
    if (const Status s = admin::backupCentral(config, target, *key); !s) {
        err() << s.message << "\n";
        return 1;
    }
    out() << "backup written: " << QFileInfo(target).absoluteFilePath() << "\n";
    if (dated) {
        bool ok = false;
        int keep = admin::commandOption(args, "--keep", settings.str("backup_keep")).toInt(&ok);
        if (!ok || keep < 1) keep = 10;
        for (const QString &old : admin::pruneBackups(folder, keep))
            out() << "removed old backup: " << old << "\n";
    }
    return 0;
}

int restoreCommand(const QStringList &args, const QString &home, const TGlobal &settings,
                   const DbConfig &config) {
    const QString from = admin::commandOption(args, "--from");
    if (from.isEmpty()) return usage();
    if (!args.contains(QLatin1String("--force"))) {
        err() << "restore replaces every row of the central database; add --force to do it\n";
        return 2;
    }
    auto db = admin::openCentral(config, QStringLiteral("quorvel_admin_restore"));
    if (!db) {
        err() << db.message() << "\n";
        return 1;
    }
    const auto key = admin::backupKey(admin::backupKeyFile(home, settings.str("backup_key_file")));
    if (!key) {
        err() << key.message() << "\n";
        return 1;
    }
    if (const Status s = admin::restoreCentral(*db, config, from, *key,
                                               args.contains(QLatin1String("--accept-unsigned")));
        !s) {
        err() << s.message << "\n";
        return 1;
    }
    if (const Status noted = admin::recordRestore(*db, from, {}); !noted)
        err() << "audit trail: " << noted.message << "\n";
    out() << "restored from " << from << "\n";
    return 0;
}
}  // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) return usage();
    const QString command = args.at(1);

    const QString home = resolveHome(args, QCoreApplication::applicationDirPath());
    TGlobal settings(clientIniPath(home));
    // The options below are for this run; only init writes the settings file, on purpose.
    settings.setSaveOnExit(false);
    if (args.contains(QLatin1String("--backend")))
        settings.setValue("db_type", admin::commandOption(args, "--backend"));
    for (const auto &[opt, key] : {std::pair{"--port", "db_port"},
                                   {"--user", "db_user"},
                                   {"--password", "db_password"},
                                   {"--database", "db_name"},
                                   {"--sslmode", "db_sslmode"},
                                   {"--sslrootcert", "db_sslrootcert"}})
        if (args.contains(QLatin1String(opt)))
            settings.setValue(key, admin::commandOption(args, opt));
    Tdbhouse dbhouse(settings, home);
    const DbConfig config =
        dbhouse.centralConfig(admin::commandOption(args, "--host", settings.str("str_server")));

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
        o.confirmedName = admin::commandOption(args, "--confirm");
        o.backupFolder = settings.str("backup_dir").trimmed();
        if (o.force && o.confirmedName.isEmpty() && !Dialect(config.backend).embedded() &&
            isatty(fileno(stdin))) {
            err() << "if the database " << config.database
                  << " exists it is backed up and replaced; type its name to go on: " << Qt::flush;
            o.confirmedName = QTextStream(stdin).readLine().trimmed();
        }
        QString report;
        if (auto s = admin::initialise(o, &report); !s) {
            err() << s.message << "\n";
            return 1;
        }
        return saveWorkstationSettings(settings, report);
    }
    if (command == QLatin1String("join")) {
        // A workstation of a school whose server is set up: its local print database,
        // shipped files and settings; the server is not touched.
        const QString programDir = shippedFilesDir(QCoreApplication::applicationDirPath());
        QString report;
        if (auto s = admin::joinWorkstation(home, programDir, config,
                                            args.contains(QLatin1String("--force")), &report);
            !s) {
            err() << s.message << "\n";
            return 1;
        }
        settings.setValue("str_server", config.host);
        return saveWorkstationSettings(settings, report);
    }
    if (command == QLatin1String("operators"))
        return admin::runOperatorsCommand(args.mid(2), config, out(), err());
    if (command == QLatin1String("demo")) {
        bool ok = false;
        const int n = admin::commandOption(args, "--students", "1000").toInt(&ok);
        if (!ok || n < 0 || n > 200000) return usage();
        admin::DemoOptions d;
        d.students = n;
        d.seed = admin::commandOption(args, "--seed", "20240305").toUInt();
        d.named = admin::sampleStudents();
        // One line every tenth of the students; Ctrl-C stops the fill and writes nothing.
        d.progress = [tenth = -1](const QString &step, int done, int total) mutable {
            const int now = total > 0 ? done * 10 / total : 10;
            if (now == tenth) return;
            tenth = now;
            err() << step << " " << done << "/" << total << Qt::endl;
        };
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
    if (command == QLatin1String("check")) {
        auto db = admin::openCentral(config, QStringLiteral("quorvel_admin_check"));
        if (!db) {
            err() << db.message() << "\n";
            return 2;
        }
        const auto report = finance::checkIntegrity(*db);
        if (!report) {
            err() << report.message() << "\n";
            return 2;
        }
        const auto indexes = admin::indexFindings(*db);
        if (!indexes) {
            err() << indexes.message() << "\n";
            return 2;
        }
        for (const QString &line : *indexes) out() << line << "\n";
        for (const finance::Finding &f : report->findings) out() << f.line() << "\n";
        out() << "inconsistencies found: " << report->findings.size() + indexes->size() << "\n";
        if (args.contains(QLatin1String("--repair-balances")) &&
            !report->studentsOutOfBalance.isEmpty()) {
            const auto repaired = finance::repairBalances(*db, report->studentsOutOfBalance);
            if (!repaired) {
                err() << "balances not repaired, nothing changed: " << repaired.message() << "\n";
                return 1;
            }
            for (const QString &line : *repaired) out() << "repaired\t" << line << "\n";
            out() << "balances repaired: " << repaired->size() << " students\n";
        }
        return report->findings.empty() && indexes->isEmpty() ? 0 : 1;
    }
    if (command == QLatin1String("backup")) return backupCommand(args, home, settings, config);
    if (command == QLatin1String("restore")) return restoreCommand(args, home, settings, config);
    if (command == QLatin1String("indexes")) return admin::runIndexesCommand(config, out(), err());
    if (command == QLatin1String("upgrade")) {
        // Everything a database made by an older version needs, once: passwords kept as
        // plain text hashed (the login refuses them), then the missing indexes.
        auto db = admin::openCentral(config, QStringLiteral("quorvel_admin_upgrade"));
        if (!db) {
            err() << db.message() << "\n";
            return 1;
        }
        const auto hashed = admin::hashPlainPasswords(*db);
        if (!hashed) {
            err() << "passwords not hashed, nothing changed: " << hashed.message() << "\n";
            return 1;
        }
        out() << "plain passwords hashed: " << *hashed << "\n";
        const auto tables = schema::addMissingTables(*db);
        if (!tables) {
            err() << "tables not added, nothing changed: " << tables.message() << "\n";
            return 1;
        }
        for (const QString &t : *tables) out() << "table added: " << t << "\n";
        // On a server: the rights move there (groups, privileges, audit triggers) and
        // every operator gets a role, which logs in once given a password.
        if (const Status r = admin::installServerRights(*db); !r) {
            err() << r.message << "\n";
            return 1;
        }
        const auto roles = admin::addMissingOperatorRoles(*db);
        if (!roles) {
            err() << roles.message() << "\n";
            return 1;
        }
        for (const QString &code : *roles)
            out() << "server role made for operator " << code
                  << " (no login until: quorvel-admin operators passwd " << code << ")\n";
        return admin::runIndexesCommand(config, out(), err());
    }
    if (command == QLatin1String("outbox"))
        return admin::runOutboxCommand(args.mid(2), config, out(), err());
    if (command == QLatin1String("eligibility"))
        return admin::runEligibilityCommand(args.mid(2), config, out(), err());
    if (command == QLatin1String("import"))
        return admin::runImportCommand(args.mid(2), config, out(), err());
    return usage();
}
