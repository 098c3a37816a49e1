// Creating an installation: the databases are never overwritten by accident, and a
// new central database starts with the administrator, the branch "所有分校", the scope
// flag and the function catalogues of the main menu.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "admin/admin_ops.h"
#include "app/home.h"
#include "app/menu_permissions.h"
#include "app/password.h"
#include "app/settings.h"
#include "schema/ddl.h"
#include "students/student_record.h"
#include "support/test_env.h"

using namespace qv;

namespace {

// Its own home and central database per test, apart from the fixture's environment.
class InitialiseTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres && !test::postgresConfigured())
            GTEST_SKIP() << "no PostgreSQL server for tests (QUORVEL_TEST_PG_PORT unset)";
        ASSERT_TRUE(dir.isValid());
        if (GetParam() == Backend::Sqlite) {
            central.file = QDir(dir.path()).filePath(QStringLiteral("dat/qvjxgl.db"));
        } else {
            static int counter = 0;
            database = QStringLiteral("qvtest_init_%1_%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(counter++);
            central = test::postgresConfig(database);
        }
    }
    void TearDown() override {
        Db::close(QStringLiteral("init_check"));
        if (database.isEmpty()) return;
        const QString admin = QStringLiteral("init_drop");
        if (auto db = Db::open(test::postgresConfig(QStringLiteral("postgres")), admin))
            execSql(*db,
                    QStringLiteral("drop database if exists \"%1\" with (force)").arg(database));
        Db::close(admin);
    }
    admin::InitOptions options(bool force) const {
        admin::InitOptions o{dir.path(), central, force, {}};
        o.confirmedName = central.database;
        return o;
    }

    Status addBranch(const QString &name) {
        Status result;
        {
            auto db = Db::open(central, QStringLiteral("init_check"));
            if (!db) return db.status();
            Query q(*db, QStringLiteral("insert into jx_dwmcb(dwmc) values(:d)"));
            q.bind(QStringLiteral(":d"), name);
            result = q.exec() ? Status::success() : q.status();
        }
        Db::close(QStringLiteral("init_check"));
        return result;
    }
    int countBranch(const QString &name) {
        int n = -1;
        {
            auto db = Db::open(central, QStringLiteral("init_check"));
            if (!db) return -1;
            Query q(*db, QStringLiteral("select count(*) from jx_dwmcb where dwmc=:d"));
            q.bind(QStringLiteral(":d"), name);
            if (q.exec() && q.next()) n = q.value(0).toInt();
        }
        Db::close(QStringLiteral("init_check"));
        return n;
    }

    QTemporaryDir dir;
    DbConfig central;
    QString database;
};

// The databases of the embedded edition and the settings hold personal data and
// password hashes: nobody but their owner reads them.
TEST_P(InitialiseTest, DatabaseFilesAndSettingsAreReadableByTheirOwnerOnly) {
    ASSERT_TRUE(admin::initialise(options(false)).ok);
    TGlobal settings(clientIniPath(dir.path()));
    settings.setValue("strjczyz", "admin");
    ASSERT_TRUE(settings.save());
    QStringList files{QDir(dir.path()).filePath("kelDemo.db"), settings.path()};
    if (GetParam() == Backend::Sqlite) files << central.file;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther;
    for (const QString &f : files) {
        ASSERT_TRUE(QFileInfo::exists(f)) << f.toStdString();
        EXPECT_FALSE(QFile::permissions(f) & others) << f.toStdString();
    }
}

TEST_P(InitialiseTest, RefusesToOverwriteWithoutForceAndRebuildsWithIt) {
    QString report;
    const Status first = admin::initialise(options(false), &report);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("kelDemo.db"))));
    EXPECT_TRUE(report.contains(QStringLiteral("kelDemo.db")));
    ASSERT_TRUE(addBranch(QStringLiteral("测试分校")).ok);

    const Status again = admin::initialise(options(false));
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.message.contains(QStringLiteral("--force"))) << again.message.toStdString();
    EXPECT_EQ(countBranch(QStringLiteral("测试分校")), 1) << "the refused run changed the database";

    if (GetParam() == Backend::Postgres) {
        // A school's server database: only with its name typed, and only after a backup.
        admin::InitOptions unconfirmed = options(true);
        unconfirmed.confirmedName = QStringLiteral("qvjxgl");
        const Status refused = admin::initialise(unconfirmed);
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.message.contains(QStringLiteral("--confirm")))
            << refused.message.toStdString();
        EXPECT_EQ(countBranch(QStringLiteral("测试分校")), 1) << "dropped without its name typed";
    }
    QString forcedReport;
    const Status forced = admin::initialise(options(true), &forcedReport);
    ASSERT_TRUE(forced.ok) << forced.message.toStdString();
    EXPECT_EQ(countBranch(QStringLiteral("测试分校")), 0);
    if (GetParam() == Backend::Postgres) {
        const QStringList backups =
            QDir(QDir(dir.path()).filePath(QStringLiteral("backup"))).entryList(QDir::Files);
        ASSERT_EQ(backups.size(), 1) << forcedReport.toStdString();
        EXPECT_TRUE(forcedReport.contains(backups.front())) << forcedReport.toStdString();
    }
    EXPECT_EQ(countBranch(QStringLiteral("所有分校")), 1);
}

namespace {
void writeFile(const QString &path, const QByteArray &data) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}
}  // namespace

TEST_P(InitialiseTest, SeedsTheHomeFolderWithTheShippedFilesAndKeepsChangedOnes) {
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    const QDir from(program.path());
    const QDir home(dir.path());
    writeFile(from.filePath("zhaop.bmp"), "picture");
    writeFile(from.filePath("report/bzdja4.qvr"), "template");
    writeFile(from.filePath("excel/dygs/学员信息导入模板.xls"), "sheet");
    writeFile(from.filePath("帮助说明/使用说明.txt"), "help");
    writeFile(from.filePath("quorvel.ini"), "[judge]");  // beside the program, not shipped
    // The school had already changed its receipt template.
    writeFile(home.filePath("report/bzdja4.qvr"), "our own");

    admin::InitOptions o = options(false);
    o.programDir = program.path();
    QString report;
    const Status first = admin::initialise(o, &report);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_EQ(readFile(home.filePath("zhaop.bmp")), "picture");
    EXPECT_EQ(readFile(home.filePath("excel/dygs/学员信息导入模板.xls")), "sheet");
    EXPECT_EQ(readFile(home.filePath("帮助说明/使用说明.txt")), "help");
    EXPECT_EQ(readFile(home.filePath("report/bzdja4.qvr")), "our own");
    EXPECT_FALSE(QFileInfo::exists(home.filePath("quorvel.ini")));
    EXPECT_TRUE(report.contains(QStringLiteral(": 3\n"))) << report.toStdString();

    // Again, rebuilding the databases: a removed file comes back, changed ones stay.
    ASSERT_TRUE(QFile::remove(home.filePath("zhaop.bmp")));
    writeFile(home.filePath("帮助说明/使用说明.txt"), "our notes");
    o.force = true;
    const Status again = admin::initialise(o);
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_EQ(readFile(home.filePath("zhaop.bmp")), "picture");
    EXPECT_EQ(readFile(home.filePath("帮助说明/使用说明.txt")), "our notes");
    EXPECT_EQ(readFile(home.filePath("report/bzdja4.qvr")), "our own");
}

QV_BOTH_BACKENDS(InitialiseTest);

// What the build puts beside the program: every file of it reaches a new home folder,
// and a student saved there gets the placeholder picture.
TEST(SeedHome, EveryShippedResourceReachesTheHomeFolder) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString shipped = QStringLiteral(QV_RESOURCES_HOME);
    const Status s = admin::seedHome(shipped, home.path());
    ASSERT_TRUE(s.ok) << s.message.toStdString();
    int files = 0;
    QDirIterator it(shipped, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(shipped).relativeFilePath(it.next());
        EXPECT_EQ(readFile(QDir(home.path()).filePath(relative)),
                  readFile(QDir(shipped).filePath(relative)))
            << relative.toStdString();
        ++files;
    }
    EXPECT_GT(files, 0);
    const auto photo = students::placeholderPhoto(home.path());
    ASSERT_TRUE(photo.ok()) << photo.message().toStdString();
    EXPECT_FALSE(photo->isEmpty());
}

TEST(InitialiseLocal, LocalDatabaseIsNotOverwrittenWithoutForce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(admin::initialiseLocal(dir.path(), false).ok);
    const Status again = admin::initialiseLocal(dir.path(), false);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.message.contains(QStringLiteral("kelDemo.db")));
    EXPECT_TRUE(admin::initialiseLocal(dir.path(), true).ok);
}

// Installation data, read from the database the fixture initialised.
class InstallationDataTest : public test::BackendTest {};

TEST_P(InstallationDataTest, AdministratorMayDoEverythingInAllBranches) {
    Query q(env->db(), QStringLiteral("select * from userk"));
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("dm")), QStringLiteral("admin"));
    EXPECT_EQ(q.text(QStringLiteral("qxmc")), QStringLiteral("所有|"));
    EXPECT_EQ(q.text(QStringLiteral("fdmc")), QStringLiteral("所有分校"));
    EXPECT_EQ(q.text(QStringLiteral("userid")).size(), 3);
    EXPECT_TRUE(isPasswordHash(q.text(QStringLiteral("pd"))));
    EXPECT_TRUE(verifyPassword(q.text(QStringLiteral("pd")), schema::kInitialPassword));
    EXPECT_FALSE(q.next()) << "only the administrator";

    Query b(env->db(), QStringLiteral("select count(*) from jx_dwmcb where dwmc=:d"));
    b.bind(QStringLiteral(":d"), QStringLiteral("所有分校"));
    ASSERT_TRUE(b.exec() && b.next());
    EXPECT_EQ(b.value(0).toInt(), 1);

    Query l(env->db(), QStringLiteral("select iid,lbmc from lbb"));
    ASSERT_TRUE(l.exec());
    ASSERT_TRUE(l.next());
    EXPECT_EQ(l.value(0).toInt(), 1);
    EXPECT_EQ(l.text(QStringLiteral("lbmc")), QStringLiteral("是"));
    EXPECT_FALSE(l.next());
}

TEST_P(InstallationDataTest, FunctionCataloguesNameTheMenuEntries) {
    const std::vector<TopMenu> menus = mainMenuDefinition();
    QStringList expectedTop, expectedSub;
    for (const TopMenu &top : menus) {
        expectedTop << top.name + QLatin1Char('=') + top.caption;
        for (const MenuEntry &e : top.entries)
            if (!e.separator)
                expectedSub << top.name + QLatin1Char('/') + e.name + QLatin1Char('=') + e.caption;
    }
    QStringList top, sub;
    Query f(env->db(), QStringLiteral("select ownerename,ownercname from fcd order by iid"));
    ASSERT_TRUE(f.exec());
    while (f.next())
        top << f.text(QStringLiteral("ownerename")) + QLatin1Char('=') +
                   f.text(QStringLiteral("ownercname"));
    Query s(env->db(),
            QStringLiteral("select ownerename,funcename,funccname from scd order by iid"));
    ASSERT_TRUE(s.exec());
    while (s.next())
        sub << s.text(QStringLiteral("ownerename")) + QLatin1Char('/') +
                   s.text(QStringLiteral("funcename")) + QLatin1Char('=') +
                   s.text(QStringLiteral("funccname"));
    EXPECT_EQ(top, expectedTop);
    EXPECT_EQ(sub, expectedSub);
    EXPECT_FALSE(sub.isEmpty());
    // Sample entries the permission windows rely on.
    EXPECT_TRUE(sub.contains(QStringLiteral("m_rccl/s_xydj=学员登记")));
    EXPECT_TRUE(sub.contains(QStringLiteral("m_fygl/N13=学员收费录入")));
}

QV_BOTH_BACKENDS(InstallationDataTest);

}  // namespace
