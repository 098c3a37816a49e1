// The reminders of a large school: 2,000 vehicles with ten years of insurance and
// inspection records (60,000 records) and 200,000 students over ten years. Each
// program operation runs beside the same SQL sent directly through QSqlQuery:
//   - the insurance and inspection pages of the reminder window as it opens: the row
//     identities and the first page of rows (30 days' notice, unprocessed, every branch);
//   - the three-year list (0 days' notice) the same way;
//   - the three counts of the login line.
//
//   build/bench/vehicles/vehicle_reminder_bench
// SQLite always; PostgreSQL as well when QUORVEL_BENCH_PG_PORT names a server.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <map>
#include <memory>

#include "admin/bulk_insert.h"
#include "app/paged_model.h"
#include "bench_home.h"
#include "vehicles/reminders.h"

using namespace qv;
using namespace qv::vehicles;

namespace {

constexpr int kVehicles = 2000;
constexpr int kStudents = 200000;
constexpr int kBranches = 20;
// Every generated date and every query use kToday, so the due lists and counts come out the same
// on any run day.
const QDate kToday(2025, 6, 30);

QString branchName(int i) {
    // Branch 0 has its own name; any other i is padded to two digits, so i = 7 gives 第07分校.
    return i == 0 ? QStringLiteral("总校区")
                  : QStringLiteral("第%1分校").arg(i, 2, 10, QLatin1Char('0'));
}

Status fill(const Db &db) {
    // The whole fill runs in one transaction. Any failing add or finish returns its status at
    // once, before the commit.
    auto t = Transaction::begin(db);
    if (!t) return t.status();
    const QString yes = QStringLiteral("是"), no = QStringLiteral("否");
    admin::BulkInsert branches(db, QStringLiteral("jx_dwmcb"), {QStringLiteral("dwmc")});
    // Inserts the names of branches 1 to kBranches - 1 into jx_dwmcb.
    for (int i = 1; i < kBranches; ++i)
        if (auto s = branches.add({branchName(i)}); !s) return s;
    if (auto s = branches.finish(); !s) return s;

    admin::BulkInsert cars(
        db, QStringLiteral("jx_clb"),
        QString::fromLatin1("cphm,cx,syr,gmrq,djrq,fxmc").split(QLatin1Char(',')));
    admin::BulkInsert insurance(
        db, QStringLiteral("cl_bxjlb"),
        QString::fromLatin1("cphm,bsdh,tbrq,bszl,bsgsmc,tbje,jsr,dqrq,jlxm,fxmc,sfcl")
            .split(QLatin1Char(',')));
    admin::BulkInsert inspections(
        db, QStringLiteral("cl_yjjlb"),
        QString::fromLatin1("cphm,njh,njrq,njfy,cgsmc,jsr,dqrq,fs,jlxm,fxmc,sfcl")
            .split(QLatin1Char(',')));
    // Dates and money go through the database's dialect so that both backends receive values in
    // their own form.
    const Dialect d = db.dialect();
    for (int v = 0; v < kVehicles; ++v) {
        // v is padded to five digits, so each of the 2,000 vehicles gets its own plate. Vehicle v
        // belongs to branch v % 20.
        const QString plate = QStringLiteral("粤B%1学").arg(v, 5, 10, QLatin1Char('0'));
        const QString branch = branchName(v % kBranches);
        const QString coach = QStringLiteral("教练%1").arg(v);
        // Bought over the last ten years; yearly insurance (two kinds) and inspection.
        const QDate bought = kToday.addDays(-(v * 3650 / kVehicles) - 1);
        if (auto s = cars.add(
                {plate, QStringLiteral("小型汽车"), coach, d.date(bought), d.date(bought), branch});
            !s)
            return s;
        // Adds one record year per purchase anniversary up to kToday. A year ends the day before
        // the next anniversary and is marked "是" only when that end is before kToday. For example,
        // v = 0 has a single year, ending 2026-06-28, marked "否".
        for (QDate from = bought; from <= kToday; from = from.addYears(1)) {
            const QDate until = from.addYears(1).addDays(-1);
            const QString handled = until < kToday ? yes : no;
            // Each record year adds two insurance records, one of each kind.
            for (int kind = 0; kind < 2; ++kind)
                if (auto s = insurance.add(
                        {plate, QStringLiteral("P%1-%2").arg(v).arg(from.year()), d.date(from),
                         kind ? QStringLiteral("商业险") : QStringLiteral("交强险"),
                         QStringLiteral("平安保险"), d.money(Money::fromCents(95000)),
                         QStringLiteral("李"), d.date(until), coach, branch, handled});
                    !s)
                    return s;
            // The purchase year has no inspection. Each later year adds one due a year after its
            // date, marked "是" when that due date is before kToday.
            if (from == bought) continue;
            if (auto s = inspections.add({plate, QStringLiteral("NJ%1-%2").arg(v).arg(from.year()),
                                          d.date(from), d.money(Money::fromCents(30000)),
                                          QStringLiteral("市车管所"), QStringLiteral("李"),
                                          d.date(from.addYears(1)), QStringLiteral("年检"), coach,
                                          branch, from.addYears(1) < kToday ? yes : no});
                !s)
                return s;
        }
    }
    // Finishes the three inserts in turn and returns the first failure.
    for (admin::BulkInsert *ins : {&cars, &insurance, &inspections})
        if (auto s = ins->finish(); !s) return s;

    admin::BulkInsert students(
        db, QStringLiteral("xjx_xyb"),
        QString::fromLatin1("xyxm,sfzh,xb,lxdh,bkcx,jlxm,bmrq,sflq,fxmc").split(QLatin1Char(',')));
    const int days = 3650;
    for (int i = 0; i < kStudents; ++i) {
        // Enrolment dates spread evenly over 3,650 days back from kToday; for example, i = 100000
        // enrolled 1,825 days before kToday.
        const QDate enrolled = kToday.addDays(-(qint64(i) * days / kStudents));
        // Most have their licence after a year and a half; one in thirty never finishes.
        const bool collected = enrolled < kToday.addDays(-540) && i % 30 != 0;
        if (auto s =
                students.add({QStringLiteral("学员%1").arg(i),
                              QStringLiteral("440301%1").arg(i, 12, 10, QLatin1Char('0')),
                              i % 3 ? QStringLiteral("男") : QStringLiteral("女"),
                              QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
                              QStringLiteral("C1"), QStringLiteral("教练%1").arg(i % 2000),
                              d.date(enrolled), collected ? yes : no, branchName(i % kBranches)});
            !s)
            return s;
    }
    if (auto s = students.finish(); !s) return s;
    if (auto s = t->commit(); !s) return s;
    // The dialect's afterBulkFill statements run only after the commit has succeeded.
    for (const QString &sql : d.afterBulkFill())
        if (auto s = execSql(db, sql); !s) return s;
    return Status::success();
}

// The School holds the filled home or the message of its first failure.
struct School {
    std::unique_ptr<bench::BenchHome> home;
    QString error;
};

// One School per backend is built on first request and kept for the process. A failure is stored
// and never retried, so every later benchmark on that backend skips with the same message.
School &school(Backend b) {
    static std::map<Backend, std::unique_ptr<School>> made;
    auto &s = made[b];
    if (!s) {
        s = std::make_unique<School>();
        s->home = std::make_unique<bench::BenchHome>(b, QStringLiteral("qvvehiclebench"));
        if (!s->home->ok())
            s->error = s->home->error();
        else if (auto st = fill(s->home->db()); !st)
            s->error = st.message;
    }
    return *s;
}

bool ready(benchmark::State &state, Backend b) {
    // Checked before school(b), so no PostgreSQL home is created when no server is configured.
    if (b == Backend::Postgres && !bench::postgresConfigured()) {
        state.SkipWithError("QUORVEL_BENCH_PG_PORT not set");
        return false;
    }
    if (!school(b).error.isEmpty()) {
        state.SkipWithError(school(b).error.toStdString().c_str());
        return false;
    }
    return true;
}

struct List {
    const char *table;
    Condition condition;
    QList<GridColumn> columns;
};

// 0 gives insurance, 1 gives inspection, and any other value gives the three-year list. The
// filters use kVehicleNoticeDays of notice as of kToday.
List listFor(int which) {
    DueFilter f;
    f.days = kVehicleNoticeDays;
    f.today = kToday;
    switch (which) {
        case 0:
            return {"cl_bxjlb", insuranceDueQuery(f), insuranceDueColumns()};
        case 1:
            return {"cl_yjjlb", inspectionDueQuery(f), inspectionDueColumns()};
        default:
            // The three-year list uses 0 days' notice, as of kToday.
            return {"xjx_xyb", threeYearQuery(0, kToday), threeYearColumns()};
    }
}

// Labels indexed by the benchmark argument 0 to 2, matching listFor.
const char *kNames[] = {"insurance", "inspection", "three_year"};

// The window's page as it opens: identities, then the rows of the first screen.
void BM_ReminderList(benchmark::State &state, Backend b) {
    if (!ready(state, b)) return;
    const List l = listFor(int(state.range(0)));
    const Db &db = school(b).home->db();
    int rows = 0;
    for (auto _ : state) {
        // The model is built inside the loop, so each iteration pays for opening the page from
        // nothing.
        PagedTableModel model(db, QString::fromLatin1(l.table), l.columns);
        if (!model.setQuery(l.condition).ok) state.SkipWithError("query failed");
        rows = model.rowCount();
        for (int r = 0; r < std::min(rows, 40); ++r)
            benchmark::DoNotOptimize(model.data(model.index(r, 0)));
    }
    state.counters["rows"] = rows;
    state.SetLabel(kNames[state.range(0)]);
}

// The same statement sent directly, every row fetched.
void BM_ReminderListDirectSql(benchmark::State &state, Backend b) {
    if (!ready(state, b)) return;
    const List l = listFor(int(state.range(0)));
    const Db &db = school(b).home->db();
    // The statement is built once, outside the timed loop, and reused on every iteration.
    const Statement st = l.condition.select(QStringLiteral("*"), QString::fromLatin1(l.table));
    int rows = 0;
    for (auto _ : state) {
        Query q(db, st);
        if (!q.exec()) state.SkipWithError("query failed");
        rows = 0;
        while (q.next()) ++rows;
    }
    state.counters["rows"] = rows;
    state.SetLabel(kNames[state.range(0)]);
}

void BM_LoginCounts(benchmark::State &state, Backend b) {
    if (!ready(state, b)) return;
    const Db &db = school(b).home->db();
    for (auto _ : state) {
        // Asks for the three counts of the login line across every branch, with the notice days
        // and 0 days used by the lists.
        auto c = countDue(db, kVehicleNoticeDays, 0, QStringLiteral("所有分校"), kToday);
        if (!c) state.SkipWithError("count failed");
        benchmark::DoNotOptimize(c->threeYear);
    }
}

void BM_LoginCountsDirectSql(benchmark::State &state, Backend b) {
    if (!ready(state, b)) return;
    const Db &db = school(b).home->db();
    for (auto _ : state) {
        // One count(*) statement per list, built from that list's condition and table, for
        // comparison with countDue.
        for (int which = 0; which < 3; ++which) {
            const List l = listFor(which);
            Query q(db, l.condition.select(QStringLiteral("count(*)"), QString::fromLatin1(l.table),
                                           false));
            if (!q.exec() || !q.next()) state.SkipWithError("count failed");
            benchmark::DoNotOptimize(q.value(0));
        }
    }
}

// SQLite benchmarks are registered first. The PostgreSQL ones below skip with an error when
// QUORVEL_BENCH_PG_PORT is not set.
BENCHMARK_CAPTURE(BM_ReminderList, sqlite, Backend::Sqlite)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReminderListDirectSql, sqlite, Backend::Sqlite)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoginCounts, sqlite, Backend::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoginCountsDirectSql, sqlite, Backend::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReminderList, postgres, Backend::Postgres)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReminderListDirectSql, postgres, Backend::Postgres)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoginCounts, postgres, Backend::Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoginCountsDirectSql, postgres, Backend::Postgres)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // The QCoreApplication exists before any benchmark builds a school.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
