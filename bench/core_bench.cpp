// Benchmarks of core operations, each beside the plain SQL or library call it wraps,
// so the program's own overhead reads as a ratio.
//
//   build/bench/quorvel_bench [--benchmark_filter=...]
// PostgreSQL variants run when QUORVEL_BENCH_PG_PORT names a server (user postgres,
// or QUORVEL_BENCH_PG_USER). QUORVEL_BENCH_DEMO_STUDENTS sets the size of the demo
// fill (200000 when unset).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <random>

#include "admin/admin_ops.h"
#include "admin/bulk_insert.h"
#include "admin/demo_people.h"
#include "app/docnumber.h"
#include "app/login_session.h"
#include "app/password.h"
#include "app/pinyin.h"
#include "bench_home.h"

using namespace qv;

namespace {

const char *backendName(Backend b) {
    return b == Backend::Sqlite ? "sqlite" : "postgres";
}

// ---- pinyin initials of 100,000 names -------------------------------------------------

const std::vector<QString> &hundredThousandNames() {
    // Built once on first call. Seed 42 gives the same 100,000 names every run, and i % 3 != 0
    // passes true for two names in three and false for the third.
    static const std::vector<QString> names = [] {
        std::mt19937 rng(42);
        admin::PeopleFactory people(rng);
        std::vector<QString> v;
        v.reserve(100000);
        for (int i = 0; i < 100000; ++i) v.push_back(people.name(i % 3 != 0));
        return v;
    }();
    return names;
}

// Adding up the lengths of the initials keeps the calls from being optimised away. Items processed
// counts names, so the report shows names per second.
void BM_PinyinInitials100k(benchmark::State &state) {
    const auto &names = hundredThousandNames();
    for (auto _ : state) {
        qsizetype letters = 0;
        for (const QString &n : names) letters += pinyinInitials(n).size();
        benchmark::DoNotOptimize(letters);
    }
    state.SetItemsProcessed(state.iterations() * qint64(names.size()));
}
BENCHMARK(BM_PinyinInitials100k)->Unit(benchmark::kMillisecond);

// ---- receipt numbers with 1,000,000 receipts stored ----------------------------------

constexpr int kDays = 3650;
constexpr int kOperators = 5;
// 3650 × 5 = 18,250 stems, one for each pair of day and operator.
constexpr int kStems = kDays * kOperators;
constexpr int kStoredReceipts = 1000000;

// Maps a stem to an operator and a day: stem 12 gives operator 12 % 5 + 1 = 3, written 003, and
// the day today − 12 / 5 = today − 2.
struct ReceiptStore {
    std::unique_ptr<bench::BenchHome> home;
    // Taken once when the store is made, so the fill and the draws agree on the days even if the
    // run passes midnight.
    QDate today = QDate::currentDate();
    qint64 next = 0;  // which operator and day the next draw uses
    QString error;

    QString operatorId(int stem) const {
        return QStringLiteral("%1").arg(stem % kOperators + 1, 3, 10, QLatin1Char('0'));
    }
    QDate day(int stem) const { return today.addDays(-(stem / kOperators)); }
    // Steps through every stem in turn and wraps after 18,250 draws, so draws in a row hit
    // different operators and days.
    int nextStem() { return int(next++ % kStems); }
};

// Installations shared by the benchmarks of one run, released before the program ends.
std::map<Backend, std::unique_ptr<ReceiptStore>> receiptStores;
std::map<Backend, std::unique_ptr<bench::BenchHome>> loginHomes;

// 1,000,000 receipt headers over ten years and five operators: 54 or 55 a day each.
ReceiptStore &receiptStore(Backend backend) {
    // Filled once per backend. Later calls return the same store, even one with its error set, so
    // a failed fill is not tried again.
    auto &slot = receiptStores[backend];
    if (slot) return *slot;
    slot = std::make_unique<ReceiptStore>();
    ReceiptStore &s = *slot;
    s.home = std::make_unique<bench::BenchHome>(backend, QStringLiteral("qvbench_receipts"));
    if (!s.home->ok()) {
        s.error = s.home->error();
        return s;
    }
    const Db &db = s.home->db();
    auto tx = Transaction::begin(db);
    if (!tx) {
        s.error = tx.message();
        return s;
    }
    admin::BulkInsert ins(db, QStringLiteral("jx_fyb"),
                          {QStringLiteral("djh"), QStringLiteral("djrq"), QStringLiteral("jsr"),
                           QStringLiteral("fylx"), QStringLiteral("zje"), QStringLiteral("sfbk")});
    const QString kind = QStringLiteral("学员交费");
    const QString tuition = QStringLiteral("否");
    // PostgreSQL gets the amount as decimal text, SQLite as a double.
    const QVariant amount =
        backend == Backend::Postgres ? QVariant(QStringLiteral("100.00")) : QVariant(100.0);
    // Row i uses stem i % 18,250 and running number i / 18,250 + 1. For example, i = 18,262 gives
    // stem 12 and running number 2, so djh is CW, the day as yyMMdd, then 003 and 002.
    for (int i = 0; i < kStoredReceipts; ++i) {
        const int stem = i % kStems;
        const int running = i / kStems + 1;
        const QDate d = s.day(stem);
        const QString djh = QStringLiteral("CW") + d.toString(QStringLiteral("yyMMdd")) +
                            s.operatorId(stem) +
                            QStringLiteral("%1").arg(running, 3, 10, QLatin1Char('0'));
        if (auto st =
                ins.add({djh, dbv::date(backend, d), s.operatorId(stem), kind, amount, tuition});
            !st) {
            s.error = st.message;
            return s;
        }
    }
    if (auto st = ins.finish(); !st) s.error = st.message;
    // The commit runs only when every insert and finish succeeded.
    if (s.error.isEmpty())
        if (Status c = tx->commit(); !c) s.error = c.message;
    // Only PostgreSQL refreshes its planner statistics, after the bulk load has been committed.
    if (s.error.isEmpty() && backend == Backend::Postgres)
        execSql(db, QStringLiteral("analyze jx_fyb"));
    return s;
}

// Each iteration draws the number for the next stem. A draw also commits a reservation, so rows
// pile up while the benchmark runs.
void BM_NextReceiptNumber(benchmark::State &state, Backend backend) {
    ReceiptStore &s = receiptStore(backend);
    if (!s.error.isEmpty()) return state.SkipWithError(s.error.toUtf8().constData());
    for (auto _ : state) {
        const int stem = s.nextStem();
        auto number =
            nextDocumentNumber(s.home->db(), DocKind::Receipt, s.operatorId(stem), s.day(stem));
        if (!number) return state.SkipWithError(number.message().toUtf8().constData());
        benchmark::DoNotOptimize(number.value());
    }
    state.counters["stored_receipts"] = kStoredReceipts;
}

// The statement nextDocumentNumber runs to find the highest stored number, run directly.
void BM_MaxReceiptNumberSql(benchmark::State &state, Backend backend) {
    ReceiptStore &s = receiptStore(backend);
    if (!s.error.isEmpty()) return state.SkipWithError(s.error.toUtf8().constData());
    QSqlQuery q(s.home->db().handle());
    q.setForwardOnly(true);
    // The three _ wildcards match the three-digit running number. The range from stem to stem + ~
    // narrows the rows by comparison, since ~ sorts after the digits in byte order.
    q.prepare(
        QStringLiteral("select max(djh) as expr1000 from jx_fyb where djh like :djh "
                       "and djh >= :lo and djh <= :hi"));
    qint64 k = 0;
    for (auto _ : state) {
        // Its own counter walks the stems in the same order as nextStem, so the query covers the
        // same spread of days and operators.
        const int stem = int(k++ % kStems);
        const QString stemText = QStringLiteral("CW") +
                                 s.day(stem).toString(QStringLiteral("yyMMdd")) +
                                 s.operatorId(stem);
        q.bindValue(QStringLiteral(":djh"), stemText + QStringLiteral("___"));
        q.bindValue(QStringLiteral(":lo"), stemText);
        q.bindValue(QStringLiteral(":hi"), stemText + QStringLiteral("~"));
        if (!q.exec() || !q.next())
            return state.SkipWithError(q.lastError().text().toUtf8().constData());
        benchmark::DoNotOptimize(q.value(0).toString());
    }
}

// The same maximum with the pattern alone: what the range conditions save.
void BM_MaxReceiptNumberLikeOnlySql(benchmark::State &state, Backend backend) {
    ReceiptStore &s = receiptStore(backend);
    if (!s.error.isEmpty()) return state.SkipWithError(s.error.toUtf8().constData());
    QSqlQuery q(s.home->db().handle());
    q.setForwardOnly(true);
    // Binds the same stem plus three wildcards, without :lo and :hi, so the time difference shows
    // what the range conditions add.
    q.prepare(QStringLiteral("select max(djh) as expr1000 from jx_fyb where djh like :djh"));
    qint64 k = 0;
    for (auto _ : state) {
        const int stem = int(k++ % kStems);
        q.bindValue(QStringLiteral(":djh"), QStringLiteral("CW") +
                                                s.day(stem).toString(QStringLiteral("yyMMdd")) +
                                                s.operatorId(stem) + QStringLiteral("___"));
        if (!q.exec() || !q.next())
            return state.SkipWithError(q.lastError().text().toUtf8().constData());
        benchmark::DoNotOptimize(q.value(0).toString());
    }
}

// The reservation insert a draw commits, run directly (its own commit, like a draw).
void BM_ReserveNumberSql(benchmark::State &state, Backend backend) {
    ReceiptStore &s = receiptStore(backend);
    if (!s.error.isEmpty()) return state.SkipWithError(s.error.toUtf8().constData());
    QSqlQuery q(s.home->db().handle());
    q.prepare(QStringLiteral("insert into x_djhyl(bm,djh,qcrq) values(:bm,:djh,:qcrq)"));
    // Static, so the numbers keep counting across repeated runs in one process and every insert
    // gets a new djh. The inserted rows are never removed.
    static qint64 serial = 0;
    for (auto _ : state) {
        q.bindValue(QStringLiteral(":bm"), QStringLiteral("bench"));
        q.bindValue(QStringLiteral(":djh"), QString::number(serial++));
        q.bindValue(QStringLiteral(":qcrq"), dbv::date(backend, s.today));
        if (!q.exec()) return state.SkipWithError(q.lastError().text().toUtf8().constData());
    }
}

// Eight workstations drawing from one number series at once, each on its own connection:
// the time of one draw while the others wait their turn.
struct DrawStore {
    std::unique_ptr<bench::BenchHome> home;
    DbConfig config;
    // Atomic because all eight threads take their draw count from it.
    std::atomic<qint64> drawn{0};
    QString error;
};
std::map<Backend, std::unique_ptr<DrawStore>> drawStores;
// Guards the map because drawStore is called both from the Setup hook and from every benchmark
// thread.
std::mutex drawStoresMutex;

// Built once per backend under the lock. Each thread then opens its own connection from config
// rather than sharing the home's connection.
DrawStore &drawStore(Backend backend) {
    std::lock_guard<std::mutex> guard(drawStoresMutex);
    auto &slot = drawStores[backend];
    if (slot) return *slot;
    slot = std::make_unique<DrawStore>();
    slot->home = std::make_unique<bench::BenchHome>(backend, QStringLiteral("qvbench_draws"));
    if (!slot->home->ok())
        slot->error = slot->home->error();
    else
        slot->config = slot->home->dbhouse().centralConfig(slot->home->server());
    return *slot;
}

void BM_NextNumberEightWorkstations(benchmark::State &state, Backend backend) {
    DrawStore &s = drawStore(backend);
    if (!s.error.isEmpty()) return state.SkipWithError(s.error.toUtf8().constData());
    // The thread index makes names draw_ws0 to draw_ws7, so the eight connections never collide.
    const QString name = QStringLiteral("draw_ws%1").arg(state.thread_index());
    {
        // The open sits in an inner scope so the Db handle is gone before Db::close removes the
        // named connection.
        auto db = Db::open(s.config, name);
        if (!db) return state.SkipWithError(db.message().toUtf8().constData());
        const QDate day = QDate::currentDate();
        for (auto _ : state) {
            // A five-digit series holds 99,999 numbers: the next operator takes over.
            const qint64 n = s.drawn++;
            const QString operatorId = QString::number(100 + n / 90000);
            auto number = nextDocumentNumber(*db, DocKind::TrainingHours, operatorId, day);
            if (!number) {
                state.SkipWithError(number.message().toUtf8().constData());
                // break instead of return, so the connection is still closed below.
                break;
            }
        }
    }
    Db::close(name);
}

// ---- login ----------------------------------------------------------------------------

bench::BenchHome &loginHome(Backend backend) {
    // Made on first use and kept for the run, so the three login benchmarks share one installation
    // per backend.
    auto &h = loginHomes[backend];
    if (!h) h = std::make_unique<bench::BenchHome>(backend, QStringLiteral("qvbench_login"));
    return *h;
}

// One press of "登录" for admin with the right password: connect, check, verify the hash.
void BM_Login(benchmark::State &state, Backend backend) {
    bench::BenchHome &home = loginHome(backend);
    if (!home.ok()) return state.SkipWithError(home.error().toUtf8().constData());
    for (auto _ : state) {
        // A new session in each iteration, so no state from the previous attempt carries over.
        LoginSession session(home.dbhouse());
        const auto step =
            session.attempt(QStringLiteral("admin"), QStringLiteral("1"), home.server());
        if (step.outcome != LoginSession::Outcome::Success)
            return state.SkipWithError(step.message.toUtf8().constData());
    }
}

// The two parts a login cannot avoid: the password hash check and the connection.
void BM_LoginPasswordCheckOnly(benchmark::State &state, Backend backend) {
    bench::BenchHome &home = loginHome(backend);
    if (!home.ok()) return state.SkipWithError(home.error().toUtf8().constData());
    QSqlQuery q(home.db().handle());
    // The hash is read once, outside the loop, so only verifyPassword is timed. The query's
    // success is not checked.
    q.exec(QStringLiteral("select pd from userk where dm='admin'"));
    q.next();
    const QString hash = q.value(0).toString();
    for (auto _ : state)
        if (!verifyPassword(hash, QStringLiteral("1"))) return state.SkipWithError("wrong hash");
}

void BM_LoginConnectOnly(benchmark::State &state, Backend backend) {
    bench::BenchHome &home = loginHome(backend);
    if (!home.ok()) return state.SkipWithError(home.error().toUtf8().constData());
    // The config is built once so each iteration times only the open, one table check and the
    // close.
    const DbConfig config = home.dbhouse().centralConfig(home.server());
    for (auto _ : state) {
        {
            auto db = Db::open(config, QStringLiteral("bench_connect"));
            if (!db) return state.SkipWithError(db.message().toUtf8().constData());
            // The inner scope releases the Db before the named connection is closed.
            benchmark::DoNotOptimize(db->hasTable(QStringLiteral("userk")));
        }
        Db::close(QStringLiteral("bench_connect"));
    }
}

// ---- demo data ------------------------------------------------------------------------

void BM_DemoFill(benchmark::State &state, Backend backend) {
    // An unset variable gives 200000. A set but non-numeric value gives 0, because
    // qEnvironmentVariableIntValue returns 0 when conversion fails.
    const int students = qEnvironmentVariableIsSet("QUORVEL_BENCH_DEMO_STUDENTS")
                             ? qEnvironmentVariableIntValue("QUORVEL_BENCH_DEMO_STUDENTS")
                             : 200000;
    // A home of its own for each run, not a shared one, so the fill starts on empty tables. The
    // PostgreSQL database is dropped when home leaves scope.
    bench::BenchHome home(backend, QStringLiteral("qvbench_demo"));
    if (!home.ok()) return state.SkipWithError(home.error().toUtf8().constData());
    admin::DemoOptions options;
    options.students = students;
    for (auto _ : state) {
        const Status s = admin::fillDemo(home.db(), options);
        if (!s) return state.SkipWithError(s.message.toUtf8().constData());
    }
    // Counts are taken after the fill, and -1 marks a count query that returned no row.
    auto count = [&](const char *table) {
        QSqlQuery q(home.db().handle());
        q.exec(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
        return q.next() ? double(q.value(0).toLongLong()) : -1.0;
    };
    state.counters["students"] = count("xjx_xyb");
    state.counters["receipts"] = count("jx_fyb");
    state.counters["receipt_lines"] = count("jx_fymxb");
    state.counters["opening_amounts"] = count("x_qcjeb");
}

void registerDatabaseBenchmarks(Backend b) {
    // The backend suffix, as in BM_Login/postgres, lets --benchmark_filter pick one backend.
    const std::string suffix = std::string("/") + backendName(b);
    benchmark::RegisterBenchmark(("BM_NextReceiptNumber" + suffix).c_str(), BM_NextReceiptNumber, b)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_MaxReceiptNumberSql" + suffix).c_str(),
                                 BM_MaxReceiptNumberSql, b)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_MaxReceiptNumberLikeOnlySql" + suffix).c_str(),
                                 BM_MaxReceiptNumberLikeOnlySql, b)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_ReserveNumberSql" + suffix).c_str(), BM_ReserveNumberSql, b)
        ->Unit(benchmark::kMicrosecond);
    // Setup takes a plain function pointer, so a capturing lambda cannot carry b. Each
    // capture-less lambda is turned into a pointer with unary + and chosen by backend. UseRealTime
    // reports wall time, since threads waiting for their turn use little CPU.
    benchmark::RegisterBenchmark(("BM_NextNumberEightWorkstations" + suffix).c_str(),
                                 BM_NextNumberEightWorkstations, b)
        // The installation is made on the main thread, which owns its connection.
        ->Setup(b == Backend::Sqlite
                    ? +[](const benchmark::State &) { drawStore(Backend::Sqlite); }
                    : +[](const benchmark::State &) { drawStore(Backend::Postgres); })
        ->Threads(8)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_Login" + suffix).c_str(), BM_Login, b)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_LoginPasswordCheckOnly" + suffix).c_str(),
                                 BM_LoginPasswordCheckOnly, b)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_LoginConnectOnly" + suffix).c_str(), BM_LoginConnectOnly, b)
        ->Unit(benchmark::kMillisecond);
    // Minutes at full size: measured once.
    benchmark::RegisterBenchmark(("BM_DemoFill" + suffix).c_str(), BM_DemoFill, b)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerDatabaseBenchmarks(Backend::Sqlite);
    // SQLite is always registered; PostgreSQL only when its port variable is set.
    if (bench::postgresConfigured()) registerDatabaseBenchmarks(Backend::Postgres);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The shared homes are released inside main while the QCoreApplication still exists, so their
    // connections close and their PostgreSQL databases are dropped before the application object
    // goes away.
    receiptStores.clear();
    drawStores.clear();
    loginHomes.clear();
    return 0;
}
