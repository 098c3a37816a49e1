// The network edition's rights held by the server: an operator's own role may do the
// school's work and nothing else, whatever program it connects with; the audit trail
// keeps every change to money and students even when it is made around the program;
// the operators window and its command line keep the roles with the operators.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "admin/admin_ops.h"
#include "admin/backup.h"
#include "admin/demo_generator.h"
#include "admin/operators.h"
#include "admin/server_rights.h"
#include "app/audit.h"
#include "app/login_session.h"
#include "app/password.h"
#include "schema/ddl.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::admin;
using qv::test::TestEnv;

namespace {

class ServerRights : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qv::test::postgresConfigured()) GTEST_SKIP() << "no PostgreSQL server";
        env = std::make_unique<TestEnv>(Backend::Postgres);
        ASSERT_TRUE(env->ok()) << env->error().toStdString();
    }
    void TearDown() override {
        for (const QString &c : connections_) Db::close(c);
        env.reset();
    }

    // A connection as an operator's own role, as psql would make it.
    Result<Db> connectAs(const QString &role, const QString &password) {
        DbConfig c = env->dbhouse().centralConfig(env->server());
        c.user = role;
        c.password = password;
        const QString name = QStringLiteral("as_%1_%2").arg(role).arg(connections_.size());
        connections_ << name;
        return Db::open(c, name);
    }

    // An operator of this test alone: roles are the server's, shared by every database
    // of the throwaway server, and other tests run beside this one.
    QString uniqueCode(const char *stem) {
        return QStringLiteral("%1%2")
            .arg(QLatin1String(stem))
            .arg(QCoreApplication::applicationPid() % 100000);
    }

    Status addOperator(const QString &code, const QString &password,
                       const QString &number = QStringLiteral("071")) {
        return saveOperator(env->db(),
                            {code,
                             QStringLiteral("测试员"),
                             number,
                             QStringLiteral("总校区"),
                             {QStringLiteral("新增保存")}},
                            password, 0);
    }

    int count(const Db &db, const QString &sql) {
        Query q(db, sql);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }

    std::unique_ptr<TestEnv> env;
    QStringList connections_;
};

TEST_F(ServerRights, ADemoClerkMayWorkButNotChangeRightsHistoryOrSchema) {
    DemoOptions d;
    d.students = 20;
    ASSERT_TRUE(fillDemo(env->db(), d).ok);
    auto lina = connectAs(QStringLiteral("lina"), demo::kDemoPassword);
    ASSERT_TRUE(lina) << lina.message().toStdString();

    // Every one of these is refused by the server itself.
    const char *refused[] = {
        "delete from jx_czjl",
        "update jx_czjl set czy='x'",
        "delete from yhczrz",
        "update yhczrz set yhmc='x'",
        "insert into yhqxb(loginuser,funcename,funccname) values('lina','s_czjl','x')",
        "delete from yhqxb",
        "update userk set qxmc='所有|' where dm='lina'",
        "insert into userk(dm,loginuser,pd,userid) values('x','x','x','999')",
        "select pd from userk",
        "create table planted(a int)",
        "drop table xjx_xyb",
        "alter table xjx_xyb add column planted int",
        "truncate jx_czjl",
        "create role planted login password 'x'",
        "alter role lina createrole",
        "select qv_operator_set('lina', null, true)",
    };
    for (const char *sql : refused) {
        const Status s = execSql(*lina, QString::fromUtf8(sql));
        EXPECT_FALSE(s.ok) << "allowed: " << sql;
    }
    // The day's work is allowed: reading operators' names, the students, writing a student.
    EXPECT_GT(count(*lina, QStringLiteral("select count(*) from userk")), 0);
    EXPECT_EQ(count(*lina, QStringLiteral("select count(*) from xjx_xyb")), 20);
}

TEST_F(ServerRights, AChangeAroundTheProgramStillLeavesAnEntryNamingTheRole) {
    DemoOptions d;
    d.students = 5;
    ASSERT_TRUE(fillDemo(env->db(), d).ok);
    QString sfzh;
    {
        Query q(env->db(), QStringLiteral("select sfzh from xjx_xyb order by iid limit 1"));
        ASSERT_TRUE(q.exec() && q.next());
        sfzh = q.text(QStringLiteral("sfzh"));
    }
    const int before = count(env->db(), QStringLiteral("select count(*) from jx_czjl"));
    auto lina = connectAs(QStringLiteral("lina"), demo::kDemoPassword);
    ASSERT_TRUE(lina) << lina.message().toStdString();
    Query up(*lina, QStringLiteral("update xjx_xyb set yfkje=1 where sfzh=:s"));
    up.bind(QStringLiteral(":s"), sfzh);
    ASSERT_TRUE(up.exec()) << up.status().message.toStdString();

    Query e(env->db(), QStringLiteral("select czy,lx,dx,hz from jx_czjl where iid > 0 "
                                      "order by iid desc limit 1"));
    ASSERT_TRUE(e.exec() && e.next());
    EXPECT_EQ(count(env->db(), QStringLiteral("select count(*) from jx_czjl")), before + 1);
    EXPECT_EQ(e.text(QStringLiteral("czy")), QStringLiteral("lina"));
    EXPECT_EQ(e.text(QStringLiteral("lx")), kServerEntryKind);
    EXPECT_TRUE(e.text(QStringLiteral("dx")).startsWith(QStringLiteral("xjx_xyb update")));
    EXPECT_TRUE(e.text(QStringLiteral("hz")).contains(sfzh));

    // An entry the role writes itself names the role, whatever it says.
    ASSERT_TRUE(execSql(*lina, QStringLiteral("insert into jx_czjl(czy,lx,dx) "
                                              "values('admin','收款单据修改','x')"))
                    .ok);
    Query own(env->db(),
              QStringLiteral("select czy from jx_czjl where lx='收款单据修改' and dx='x'"));
    ASSERT_TRUE(own.exec() && own.next());
    EXPECT_EQ(own.text(QStringLiteral("czy")), QStringLiteral("lina"));
}

TEST_F(ServerRights, TheProgramsOwnEntryIsNotDoubledByTheServers) {
    const QString code = uniqueCode("e");
    ASSERT_TRUE(addOperator(code, QStringLiteral("4321")).ok);
    auto clerk = connectAs(code, QStringLiteral("4321"));
    ASSERT_TRUE(clerk) << clerk.message().toStdString();
    const int before = count(env->db(), QStringLiteral("select count(*) from jx_czjl"));
    const Status s = inTransaction(*clerk, [&](Transaction &tx) -> Status {
        Query ins(tx, QStringLiteral(
                          "insert into xjx_xyb(sfzh,xyxm) values('110101199001011234','张三')"));
        if (!ins.exec()) return ins.status();
        return audit::record(
            tx, {QStringLiteral("学员新增"), QStringLiteral("110101199001011234"), {}, {}});
    });
    ASSERT_TRUE(s.ok) << s.message.toStdString();
    EXPECT_EQ(count(env->db(), QStringLiteral("select count(*) from jx_czjl")), before + 1);
    EXPECT_EQ(
        count(env->db(), QStringLiteral("select count(*) from jx_czjl where lx='服务器记录'")), 0);
}

TEST_F(ServerRights, AnOperatorLogsInAsTheirOwnRoleAndTheServerChecksThePassword) {
    const QString code = uniqueCode("l");
    ASSERT_TRUE(addOperator(code, QStringLiteral("2580")).ok);
    env->settings().setValue("db_user", QString());
    env->settings().setValue("db_password", QString());
    ASSERT_TRUE(env->dbhouse().operatorLogins());

    LoginSession wrong(env->dbhouse());
    const auto refused = wrong.attempt(code, QStringLiteral("1111"), env->server());
    EXPECT_EQ(refused.outcome, LoginSession::Outcome::WrongPassword);
    EXPECT_EQ(refused.message, QStringLiteral("用户或密码输入不对！"));
    EXPECT_EQ(wrong.attempt(QStringLiteral("nobody9"), QStringLiteral("1"), env->server()).message,
              QStringLiteral("用户或密码输入不对！"));

    LoginSession right(env->dbhouse());
    const auto in = right.attempt(code, QStringLiteral("2580"), env->server());
    ASSERT_EQ(in.outcome, LoginSession::Outcome::Success) << in.message.toStdString();
    EXPECT_EQ(env->dbhouse().login.operatorCode, code);
    EXPECT_TRUE(env->dbhouse().login.operatorPassword.isEmpty());
    EXPECT_EQ(count(env->db(), QStringLiteral("select count(*) from pg_stat_activity "
                                              "where pid = pg_backend_pid() and usename = '") +
                                   code + QLatin1Char('\'')),
              1);
    // The workstation's settings file holds no database password.
    QFile ini(env->settings().path());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("db_password=")));
}

TEST_F(ServerRights, OperatorChangesReachTheirRolesAndALeaverIsRefusedAtOnce) {
    const QString code = uniqueCode("o");
    ASSERT_TRUE(addOperator(code, QStringLiteral("1357")).ok);
    ASSERT_TRUE(connectAs(code, QStringLiteral("1357")));

    ASSERT_TRUE(changePassword(env->db(), code, QStringLiteral("1357"), QStringLiteral("2468")).ok);
    EXPECT_FALSE(connectAs(code, QStringLiteral("1357")));
    auto open = connectAs(code, QStringLiteral("2468"));
    ASSERT_TRUE(open);
    EXPECT_TRUE(execSql(*open, QStringLiteral("select count(*) from xjx_xyb")).ok);

    ASSERT_TRUE(disableOperator(env->db(), code).ok);
    // The session still open loses its rights at its next statement; no new login.
    EXPECT_FALSE(execSql(*open, QStringLiteral("select count(*) from xjx_xyb")).ok);
    EXPECT_FALSE(connectAs(code, QStringLiteral("2468")));

    // Given a password again, the operator works again.
    ASSERT_TRUE(setPassword(env->db(), code, QStringLiteral("9753")).ok);
    auto back = connectAs(code, QStringLiteral("9753"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(execSql(*back, QStringLiteral("select count(*) from xjx_xyb")).ok);
    Db::close(connections_.last());

    // Deleting the operator removes the role.
    Query iid(env->db(), QStringLiteral("select iid from userk where dm=:d"));
    iid.bind(QStringLiteral(":d"), code);
    ASSERT_TRUE(iid.exec() && iid.next());
    const Status deleted = deleteOperator(env->db(), iid.value(0).toInt());
    ASSERT_TRUE(deleted.ok) << deleted.message.toStdString();
    EXPECT_EQ(count(env->db(), QStringLiteral("select count(*) from pg_roles where rolname='") +
                                   code + QLatin1Char('\'')),
              0);
}

TEST_F(ServerRights, TheRoleFunctionsTouchNoRoleButTheSchoolsOperators) {
    // A role another program made, and the superuser, cannot be taken over by a save.
    execSql(env->db(), QStringLiteral("do $$ begin create role qv_foreign_role login; "
                                      "exception when duplicate_object then null; end $$"));
    for (const char *code : {"qv_foreign_role", "postgres"}) {
        const Status s =
            addOperator(QString::fromLatin1(code), QStringLiteral("1"), QStringLiteral("072"));
        EXPECT_FALSE(s.ok) << code;
        EXPECT_EQ(count(env->db(), QStringLiteral("select count(*) from userk where dm='") +
                                       QLatin1String(code) + QLatin1Char('\'')),
                  0)
            << "the operator row went in without its role: " << code;
    }
}

TEST_F(ServerRights, ARestoreEndsTheOperatorsSessionsAndGivesTheRightsBack) {
    const QString code = uniqueCode("r");
    ASSERT_TRUE(addOperator(code, QStringLiteral("8642")).ok);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("b.qvb"));
    const DbConfig config = env->dbhouse().centralConfig(env->server());
    const QByteArray key(32, 'k');
    ASSERT_TRUE(backupCentral(config, file, key).ok);

    auto open = connectAs(code, QStringLiteral("8642"));
    ASSERT_TRUE(open);
    auto others = otherClients(env->db());
    ASSERT_TRUE(others);
    EXPECT_TRUE(others->join(QLatin1Char(' ')).contains(code)) << others->join(' ').toStdString();

    const Status restored = restoreCentral(env->db(), config, file, key);
    ASSERT_TRUE(restored.ok) << restored.message.toStdString();
    // The session that was open is gone; a new one works with the same rights as before.
    EXPECT_FALSE(execSql(*open, QStringLiteral("select 1")).ok);
    auto again = connectAs(code, QStringLiteral("8642"));
    ASSERT_TRUE(again) << again.message().toStdString();
    EXPECT_TRUE(execSql(*again, QStringLiteral("select count(*) from xjx_xyb")).ok);
    EXPECT_FALSE(execSql(*again, QStringLiteral("delete from jx_czjl")).ok);
}

}  // namespace
