// quorvel-admin backup and restore, run as a school runs them, on the settings file of a
// test installation.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <string>
#include <string_view>

#include "admin/backup.h"
#include "admin/demo_generator.h"
#include "app/password.h"
#include "app/pinyin.h"
#include "exams/board.h"
#include "finance/fee_support.h"
#include "students/student_query.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::admin;
using qv::test::BackendTest;

namespace {
qlonglong rowsIn(const Db &db, const QString &table) {
    return test::count(db, QStringLiteral("select count(*) from ") + table);
}
}  // namespace

// quorvel-admin backup / restore on the environment's own settings file.
class AdminCommand : public BackendTest {
protected:
    int run(const QStringList &args, QString *output = nullptr) {
        QProcess p;
        p.start(QStringLiteral(QV_ADMIN_BIN), args + QStringList{"--home", env->home()});
        p.waitForFinished(-1);
        if (output)
            *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    }
};

TEST_P(AdminCommand, BackupAndForcedRestoreFromTheCommandLine) {
    test::exec(env->db(), "insert into jx_clb(cphm) values('京A12345')");
    const QString file = QDir(env->home()).filePath("cli.qvbak");
    QString out;
    ASSERT_EQ(run({"backup", "--to", file}, &out), 0) << out.toStdString();
    test::exec(env->db(), "delete from jx_clb");
    // Without --force nothing is restored.
    EXPECT_EQ(run({"restore", "--from", file}, &out), 2);
    EXPECT_EQ(rowsIn(env->db(), "jx_clb"), 0);
    if (!env->db().dialect().embedded()) {
        // This test's own connection is another client: refused, naming it.
        EXPECT_EQ(run({"restore", "--from", file, "--force"}, &out), 1);
        EXPECT_TRUE(out.contains("还有其他用户连接着数据库")) << out.toStdString();
        return;
    }
    ASSERT_EQ(run({"restore", "--from", file, "--force"}, &out), 0) << out.toStdString();
    EXPECT_EQ(rowsIn(env->db(), "jx_clb"), 1);
}

// Connection options typed for one run stay in that run: the settings file is not
// rewritten, and above all it does not take a password from the command line.
TEST_P(AdminCommand, CommandLineOptionsAreNotWrittenIntoTheSettings) {
    const QString ini = env->settings().path();
    ASSERT_TRUE(env->settings().save());
    QFile before(ini);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray was = before.readAll();
    before.close();
    const QStringList options{"--password", "pw-of-this-run", "--port", "65001"};
    QString out;
    run(QStringList{"check"} + options, &out);
    run(QStringList{"backup", "--to", QDir(env->home()).filePath("x.qvbak")} + options, &out);
    QFile after(ini);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    const QByteArray is = after.readAll();
    EXPECT_EQ(is, was);
    EXPECT_FALSE(is.contains("pw-of-this-run"));
}

TEST_P(AdminCommand, DatedBackupsKeepTheNewestN) {
    const QString folder = QDir(env->home()).filePath("backup");
    QDir().mkpath(folder);
    for (int day = 1; day <= 4; ++day) {
        QFile f(datedBackupPath(folder, QDateTime(QDate(2020, 1, day), QTime(3, 0))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString out;
    ASSERT_EQ(run({"backup", "--keep", "2"}, &out), 0) << out.toStdString();
    const QStringList left = QDir(folder).entryList({"qvjxgl-*.qvbak"}, QDir::Files, QDir::Name);
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left.front(), "qvjxgl-20200104-030000.qvbak");
    const auto key = backupKey(backupKeyFile(env->home(), {}));
    ASSERT_TRUE(key);
    EXPECT_TRUE(inspectBackup(QDir(folder).filePath(left.back()), GetParam(), *key).ok());
}

// The demo school, made by the command line program (no window system), checks clean
// in every subsystem; damage is reported with exit 1 and repaired.
TEST_P(AdminCommand, DemoDataChecksCleanAndADamagedBalanceIsRepaired) {
    QString out;
    ASSERT_EQ(run({"demo", "--students", "40"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("学员及其收款 0/40\n")) &&
                out.contains(QStringLiteral("写入完成 40/40\n")))
        << "progress as it goes: " << out.toStdString();
    ASSERT_EQ(run({"check"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("inconsistencies found: 0")) << out.toStdString();

    test::exec(env->db(), "update xjx_xyb set qtje=12.34 where iid=(select min(iid) from xjx_xyb)");
    EXPECT_EQ(run({"check"}, &out), 1);
    EXPECT_TRUE(out.contains("balance\t")) << out.toStdString();
    EXPECT_EQ(run({"check", "--repair-balances"}, &out), 1);  // found, then repaired
    EXPECT_TRUE(out.contains("balances repaired: 1 students")) << out.toStdString();
    EXPECT_EQ(run({"check"}, &out), 0) << out.toStdString();
}

// The fresh statistics after a demo fill cover the program's own tables: a database owner
// who is no superuser is not warned once for every system catalogue the server skips.
TEST_P(AdminCommand, DemoRunByAnOwnerWhoIsNoSuperuserAnalysesWithoutWarnings) {
    if (GetParam() != Backend::Postgres) GTEST_SKIP() << "statistics are the server's";
    const QString role = QStringLiteral("qv_owner_%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(
        execSql(env->db(),
                QStringLiteral("create role %1 login createrole password 'owner-pw'").arg(role)));
    ASSERT_TRUE(
        execSql(env->db(), QStringLiteral("do $$ declare t text; begin for t in select tablename "
                                          "from pg_tables where schemaname=current_schema() loop "
                                          "execute format('alter table %I owner to %1', t); "
                                          "end loop; end $$")
                               .arg(role)));
    // The owner of the database as a school has it: the database and the operators' role
    // functions are its own too.
    ASSERT_TRUE(execSql(env->db(), QStringLiteral("do $$ begin execute format('alter database %I "
                                                  "owner to %s', current_database(), '%1'); end $$")
                                       .arg(role)));
    for (const char *fn : {"qv_operator_set(text, text, boolean)", "qv_operator_rename(text, text)",
                           "qv_operator_disable(text)", "qv_operator_drop(text)"})
        ASSERT_TRUE(
            execSql(env->db(),
                    QStringLiteral("alter function %1 owner to %2").arg(QLatin1String(fn), role)));
    QString out;
    const int code =
        run({"demo", "--students", "20", "--user", role, "--password", "owner-pw"}, &out);
    const auto analysed =
        test::count(env->db(),
                    "select count(*) from pg_stat_user_tables where relname='xjx_xyb' and "
                    "last_analyze is not null");
    // The role goes again; the database goes with the environment.
    for (const char *sql :
         {"reassign owned by %1 to current_user", "drop owned by %1", "drop role %1"})
        EXPECT_TRUE(execSql(env->db(), QString::fromLatin1(sql).arg(role)));
    ASSERT_EQ(code, 0) << out.toStdString();
    EXPECT_FALSE(out.contains("WARNING")) << out.toStdString();
    EXPECT_EQ(analysed, 1);
}

// A database made before an index was added to the program lacks it: the check names
// it, quorvel-admin indexes creates it once, and the check is clean again.
TEST_P(AdminCommand, CheckNamesTheIndexesAnOlderDatabaseLacksAndIndexesCreatesThem) {
    const char *dropped[] = {"nx_xjx_xyb_xyxm_bmrq_iid", "sx_jx_fyb_sqr"};
    for (const char *name : dropped)
        ASSERT_TRUE(execSql(env->db(), QStringLiteral("drop index ") + name).ok);
    QString out;
    EXPECT_EQ(run({"check"}, &out), 1);
    for (const char *name : dropped)
        EXPECT_TRUE(out.contains(QStringLiteral("index\t%1\tmissing").arg(name)))
            << out.toStdString();
    EXPECT_TRUE(out.contains("inconsistencies found: 2")) << out.toStdString();

    ASSERT_EQ(run({"indexes"}, &out), 0) << out.toStdString();
    for (const char *name : dropped)
        EXPECT_TRUE(out.contains(QStringLiteral("created\t%1\n").arg(name))) << out.toStdString();
    EXPECT_TRUE(out.contains("indexes created: 2")) << out.toStdString();
    EXPECT_EQ(run({"check"}, &out), 0) << out.toStdString();
    ASSERT_EQ(run({"indexes"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("indexes created: 0")) << out.toStdString();
}

// A database made before the ID-number index for a part anywhere: the check names it,
// quorvel-admin indexes creates it and indexes the students already there, and the
// students written afterwards are found too.
TEST_P(AdminCommand, IndexesAddsTheIdNumberIndexForAPartAnywhereWithTheStudentsAlreadyThere) {
    const Db &db = env->db();
    const QString index = QStringLiteral("tx_xjx_xyb_sfzh");
    if (db.dialect().embedded()) {
        for (const char *trigger : {"_ai", "_ad", "_au"})
            ASSERT_TRUE(
                execSql(db, QStringLiteral("drop trigger ") + index + QLatin1String(trigger)).ok);
        ASSERT_TRUE(execSql(db, QStringLiteral("drop table ") + index).ok);
    } else {
        ASSERT_TRUE(execSql(db, QStringLiteral("drop index ") + index).ok);
    }
    test::exec(db,
               "insert into xjx_xyb(xyxm,sfzh,czy,fxmc) values('张三','110101199003071234',"
               "'admin','总校区'),('李四','11010119900307567X','admin','总校区')");
    QString out;
    EXPECT_EQ(run({"check"}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("index\t%1\tmissing").arg(index))) << out.toStdString();

    ASSERT_EQ(run({"indexes"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("created\t%1\n").arg(index))) << out.toStdString();
    EXPECT_TRUE(out.contains("indexes created: 1")) << out.toStdString();
    test::exec(db,
               "insert into xjx_xyb(xyxm,sfzh,czy,fxmc) values('王五','44010619900307001x',"
               "'admin','总校区')");
    test::exec(db, "update xjx_xyb set sfzh='110101199103071234' where xyxm='张三'");
    const auto found = [&](const char *typed) {
        const Condition c =
            *students::conditionQuery({4, QString::fromUtf8(typed), {}, "所有分校"}, db.dialect());
        return test::count(db, c.select("count(*)", "xjx_xyb", false).sql, c.binds);
    };
    EXPECT_EQ(found("19900307"), 2);
    EXPECT_EQ(found("0307567X"), 1);
    EXPECT_EQ(found("19910307"), 1);
    EXPECT_EQ(run({"check"}, &out), 0) << out.toStdString();
}

QV_BOTH_BACKENDS(AdminCommand);

// The file database orders its name index by the program's collation; a tool that
// wrote names through another order of the same name leaves an index that disagrees
// with its table, and the check reports it.
TEST(AdminCommandFile, CheckReportsANameIndexWrittenInAnotherOrder) {
    test::TestEnv env(Backend::Sqlite);
    const QString file = env.db().handle().databaseName();
    sqlite3 *raw = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    const auto reversed = [](void *, int na, const void *a, int nb, const void *b) {
        return -comparePinyin(std::string_view(static_cast<const char *>(a), size_t(na)),
                              std::string_view(static_cast<const char *>(b), size_t(nb)));
    };
    ASSERT_EQ(sqlite3_create_collation_v2(raw, "pinyin", SQLITE_UTF8, nullptr, reversed, nullptr),
              SQLITE_OK);
    const char *names[] = {"安娜", "李四", "张三", "曾国藩", "Bob", "100号", "王芳", "赵六"};
    for (const char *name : names) {
        const std::string sql =
            std::string("insert into xjx_xyb(xyxm,bmrq) values('") + name + "','2024-01-01')";
        ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(raw);

    QProcess p;
    p.start(QStringLiteral(QV_ADMIN_BIN), {"check", "--home", env.home()});
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("index\t\t")) &&
                out.contains(QStringLiteral("nx_xjx_xyb_xyxm_bmrq_iid")))
        << out.toStdString();
}

// The operators as a script keeps them: the same rows, hashes and grants as the window.
TEST_P(AdminCommand, OperatorsAreAddedChangedDisabledAndGrantedFromTheCommandLine) {
    QString out;
    ASSERT_EQ(
        run({"operators", "add", "zhou", "--name", "周敏", "--number", "077", "--password", "5678"},
            &out),
        0)
        << out.toStdString();
    const auto stored = [&] {
        Query q(env->db(), QStringLiteral("select pd from userk where dm='zhou'"));
        return q.exec() && q.next() ? q.text(QStringLiteral("pd")) : QString();
    };
    EXPECT_TRUE(verifyPassword(stored(), "5678"));
    ASSERT_EQ(run({"operators", "passwd", "zhou", "--password", "1111"}, &out), 0)
        << out.toStdString();
    EXPECT_TRUE(verifyPassword(stored(), "1111"));
    ASSERT_EQ(run({"operators", "grant", "zhou", "--all"}, &out), 0) << out.toStdString();
    EXPECT_GT(test::count(env->db(), "select count(*) from yhqxb where loginuser='zhou'"), 10);
    ASSERT_EQ(run({"operators", "disable", "zhou"}, &out), 0) << out.toStdString();
    EXPECT_FALSE(verifyPassword(stored(), "1111"));

    const struct {
        QStringList args;
        int exit;
    } refused[] = {
        {{"operators", "disable", "admin"}, 1},
        {{"operators", "passwd", "nobody", "--password", "12"}, 1},
        {{"operators", "passwd", "zhou", "--password", "abc"}, 1},
        {{"operators", "grant", "zhou", "no_such_entry"}, 1},
        {{"operators", "remove", "zhou"}, 2},
        {{"operators", "add"}, 2},
    };
    for (const auto &c : refused)
        EXPECT_EQ(run(c.args, &out), c.exit) << c.args.join(' ').toStdString() << out.toStdString();
}

// A workstation's settings say where the database is, never how to log in to it: what
// init and join write holds no password, whatever the command line gave them.
TEST(AdminWorkstation, InitAndJoinWriteSettingsWithoutALogin) {
    const struct {
        QStringList args;
        const char *expected;
    } cases[] = {
        {{"init", "--password", "s3cret-pw", "--user", "owner9"}, "db_type=sqlite"},
        // The server is not asked: nothing listens on port 1.
        {{"join", "--backend", "postgres", "--host", "127.0.0.1", "--port", "1", "--password",
          "s3cret-pw", "--user", "owner9", "--database", "school"},
         "db_port=1"},
    };
    for (const auto &c : cases) {
        QTemporaryDir home;
        QProcess p;
        p.start(QStringLiteral(QV_ADMIN_BIN), c.args + QStringList{"--home", home.path()});
        p.waitForFinished(-1);
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        ASSERT_EQ(p.exitCode(), 0) << c.args.first().toStdString() << out.toStdString();
        EXPECT_TRUE(QFileInfo::exists(QDir(home.path()).filePath("kelDemo.db")));
        const QStringList inis = QDir(home.path()).entryList({"*.ini"}, QDir::Files);
        ASSERT_EQ(inis.size(), 1) << inis.join(' ').toStdString();
        QFile f(QDir(home.path()).filePath(inis.front()));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains(QLatin1String(c.expected))) << text.toStdString();
        EXPECT_FALSE(text.contains("s3cret-pw")) << text.toStdString();
        EXPECT_FALSE(text.contains("owner9")) << text.toStdString();
    }
}

// The command line lists the board's trainees, one line each, with the same reasons.
TEST_P(AdminCommand, EligibilityListsTheBoardsTrainees) {
    admin::DemoOptions d;
    d.students = 300;
    ASSERT_TRUE(admin::fillDemo(env->db(), d).ok);
    for (int subject : {2, 3}) {
        QString out;
        ASSERT_EQ(run({"eligibility", "--subject", QString::number(subject)}, &out), 0)
            << out.toStdString();
        QStringList lines = out.trimmed().split('\n');
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.takeFirst(), "身份证号,姓名,科目,状态,原因");
        exams::board::Filter f;
        f.subject = subject;
        const auto rows = exams::board::rows(env->db(), f);
        ASSERT_TRUE(rows);
        ASSERT_EQ(lines.size(), qsizetype(rows->size())) << "subject " << subject;
        ASSERT_FALSE(rows->empty());
        EXPECT_TRUE(lines.front().startsWith(rows->front().sfzh + ','));
        EXPECT_TRUE(lines.front().endsWith(exams::board::reasonText(rows->front())));
    }
    QString out;
    EXPECT_EQ(run({"eligibility", "--subject", "4"}, &out), 2);
}
