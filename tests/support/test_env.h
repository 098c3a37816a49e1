#pragma once
// Fixtures: a fresh home folder with both databases for each test, on SQLite always
// and on PostgreSQL when the test script started a throwaway server
// (QUORVEL_TEST_PG_PORT; QUORVEL_TEST_PG_HOST and QUORVEL_TEST_PG_USER optional).

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "app/app_context.h"
#include "app/db.h"
#include "app/dbhouse.h"
#include "app/settings.h"
#include "support/printers.h"
#include "support/scripted_interaction.h"

namespace qv::test {

bool postgresConfigured();
DbConfig postgresConfig(const QString &database);

class TestEnv {
public:
    // Creates the home folder, initialises both databases and opens them.
    explicit TestEnv(Backend backend, bool openCentral = true);
    ~TestEnv();

    QString home() const { return dir_.path(); }
    TGlobal &settings() { return *settings_; }
    Tdbhouse &dbhouse() { return *dbhouse_; }
    const Db &db() const { return dbhouse_->central(); }
    const Db &local() const { return dbhouse_->local(); }
    ScriptedInteraction &ui() { return ui_; }
    AppContext &ctx() { return *ctx_; }
    // The server text that reaches this environment's central database at login.
    QString server() const;
    // A second, independent connection to the same central database (another workstation).
    Db secondConnection(const QString &name);
    bool ok() const { return ok_; }
    QString error() const { return error_; }

    // Logs in as the operator without the window (sets the login values).
    void loginAs(const QString &code);

private:
    Backend backend_;
    QTemporaryDir dir_;
    QString database_;
    std::unique_ptr<TGlobal> settings_;
    std::unique_ptr<Tdbhouse> dbhouse_;
    ScriptedInteraction ui_;
    std::unique_ptr<AppContext> ctx_;
    QStringList extraConnections_;
    bool ok_ = false;
    QString error_;
};

// Parameterised over the two backends; PostgreSQL cases skip when no server is set.
class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres && !postgresConfigured())
            GTEST_SKIP() << "no PostgreSQL server for tests (QUORVEL_TEST_PG_PORT unset)";
        env = std::make_unique<TestEnv>(GetParam());
        ASSERT_TRUE(env->ok()) << env->error().toStdString();
    }
    void TearDown() override { env.reset(); }
    std::unique_ptr<TestEnv> env;
};

std::string backendName(const ::testing::TestParamInfo<Backend> &info);

#define QV_BOTH_BACKENDS(Suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(Db, Suite,                                                     \
                             ::testing::Values(qv::Backend::Sqlite, qv::Backend::Postgres), \
                             qv::test::backendName)

}  // namespace qv::test
