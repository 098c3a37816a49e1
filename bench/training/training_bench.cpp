// The heaviest lists of the progress, overview and refund windows at school size:
// 200,000 demo students in xjx_xyb and 100,000 in the older table jx_xyb
// (QUORVEL_BENCH_DEMO_STUDENTS to change), each beside the same SQL run directly.
// On PostgreSQL when QUORVEL_BENCH_PG_PORT is set.
//
//   build/bench/training/training_bench

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <memory>

#include "admin/admin_ops.h"
#include "app/paged_model.h"
#include "bench_home.h"
#include "training/training_queries.h"

using namespace qv;
using namespace qv::training;

namespace {

// A single home named "qvbench_training" is shared by every benchmark. It uses PostgreSQL when
// bench::postgresConfigured() holds and SQLite otherwise, and it is filled with demo data on the
// first call.
bench::BenchHome &home() {
    static std::unique_ptr<bench::BenchHome> h = [] {
        auto made = std::make_unique<bench::BenchHome>(
            bench::postgresConfigured() ? Backend::Postgres : Backend::Sqlite,
            QStringLiteral("qvbench_training"));
        admin::DemoOptions demo;
        demo.students = qEnvironmentVariableIntValue("QUORVEL_BENCH_DEMO_STUDENTS");
        // An unset, unparsable or non-positive QUORVEL_BENCH_DEMO_STUDENTS falls back to 200,000.
        if (demo.students <= 0) demo.students = 200000;
        if (made->ok()) {
            const Status s = admin::fillDemo(made->db(), demo);
            // A failed fill only warns, and the benchmarks still run on whatever rows the tables
            // hold.
            if (!s) qWarning("demo: %s", qPrintable(s.message));
        }
        return made;
    }();
    return *h;
}

// The coach with the most subject-2 students.
QString busiestCoach() {
    // Runs on the raw handle. It counts rows of xjx_xyb per jlxm and takes the name with the
    // highest count, or an empty string when the table has no rows.
    QSqlQuery q(home().db().handle());
    q.exec(QStringLiteral("select jlxm, count(*) from xjx_xyb group by jlxm order by 2 desc"));
    return q.next() ? q.value(0).toString() : QString();
}

// One timed list: its label, the table the grid reads, the grid's columns and the condition the
// window builds.
struct Case {
    const char *name;
    QString table;
    QList<GridColumn> columns;
    Condition condition;
};

const Case &caseFor(int which) {
    // Built once on first use. "today" is the date of that first call, so the coach's range runs
    // from 2000-01-01 to the run day.
    static const std::vector<Case> cases = [] {
        const QString wide = QStringLiteral("2000-01-01");
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        std::vector<Case> c;
        OverviewFilter overviewAll;
        overviewAll.byName = true;
        // Case 0 is the overview of every student in jx_xyb, sorted by name.
        c.push_back({"overview 所有学员 (jx_xyb)", QStringLiteral("jx_xyb"), overviewColumns(),
                     *overview(overviewAll)});
        RefundFilter refunds;
        refunds.byName = true;
        // Case 1 is the refund list; BM_RefundTotal reuses its condition.
        c.push_back({"refunds 所有学员 (jx_xyb)", QStringLiteral("jx_xyb"), refundColumns(),
                     *refundList(refunds)});
        CoachStudentsFilter coach;
        // busiestCoach queries the database, so the first caseFor call also triggers the demo
        // fill.
        coach.coach = busiestCoach();
        coach.subject3Too = true;
        coach.datesRequired = true;
        coach.from = {wide, QStringLiteral("Edit2"), QStringLiteral("报名日期从")};
        coach.to = {today, QStringLiteral("Edit3"), QStringLiteral("报名日期到")};
        coach.branch = QStringLiteral("所有分校");
        c.push_back({"one coach's students, ten years (xjx_xyb)", QStringLiteral("xjx_xyb"),
                     coachStudentColumns(), *coachStudents(coach)});
        return c;
    }();
    // which must lie in 0 to 2; the DenseRange(0, 2) registrations stay inside that range.
    return cases[size_t(which)];
}

void BM_TrainingList(benchmark::State &state) {
    const Case &c = caseFor(int(state.range(0)));
    PagedTableModel model(home().db(), c.table, c.columns);
    int rows = 0;
    for (auto _ : state) {
        model.setQuery(c.condition);
        rows = model.rowCount();
        // Reads every column of the first 40 rows, so the cost of the whole first screen of the
        // grid is included.
        for (int r = 0; r < std::min(rows, 40); ++r)
            for (int col = 0; col < model.columnCount(); ++col)
                benchmark::DoNotOptimize(model.data(model.index(r, col)));
    }
    state.SetLabel(
        QStringLiteral("%1, %2 rows").arg(QString::fromUtf8(c.name)).arg(rows).toStdString());
}

void BM_TrainingListDirectSql(benchmark::State &state) {
    const Case &c = caseFor(int(state.range(0)));
    int rows = 0;
    for (auto _ : state) {
        // Selects "*" from the case's table under the same condition and counts every row fetched.
        Query q(home().db(), c.condition.select(QStringLiteral("*"), c.table));
        q.exec();
        rows = 0;
        while (q.next()) ++rows;
    }
    state.SetLabel(
        QStringLiteral("%1, %2 rows").arg(QString::fromUtf8(c.name)).arg(rows).toStdString());
}

void BM_RefundTotal(benchmark::State &state) {
    const Case &c = caseFor(1);
    Money total;
    // Sums over the case 1 refund condition on each iteration; the label shows the total from the
    // last run.
    for (auto _ : state) total = *refundTotal(home().db(), c.condition);
    state.SetLabel(QStringLiteral("金额合计 %1").arg(total.toText()).toStdString());
}

BENCHMARK(BM_TrainingList)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrainingListDirectSql)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefundTotal)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
