// Coach pay on a large school: 500 coaches, 200,000 students over ten years (about
// 70% of them through subject 2 and 60% through subject 3, all settled except those
// of the last month), 150,000 training-hour sales and 1,000,000 fee receipt lines
// (which the pay lists never read, but which a school's database holds beside them).
// Each program operation runs
// beside the same SQL sent directly, so the program's own share reads as a ratio:
//   - the commission list of the month: the unsettled commissions written into the
//     local work table (TFormjltcgl "查询" with "是否结算" = "否"), and the whole list;
//   - the wage calculation of the last 30 days into the local work table (TFormjlgzcx).
//
//   coaches_bench [--benchmark_filter=...]
// SQLite always; PostgreSQL as well when QUORVEL_BENCH_PG_PORT names a server.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <map>
#include <memory>
#include <random>

#include "admin/bulk_insert.h"
#include "bench_home.h"
#include "coaches/commissions.h"

using namespace qv;
using namespace qv::coaches;

namespace {

// kStudents also bounds the student numbers that sales and receipt lines point at: sales reach
// 学员149999, and receipt lines reach 学员199999 through i / 5.
constexpr int kCoaches = 500;
constexpr int kStudents = 200000;
constexpr int kSales = 150000;
constexpr int kReceiptLines = 1000000;
// A fixed today keeps every generated date and the 30-day wage window the same on each run,
// instead of following the clock.
const QDate kToday(2025, 6, 30);

// One filled installation per backend. error stays empty only when creating the home, opening the
// local database and the fill all succeeded.
struct School {
    std::unique_ptr<bench::BenchHome> home;
    QString error;
    const Db &central() const { return home->db(); }
    // The data module's local database, which the list builders write into and read back from.
    const Db &local() const { return home->dbhouse().local(); }
};

// Pads to three digits, so coach(7) is the fixed prefix followed by 007. Students, sales and the
// pay lists all join on this name text.
QString coach(int i) {
    return QStringLiteral("教练%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Fills four tables in one transaction and returns the status of the first failing add, finish or
// commit, leaving the rest undone. Seed 7 makes every random choice repeat from run to run.
Status fill(School &s) {
    const Db &db = s.central();
    const Backend b = db.backend();
    std::mt19937 rng(7);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto t = Transaction::begin(db);
    if (!t) return t.status();
    admin::BulkInsert coaches(db, QStringLiteral("jx_jlb"), {"jlbh", "jlxm", "zzzt", "fxmc"});
    for (int i = 0; i < kCoaches; ++i)
        if (auto st = coaches.add({QStringLiteral("JL%1").arg(i), coach(i), QStringLiteral("在职"),
                                   QStringLiteral("总校区")});
            !st)
            return st;
    if (auto st = coaches.finish(); !st) return st;
    admin::BulkInsert students(db, QStringLiteral("xjx_xyb"),
                               {"xyxm", "sfzh", "jlxm", "bmrq", "km2yyksjgf", "km2bkksjgf1",
                                "km3yyksjgf", "tcjs2", "tcjs3"});
    const QString yes = QStringLiteral("是"), no = QStringLiteral("否");
    for (int i = 0; i < kStudents; ++i) {
        // Enrolment dates cycle through the last 3650 days: student 0 enrolled today, student 3649
        // enrolled 3649 days ago, and student 3650 enrolled today again.
        const QDate enrolled = kToday.addDays(-(i % 3650));
        // Example: i = 100 gives a date 100 days back, which is later than 120 days back, so
        // recent is true and both settlement columns get no.
        const bool recent = enrolled > kToday.addDays(-120);  // passing within the last month
        // km3 draws only when km2 is true, so about 0.7 × 0.85 ≈ 60% of students reach subject 3.
        // km2First chooses which of the two subject-2 columns gets yes.
        const bool km2 = chance(0.7), km2First = chance(0.8), km3 = km2 && chance(0.85);
        // Values follow the column order given to BulkInsert. tcjs2 and tcjs3 are yes only for
        // students who passed that subject and are not recent, so every recent passer stays
        // unsettled.
        if (auto st = students.add({QStringLiteral("学员%1").arg(i),
                                    QStringLiteral("1101011990%1").arg(i, 8, 10, QLatin1Char('0')),
                                    coach(i % kCoaches), dbv::date(b, enrolled),
                                    km2 && km2First ? yes : no, km2 && !km2First ? yes : no,
                                    km3 ? yes : no, km2 && !recent ? yes : no,
                                    km3 && !recent ? yes : no});
            !st)
            return st;
    }
    if (auto st = students.finish(); !st) return st;
    admin::BulkInsert sales(db, QStringLiteral("x_gmsjb"),
                            {"djh", "xyxm", "jlxm", "je", "drq", "sfzf", "fxmc", "fylx"});
    // Amounts step through 40 values from 5000 to 44000 cents, so i = 41 gives 5000 + 1 × 1000 =
    // 6000. About 2% of sales get sfzf yes, which the raw wage query leaves out.
    for (int i = 0; i < kSales; ++i)
        if (auto st = sales.add({QStringLiteral("HK%1").arg(i, 12, 10, QLatin1Char('0')),
                                 QStringLiteral("学员%1").arg(i), coach(i % kCoaches),
                                 Dialect(b).money(Money::fromCents(5000 + (i % 40) * 1000)),
                                 dbv::date(b, kToday.addDays(-(i % 3650))), chance(0.02) ? yes : no,
                                 QStringLiteral("总校区"), QStringLiteral("学时收费")});
            !st)
            return st;
    if (auto st = sales.finish(); !st) return st;
    admin::BulkInsert lines(db, QStringLiteral("jx_fymxb"),
                            {"djh", "xyxm", "mc", "sl", "dj", "je", "drq", "sfzh", "sfzf"});
    // Five lines share a student (i / 5) and three share a receipt number (i / 3), so the two
    // groupings do not line up. Amounts cycle through 30 values from 10000 to 155000 cents.
    for (int i = 0; i < kReceiptLines; ++i) {
        const int student = i / 5;
        const QVariant amount = Dialect(b).money(Money::fromCents(10000 + (i % 30) * 5000));
        if (auto st = lines.add(
                {QStringLiteral("SK%1").arg(i / 3, 12, 10, QLatin1Char('0')),
                 QStringLiteral("学员%1").arg(student % kStudents), QStringLiteral("培训费"), 1,
                 amount, amount, dbv::date(b, kToday.addDays(-(i % 3650))),
                 QStringLiteral("1101011990%1").arg(student % kStudents, 8, 10, QLatin1Char('0')),
                 no});
            !st)
            return st;
    }
    if (auto st = lines.finish(); !st) return st;
    if (auto st = t->commit(); !st) return st;
    // These run after the commit, outside the transaction, and their results are not checked.
    for (const QString &sql : db.dialect().afterBulkFill()) execSql(db, sql);
    return Status::success();
}

// Builds each backend's school once, on first use, and keeps it for the run. A failed build is
// kept too, with its message, so later benchmarks skip instead of rebuilding. The build happens
// before the timing loop, so the fill is never measured.
School &school(Backend b) {
    static std::map<Backend, std::unique_ptr<School>> schools;
    auto &s = schools[b];
    if (!s) {
        s = std::make_unique<School>();
        s->home = std::make_unique<bench::BenchHome>(b, QStringLiteral("coachbench"));
        if (!s->home->ok()) {
            s->error = s->home->error();
        } else if (Status st = s->home->dbhouse().openLocal(); !st) {
            s->error = st.message;
        } else if (Status st2 = fill(*s); !st2) {
            s->error = st2.message;
        }
    }
    return *s;
}

// Callers return at once on false, so a skipped benchmark runs no iteration.
bool ready(benchmark::State &state, School &s) {
    if (s.error.isEmpty()) return true;
    state.SkipWithError(s.error.toStdString().c_str());
    return false;
}

// Each iteration rebuilds the list into the local table, then reads it back with its total, so
// build and read are timed together. rows keeps the count from the last iteration.
void commissionList(benchmark::State &state, Backend b, bool unsettledOnly) {
    School &s = school(b);
    if (!ready(state, s)) return;
    CommissionFilter f;
    // Only the settled field is set. A filter left untouched gives the whole list.
    if (unsettledOnly) f.settled = QStringLiteral("否");
    int rows = 0;
    for (auto _ : state) {
        auto built = buildCommissionList(s.central(), s.local(), f);
        if (!built) {
            state.SkipWithError(built.message().toStdString().c_str());
            return;
        }
        auto list = readCommissionList(s.local());
        auto total = commissionTotal(s.local());
        rows = int(list->size());
        benchmark::DoNotOptimize(total);
    }
    state.counters["rows"] = rows;
}

// The two selects of the list as they reach the database, their rows read.
void commissionListRaw(benchmark::State &state, Backend b, bool unsettledOnly) {
    School &s = school(b);
    if (!ready(state, s)) return;
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        // One select per subject: for km2 it reads tcjs2 and tests km2yyksjgf and km2bkksjgf1 to
        // km2bkksjgf4. rows adds up both subjects, and each iteration prepares the statement
        // again, as the program does.
        for (const char *km : {"km2", "km3"}) {
            QString sql = QStringLiteral(
                              "select jlxm,xyxm,sfzh,tcjs%1 from xjx_xyb where (%2yyksjgf= "
                              ":a or %2bkksjgf1= :b1 or %2bkksjgf2= :b2 or %2bkksjgf3= :b3 "
                              "or %2bkksjgf4= :b4)")
                              .arg(QString::fromLatin1(km).right(1), QString::fromLatin1(km));
            if (unsettledOnly)
                sql += QStringLiteral(" and tcjs%1= :t").arg(QString::fromLatin1(km).right(1));
            sql += QStringLiteral(" order by xyxm");
            QSqlQuery q(s.central().handle());
            q.prepare(sql);
            for (const char *p : {":a", ":b1", ":b2", ":b3", ":b4"})
                q.bindValue(p, QStringLiteral("是"));
            if (unsettledOnly) q.bindValue(QStringLiteral(":t"), QStringLiteral("否"));
            q.exec();
            while (q.next()) ++rows;
        }
    }
    state.counters["rows"] = rows;
}

// The window is the 30 days up to kToday, given as ISO date text. rows is the count that
// buildWageList returns in the last iteration.
void wages(benchmark::State &state, Backend b) {
    School &s = school(b);
    if (!ready(state, s)) return;
    WageFilter f;
    f.from = kToday.addDays(-30).toString(Qt::ISODate);
    f.to = kToday.toString(Qt::ISODate);
    int rows = 0;
    for (auto _ : state) {
        auto built = buildWageList(s.central(), s.local(), f);
        if (!built) {
            state.SkipWithError(built.message().toStdString().c_str());
            return;
        }
        rows = *built;
        benchmark::DoNotOptimize(wageTotal(s.local()));
    }
    state.counters["rows"] = rows;
}

// The plain grouping over the same window: the pattern % matches every coach, and sfzf = 否 keeps
// only the sales not marked yes.
void wagesRaw(benchmark::State &state, Backend b) {
    School &s = school(b);
    if (!ready(state, s)) return;
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery q(s.central().handle());
        q.prepare(
            QStringLiteral("select jlxm,sum(je) from x_gmsjb where jlxm like :jlxm and drq>= "
                           ":rq0 and drq<= :rq1 and sfzf= :sfzf group by jlxm order by jlxm"));
        q.bindValue(QStringLiteral(":jlxm"), QStringLiteral("%"));
        q.bindValue(QStringLiteral(":rq0"), dbv::date(b, kToday.addDays(-30)));
        q.bindValue(QStringLiteral(":rq1"), dbv::date(b, kToday));
        q.bindValue(QStringLiteral(":sfzf"), QStringLiteral("否"));
        q.exec();
        rows = 0;
        while (q.next()) ++rows;
    }
    state.counters["rows"] = rows;
}

// Registers six benchmarks per backend, named with a sqlite or postgres suffix. The whole-list
// variants run exactly three iterations instead of the count the library would choose.
void registerAll() {
    std::vector<Backend> backends{Backend::Sqlite};
    if (bench::postgresConfigured()) backends.push_back(Backend::Postgres);
    for (Backend b : backends) {
        const std::string n = b == Backend::Sqlite ? "sqlite" : "postgres";
        benchmark::RegisterBenchmark(("commission_list_month/" + n).c_str(), commissionList, b,
                                     true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("commission_list_month_raw/" + n).c_str(), commissionListRaw,
                                     b, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("commission_list_all/" + n).c_str(), commissionList, b, false)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("commission_list_all_raw/" + n).c_str(), commissionListRaw, b,
                                     false)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("wages_30_days/" + n).c_str(), wages, b)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("wages_30_days_raw/" + n).c_str(), wagesRaw, b)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char **argv) {
    // The application object exists before any benchmark opens a Qt SQL connection.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
