#include "support/test_env.h"
#include "quorvel/windows.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>

#include "admin/admin_ops.h"
#include "app/home.h"
#include "app/login_session.h"
#include "schema/ddl.h"

namespace qv::test {

namespace {
QAtomicInt counter;
}

bool postgresConfigured() {
    return !qEnvironmentVariable("QUORVEL_TEST_PG_PORT").isEmpty();
}

DbConfig postgresConfig(const QString &database) {
    DbConfig c;
    c.backend = Backend::Postgres;
    c.host = qEnvironmentVariable("QUORVEL_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
    c.port = qEnvironmentVariable("QUORVEL_TEST_PG_PORT").toInt();
    c.user = qEnvironmentVariable("QUORVEL_TEST_PG_USER", QStringLiteral("postgres"));
    c.password = qEnvironmentVariable("QUORVEL_TEST_PG_PASSWORD");
    c.database = database;
    return c;
}

std::string backendName(const ::testing::TestParamInfo<Backend> &info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

TestEnv::TestEnv(Backend backend, bool openCentral) : backend_(backend) {
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    settings_ = std::make_unique<TGlobal>(clientIniPath(dir_.path()));
    DbConfig central;
    if (backend == Backend::Sqlite) {
        central.backend = Backend::Sqlite;
        central.file = QDir(dir_.path()).filePath(QStringLiteral("dat/qvjxgl.db"));
    } else {
        database_ = QStringLiteral("qvtest_%1_%2")
                        .arg(QCoreApplication::applicationPid())
                        .arg(counter.fetchAndAddRelaxed(1));
        central = postgresConfig(database_);
        settings_->setValue("db_type", "postgres");
        settings_->setValue("db_port", QString::number(central.port));
        settings_->setValue("db_name", database_);
        settings_->setValue("db_user", central.user);
        settings_->setValue("db_password", central.password);
        settings_->setValue("str_server", central.host);
    }
    settings_->save();
    admin::InitOptions o{dir_.path(), central, true, {}};
    if (auto s = admin::initialise(o); !s) {
        error_ = s.message;
        return;
    }
    dbhouse_ = std::make_unique<Tdbhouse>(*settings_, dir_.path());
    ctx_ = std::make_unique<AppContext>(AppContext{*settings_, *dbhouse_, ui_, {}});
    installServices(*ctx_);
    if (openCentral) {
        if (auto s = dbhouse_->openLocal(); !s) {
            error_ = s.message;
            return;
        }
        if (auto s = dbhouse_->openCentral(server()); !s) {
            error_ = s.message;
            return;
        }
    }
    ok_ = true;
}

QString TestEnv::server() const {
    return backend_ == Backend::Postgres ? postgresConfig(database_).host
                                         : QStringLiteral("127.0.0.1");
}

Db TestEnv::secondConnection(const QString &name) {
    auto db = Db::open(dbhouse_->centralConfig(server()), name);
    if (!db) return {};
    extraConnections_ << name;
    return *db;
}

void TestEnv::loginAs(const QString &code) {
    Query q(db(), QStringLiteral("select * from userk where dm=:dm"));
    q.bind(":dm", code);
    if (q.exec() && q.next()) {
        LoginValues &v = dbhouse_->login;
        v.operatorCode = q.text("dm");
        v.operatorId = q.text("userid");
        v.operatorName = q.text("loginuser");
        v.operatorPassword = q.text("pd");
        v.permissionList = q.text("qxmc");
        settings_->setValue("strfgs", q.text("fdmc"));
        settings_->setValue("str_jxmc", q.text("fdmc"));
        ctx_->lines = PermissionLines::fromList(v.permissionList);
        auto grants = LoginSession::grantsOf(db(), v.operatorCode);
        ctx_->grants = grants ? *grants : Grants();
    }
}

TestEnv::~TestEnv() {
    for (const QString &c : extraConnections_) Db::close(c);
    ctx_.reset();
    dbhouse_.reset();  // closes both connections
    if (!database_.isEmpty()) {
        const QString admin = QStringLiteral("qvtest_drop");
        if (auto db = Db::open(postgresConfig(QStringLiteral("postgres")), admin)) {
            execSql(*db,
                    QStringLiteral("drop database if exists \"%1\" with (force)").arg(database_));
        }
        Db::close(admin);
    }
}

}  // namespace qv::test
