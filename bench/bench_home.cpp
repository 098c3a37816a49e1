/*
 * Builds a throwaway installation for a benchmark. The constructor writes the client settings file
 * into a temporary folder and initialises the central database, either a SQLite file under dat/ or
 * a PostgreSQL database set by the QUORVEL_BENCH_PG variables. It then builds the data module and
 * opens a connection of its own. A failing step stores its message in error_ and leaves ok_ false,
 * so callers check ok() before using settings(), dbhouse() or db(). The destructor closes that
 * connection and, for PostgreSQL, drops the database again.
 */
#include "bench_home.h"

#include <QDir>

#include "admin/admin_ops.h"
#include "app/home.h"

namespace qv::bench {

namespace {
DbConfig postgres(const QString &database) {
    DbConfig c;
    c.backend = Backend::Postgres;
    c.host = qEnvironmentVariable("QUORVEL_BENCH_PG_HOST", QStringLiteral("127.0.0.1"));
    // An unset or non-numeric port becomes 0 through toInt, while host and user fall back to their
    // defaults.
    c.port = qEnvironmentVariable("QUORVEL_BENCH_PG_PORT").toInt();
    c.user = qEnvironmentVariable("QUORVEL_BENCH_PG_USER", QStringLiteral("postgres"));
    c.password = qEnvironmentVariable("QUORVEL_BENCH_PG_PASSWORD");
    c.database = database;
    return c;
}
}  // namespace

bool postgresConfigured() {
    return !qEnvironmentVariable("QUORVEL_BENCH_PG_PORT").isEmpty();
}

BenchHome::BenchHome(Backend backend, const QString &database) : backend_(backend) {
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    settings_ = std::make_unique<TGlobal>(clientIniPath(dir_.path()));
    DbConfig central;
    if (backend == Backend::Sqlite) {
        central.file = QDir(dir_.path()).filePath(QStringLiteral("dat/qvjxgl.db"));
        server_ = QStringLiteral("127.0.0.1");
    } else {
        database_ = database;
        central = postgres(database);
        server_ = central.host;
        settings_->setValue("db_type", "postgres");
        settings_->setValue("db_port", QString::number(central.port));
        settings_->setValue("db_name", database);
        settings_->setValue("db_user", central.user);
        settings_->setValue("db_password", central.password);
        settings_->setValue("str_server", central.host);
    }
    settings_->save();
    if (auto s = admin::initialise({dir_.path(), central, true}); !s) {
        error_ = s.message;
        return;
    }
    dbhouse_ = std::make_unique<Tdbhouse>(*settings_, dir_.path());
    // One counter for every BenchHome in the process gives the names qvbench_1, qvbench_2 and so
    // on, so homes open side by side never share a connection name.
    static int serial = 0;
    connection_ = QStringLiteral("qvbench_%1").arg(++serial);
    auto db = Db::open(dbhouse_->centralConfig(server_), connection_);
    if (!db) {
        error_ = db.message();
        return;
    }
    db_ = *db;
    ok_ = true;
}

BenchHome::~BenchHome() {
    db_ = Db();
    if (!connection_.isEmpty()) Db::close(connection_);
    dbhouse_.reset();
    // database_ is set only on the PostgreSQL path, so a SQLite home has nothing to drop; its file
    // goes with the temporary folder.
    if (!database_.isEmpty()) {
        // A database cannot be dropped over a connection to itself, so the drop runs on a separate
        // connection to the database named postgres, and with (force) ends any sessions still
        // attached.
        const QString name = QStringLiteral("qvbench_drop");
        if (auto db = Db::open(postgres(QStringLiteral("postgres")), name))
            execSql(*db,
                    QStringLiteral("drop database if exists \"%1\" with (force)").arg(database_));
        Db::close(name);
    }
}

}  // namespace qv::bench
