#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/login_session.h"
#include "app/password.h"
#include "schema/ddl.h"
#include "support/test_env.h"

using namespace qv;
using Outcome = qv::LoginSession::Outcome;
using qv::test::BackendTest;

namespace {
void addOperator(const Db &db, const QString &code, const QString &password, const QString &branch,
                 const QString &rights, const QString &userid = "007") {
    Query q(db,
            "insert into userk(dm,loginuser,pd,userid,fdmc,qxmc) "
            "values(:dm,:n,:pd,:id,:f,:q)");
    q.bind(":dm", code);
    q.bind(":n", QStringLiteral("测试员"));
    q.bind(":pd", hashPassword(password));
    q.bind(":id", userid);
    q.bind(":f", branch);
    q.bind(":q", rights);
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}
}  // namespace

class Login : public BackendTest {
protected:
    LoginSession::Step attempt(LoginSession &s, const QString &code, const QString &pw) {
        return s.attempt(code, pw, env->server());
    }
};

TEST_P(Login, AdminWithTheInitialPasswordGetsInOnlyAfterChangingIt) {
    LoginSession s(env->dbhouse());
    auto first = attempt(s, "admin", schema::kInitialPassword);
    EXPECT_EQ(first.outcome, Outcome::MustChangePassword);
    EXPECT_FALSE(first.closeWindow);
    EXPECT_FALSE(s.succeeded());
    // The new one obeys the password rule and is not the initial one again.
    for (const char *refused : {"", "12a", "12345678", "1"})
        EXPECT_EQ(s.finishWithNewPassword(QString::fromLatin1(refused)).outcome,
                  Outcome::MustChangePassword)
            << refused;
    EXPECT_FALSE(s.succeeded());
    auto step = s.finishWithNewPassword("2468");
    EXPECT_EQ(step.outcome, Outcome::Success);
    EXPECT_TRUE(step.closeWindow);
    EXPECT_TRUE(s.succeeded());
    EXPECT_TRUE(step.grants.isAdministrator());
    const LoginValues &v = env->dbhouse().login;
    EXPECT_EQ(v.operatorCode, "admin");
    EXPECT_EQ(v.operatorId, "001");
    EXPECT_EQ(v.permissionList, "所有|");
    EXPECT_EQ(v.allOperatorsFlag, "是");
    EXPECT_EQ(env->settings().str("strfgs"), "所有分校");
    EXPECT_EQ(env->settings().str("str_jxmc"), "所有分校");
    EXPECT_EQ(env->settings().str("str_pass"), "905718");

    // The initial password no longer opens the door; the new one does, without asking.
    LoginSession again(env->dbhouse());
    EXPECT_EQ(attempt(again, "admin", schema::kInitialPassword).outcome, Outcome::WrongPassword);
    EXPECT_EQ(attempt(again, "admin", "2468").outcome, Outcome::Success);
}

TEST_P(Login, PasswordIsComparedAsTypedText) {
    addOperator(env->db(), "li", "0012", "总校区", "修改|");
    addOperator(env->db(), "wang", "12", "总校区", "修改|", "008");
    LoginSession s(env->dbhouse());
    EXPECT_EQ(attempt(s, "li", "12").outcome, Outcome::WrongPassword);
    EXPECT_EQ(attempt(s, "wang", "0012").outcome, Outcome::WrongPassword);
    LoginSession s2(env->dbhouse());
    EXPECT_EQ(attempt(s2, "li", "0012").outcome, Outcome::Success);
    EXPECT_EQ(env->settings().str("strfgs"), "总校区");
}

TEST_P(Login, EmptyOrNonNumericInputIsRefusedWithoutCounting) {
    LoginSession s(env->dbhouse());
    const struct {
        const char *code;
        const char *pw;
        Outcome outcome;
        const char *message;
        const char *focus;
    } cases[] = {
        {"admin", "", Outcome::Incomplete, "请输和用户名和密码", "Edit1"},
        {"", "1", Outcome::Incomplete, "请输和用户名和密码", "Edit1"},
        {"admin", "abc", Outcome::NotNumeric, "密码必须为数字值！", "Edit2"},
        {"admin", "1' or '1'='1", Outcome::NotNumeric, "密码必须为数字值！", "Edit2"},
    };
    for (const auto &c : cases) {
        auto step = attempt(s, QString::fromUtf8(c.code), QString::fromUtf8(c.pw));
        EXPECT_EQ(step.outcome, c.outcome) << c.code << "/" << c.pw;
        EXPECT_EQ(step.message, QString::fromUtf8(c.message));
        EXPECT_EQ(step.focus, QString::fromUtf8(c.focus));
        EXPECT_FALSE(step.closeWindow);
    }
    EXPECT_EQ(s.failures(), 0);
    EXPECT_FALSE(s.attemptMade());
}

TEST_P(Login, ThirdFailureEndsTheLoginButTwoFailuresThenSuccessGetIn) {
    LoginSession s(env->dbhouse());
    EXPECT_EQ(attempt(s, "admin", "99").message, "口令错误!,请核对后重新输入！");
    EXPECT_EQ(attempt(s, "nobody", "99").message, "用户或密码输入不对！");
    auto third = attempt(s, "admin", "98");
    EXPECT_TRUE(third.closeWindow);
    EXPECT_FALSE(s.succeeded());
    EXPECT_EQ(s.failures(), 3);

    LoginSession t(env->dbhouse());
    EXPECT_FALSE(attempt(t, "admin", "99").closeWindow);
    EXPECT_FALSE(attempt(t, "admin", "99").closeWindow);
    EXPECT_EQ(attempt(t, "admin", schema::kInitialPassword).outcome, Outcome::MustChangePassword);
    EXPECT_EQ(t.finishWithNewPassword("2468").outcome, Outcome::Success);
}

// Whoever can write the operator table must not be able to set a password by writing
// it as plain text.
TEST_P(Login, AStoredPasswordThatIsNoHashNeverMatches) {
    addOperator(env->db(), "li", "0", "总校区", "修改|");
    Query q(env->db(), "update userk set pd='4321' where dm='li'");
    ASSERT_TRUE(q.exec());
    LoginSession s(env->dbhouse());
    EXPECT_EQ(attempt(s, "li", "4321").outcome, Outcome::WrongPassword);
    EXPECT_FALSE(s.succeeded());
}

TEST_P(Login, FailuresInARowAreLoggedAndMakeTheNextAttemptWait) {
    addOperator(env->db(), "li", "4321", "总校区", "修改|");
    QDateTime now(QDate::currentDate(), QTime(10, 0, 0));
    const auto clock = [&now] { return now; };
    // Five wrong passwords over two starts of the program: no wait yet.
    for (int start = 0; start < 2; ++start) {
        LoginSession s(env->dbhouse());
        s.setClock(clock);
        for (int i = 0; i < (start == 0 ? 3 : 2); ++i)
            EXPECT_EQ(attempt(s, "li", "1").outcome, Outcome::WrongPassword);
    }
    Query log(env->db(), "select count(*) from yhczrz where yhmc='li' and sbsj like '登录失败%'");
    ASSERT_TRUE(log.exec() && log.next());
    EXPECT_EQ(log.value(0).toInt(), 5);

    // From the fifth on, even the right password waits, and the window says how long.
    LoginSession s(env->dbhouse());
    s.setClock(clock);
    auto waiting = attempt(s, "li", "4321");
    EXPECT_EQ(waiting.outcome, Outcome::Waiting);
    EXPECT_EQ(waiting.message, "用户“li”已连续5次登录失败，请30秒后再试。");
    EXPECT_EQ(s.failures(), 0);
    EXPECT_FALSE(s.succeeded());
    // Another failure after the wait doubles it.
    now = now.addSecs(31);
    EXPECT_EQ(attempt(s, "li", "1").outcome, Outcome::WrongPassword);
    now = now.addSecs(31);
    EXPECT_EQ(attempt(s, "li", "4321").outcome, Outcome::Waiting);
    now = now.addSecs(30);
    EXPECT_EQ(attempt(s, "li", "4321").outcome, Outcome::Success);
    // The login ends the run: the next mistake waits for nothing.
    LoginSession next(env->dbhouse());
    next.setClock(clock);
    EXPECT_EQ(attempt(next, "li", "1").outcome, Outcome::WrongPassword);
    EXPECT_EQ(attempt(next, "li", "4321").outcome, Outcome::Success);
}

TEST(LoginWaits, GrowAndStopGrowing) {
    EXPECT_EQ(LoginSession::waitSeconds(4), 0);
    EXPECT_EQ(LoginSession::waitSeconds(5), 30);
    EXPECT_EQ(LoginSession::waitSeconds(6), 60);
    EXPECT_EQ(LoginSession::waitSeconds(7), 120);
    EXPECT_EQ(LoginSession::waitSeconds(40), 15 * 60);
}

TEST_P(Login, GrantsThatCannotBeReadKeepTheOperatorOut) {
    addOperator(env->db(), "li", "4321", "总校区", "修改|");
    ASSERT_TRUE(execSql(env->db(), "drop table yhqxb").ok);
    LoginSession s(env->dbhouse());
    auto step = attempt(s, "li", "4321");
    EXPECT_EQ(step.outcome, Outcome::GrantsUnreadable);
    EXPECT_TRUE(step.message.startsWith("无法读取操作员的权限，不能登录："))
        << step.message.toStdString();
    EXPECT_FALSE(step.closeWindow);
    EXPECT_FALSE(s.succeeded());
}

TEST_P(Login, OperatorCodeReachesSqlOnlyAsAValue) {
    LoginSession s(env->dbhouse());
    auto step = attempt(s, "x' or '1'='1", "1");
    EXPECT_EQ(step.outcome, Outcome::UnknownOperator);
}

TEST_P(Login, ServerAndOperatorAreSavedEvenWhenTheLoginFails) {
    LoginSession s(env->dbhouse());
    attempt(s, "zhang", "5");
    TGlobal reread(env->settings().path());
    EXPECT_EQ(reread.str("strjczyz"), "zhang");
    EXPECT_EQ(reread.str("str_server"), env->server());
    EXPECT_EQ(reread.str("str_pass"), "905718");
}

TEST_P(Login, OldReceiptFlagIsRewritten) {
    Query q(env->db(), "update lbb set lbmc=:v where iid=1");
    q.bind(":v", QStringLiteral("普通收据"));
    ASSERT_TRUE(q.exec());
    LoginSession s(env->dbhouse());
    attempt(s, "admin", schema::kInitialPassword);
    EXPECT_EQ(env->dbhouse().login.allOperatorsFlag, "是");
    Query check(env->db(), "select lbmc from lbb where iid=1");
    ASSERT_TRUE(check.exec() && check.next());
    EXPECT_EQ(check.text("lbmc"), "是");
}

TEST_P(Login, GrantsOfTheOperatorComeBackForTheMenu) {
    addOperator(env->db(), "clerk", "3", "总校区", "新增保存|");
    Query g(env->db(),
            "insert into yhqxb(loginuser,funcename,funccname) values('clerk','s_xydj','学员登记')");
    ASSERT_TRUE(g.exec());
    LoginSession s(env->dbhouse());
    auto step = attempt(s, "clerk", "3");
    EXPECT_TRUE(step.applyMenu);
    EXPECT_FALSE(step.grants.isAdministrator());
    EXPECT_TRUE(step.grants.mayOpen("s_xydj"));
    EXPECT_FALSE(step.grants.mayOpen("N13"));
    EXPECT_FALSE(step.grants.mayOpen("s_czygl"));
}

QV_BOTH_BACKENDS(Login);

TEST(LoginConnection, UnreachableServerSaysSoAndEnds) {
    qv::test::TestEnv env(Backend::Sqlite, false);
    ASSERT_TRUE(env.ok());
    env.settings().setValue("db_type", "postgres");
    env.settings().setValue("db_port", "1");  // nothing listens there
    LoginSession s(env.dbhouse());
    auto step = s.attempt("admin", "1", "127.0.0.1");
    EXPECT_EQ(step.outcome, Outcome::ConnectFailed);
    // The program's words, then the server's: a school can tell what is wrong.
    ASSERT_TRUE(step.message.startsWith("SQL数据库连接不对！\n")) << step.message.toStdString();
    const QString why = step.message.section('\n', 1).trimmed();
    EXPECT_FALSE(why.isEmpty());
    QFile log(QDir(env.home()).filePath("quorvel.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains("127.0.0.1:1/")) << logged.toStdString();
    EXPECT_TRUE(logged.contains(why.left(20))) << logged.toStdString();
}

// db_sslmode reaches the connection: a server without TLS refuses a workstation that
// requires it, and says so.
TEST(LoginConnection, TheTlsSettingReachesTheServer) {
    if (!qv::test::postgresConfigured()) GTEST_SKIP() << "no PostgreSQL server for tests";
    qv::test::TestEnv env(Backend::Postgres, false);
    ASSERT_TRUE(env.ok()) << env.error().toStdString();
    env.settings().setValue("db_sslmode", "require");
    LoginSession s(env.dbhouse());
    auto step = s.attempt("admin", "1", env.server());
    EXPECT_EQ(step.outcome, Outcome::ConnectFailed);
    EXPECT_TRUE(step.message.contains("SSL", Qt::CaseInsensitive)) << step.message.toStdString();
    env.settings().setValue("db_sslmode", "disable");
    LoginSession plain(env.dbhouse());
    EXPECT_NE(plain.attempt("admin", "1", env.server()).outcome, Outcome::ConnectFailed);
}

TEST(LoginConnection, ForeignOrDamagedDatabaseFileIsRefused) {
    qv::test::TestEnv env(Backend::Sqlite, false);
    ASSERT_TRUE(env.ok());
    const QString file = env.dbhouse().centralFile();
    ASSERT_TRUE(QFile::remove(file));
    QFile junk(file);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    LoginSession s(env.dbhouse());
    EXPECT_EQ(s.attempt("admin", "1", "127.0.0.1").outcome, Outcome::ConnectFailed);
}

TEST(LocalDatabase, MissingFileIsBdDataError) {
    qv::test::TestEnv env(Backend::Sqlite, false);
    ASSERT_TRUE(env.ok());
    ASSERT_TRUE(QFile::remove(env.dbhouse().localFile()));
    auto s = env.dbhouse().openLocal();
    EXPECT_FALSE(s);
    EXPECT_EQ(s.message, "bd_data error");
    EXPECT_FALSE(QFile::exists(env.dbhouse().localFile()));  // never created silently
}
