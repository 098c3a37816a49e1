#pragma once
// A fresh installation for a benchmark: a temporary home folder with the settings
// file and both databases initialised, on SQLite or on the PostgreSQL server named by
// QUORVEL_BENCH_PG_PORT (QUORVEL_BENCH_PG_HOST, QUORVEL_BENCH_PG_USER optional).

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "app/db.h"
#include "app/dbhouse.h"
#include "app/settings.h"

namespace qv::bench {

bool postgresConfigured();

class BenchHome {
public:
    // database: the PostgreSQL database to create (dropped again by the destructor).
    explicit BenchHome(Backend backend, const QString &database = QStringLiteral("qvbench"));
    ~BenchHome();

    bool ok() const { return ok_; }
    const QString &error() const { return error_; }
    QString home() const { return dir_.path(); }
    TGlobal &settings() { return *settings_; }
    // The data module of the installation, not yet connected (the login connects it).
    Tdbhouse &dbhouse() { return *dbhouse_; }
    // A connection of this home's own, so several homes can be open side by side.
    const Db &db() const { return db_; }
    // The text typed into the login window's server field for this installation.
    QString server() const { return server_; }

private:
    QTemporaryDir dir_;
    Backend backend_;
    QString database_;
    QString server_;
    std::unique_ptr<TGlobal> settings_;
    std::unique_ptr<Tdbhouse> dbhouse_;
    QString connection_;
    Db db_;
    bool ok_ = false;
    QString error_;
};

}  // namespace qv::bench
