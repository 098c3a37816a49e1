// The student list at school size: the start list and three typical conditions over
// 200,000 demo students (QUORVEL_BENCH_DEMO_STUDENTS to change), each beside the same
// SQL run directly. The list keeps row identities and reads one page for the screen;
// the direct SQL reads every column of the whole result, so BM_StudentList/N against
// BM_StudentListDirectSql/N is the first screen against reading everything.
//
//   build/bench/students/student_list_bench

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <memory>

#include "admin/admin_ops.h"
#include "app/paged_model.h"
#include "app/workstation.h"
#include "bench_home.h"
#include "students/student_query.h"
#include "students/student_store.h"

using namespace qv;
using namespace qv::students;

namespace {

bench::BenchHome &home() {
    static std::unique_ptr<bench::BenchHome> h = [] {
        // QUORVEL_BENCH_BACKEND=postgres: the server of QUORVEL_BENCH_PG_PORT instead.
        const Backend backend = qEnvironmentVariable("QUORVEL_BENCH_BACKEND") == "postgres"
                                    ? Backend::Postgres
                                    : Backend::Sqlite;
        auto made = std::make_unique<bench::BenchHome>(backend);
        admin::DemoOptions demo;
        demo.students = qEnvironmentVariableIntValue("QUORVEL_BENCH_DEMO_STUDENTS");
        if (demo.students <= 0) demo.students = 200000;
        if (made->ok()) admin::fillDemo(made->db(), demo);
        return made;
    }();
    return *h;
}

Condition queryFor(int which) {
    switch (which) {
        case 0:
            return startList();
        case 1:  // name or initials
            return *conditionQuery(
                {0, QStringLiteral("zs"), {}, QStringLiteral("所有分校"), SortOrder::ByEnrolment});
        case 2:  // subject 2 passed, licence class prefix
            return *conditionQuery(
                {20, QStringLiteral("C1"), {}, QStringLiteral("所有分校"), SortOrder::ByEnrolment});
        case 3:  // one branch, enrolment date order, no condition
            return *conditionQuery({-1, {}, {}, QStringLiteral("总校区"), SortOrder::ByEnrolment});
        case 4: {  // telephone, the number of a listed student
            Query q(home().db(), QStringLiteral("select lxdh from xjx_xyb where iid = 1000"));
            q.exec();
            const QString phone = q.next() ? q.value(0).toString() : QString();
            return *conditionQuery(
                {3, phone, {}, QStringLiteral("所有分校"), SortOrder::ByEnrolment});
        }
        case 6:  // the same search as the statement alone reads it: every row's ID number
            return *conditionQuery({4,
                                    QStringLiteral("19900307"),
                                    {},
                                    QStringLiteral("所有分校"),
                                    SortOrder::ByEnrolment});
        default:  // ID number containing a birth date, as the window runs it: "%...%"
                  // through the trigram index (the file database's trigram table)
            return *conditionQuery({4,
                                    QStringLiteral("19900307"),
                                    {},
                                    QStringLiteral("所有分校"),
                                    SortOrder::ByEnrolment},
                                   home().db().dialect());
    }
}

const char *kNames[] = {"start list",
                        "name zs%",
                        "subject 2 passed C1",
                        "branch 总校区",
                        "telephone",
                        "ID number contains 19900307",
                        "ID number contains 19900307, plain like"};

void BM_StudentList(benchmark::State &state) {
    const Db &db = home().db();
    const Condition sql = queryFor(int(state.range(0)));
    PagedTableModel model(db, QStringLiteral("xjx_xyb"), gridColumns());
    int rows = 0;
    for (auto _ : state) {
        model.setQuery(sql);
        rows = model.rowCount();
        // What the window shows at once: the first screen of rows.
        for (int r = 0; r < std::min(rows, 40); ++r)
            benchmark::DoNotOptimize(model.data(model.index(r, 0)));
    }
    state.SetLabel(QStringLiteral("%1, %2 rows")
                       .arg(QString::fromUtf8(kNames[state.range(0)]))
                       .arg(rows)
                       .toStdString());
}

void BM_StudentListDirectSql(benchmark::State &state) {
    const Db &db = home().db();
    const Condition sql = queryFor(int(state.range(0)));
    int rows = 0;
    for (auto _ : state) {
        // The same statement with every column, read to the end as a plain client would.
        Query q(db, QStringLiteral("select * from xjx_xyb where %1 order by %2")
                        .arg(sql.where, sql.orderBy));
        bindAll(q, sql.binds);
        q.exec();
        rows = 0;
        while (q.next()) ++rows;
    }
    state.SetLabel(QStringLiteral("%1, %2 rows")
                       .arg(QString::fromUtf8(kNames[state.range(0)]))
                       .arg(rows)
                       .toStdString());
}

// The whole school by name, first screen: /0 in code-point order (the plain index on
// the name), /1 in pinyin order (the index with the pinyin collation).
void BM_StudentListByName(benchmark::State &state) {
    const Db &db = home().db();
    Condition sql = *conditionQuery({-1, {}, {}, QStringLiteral("所有分校"), SortOrder::ByName});
    if (state.range(0) == 0) sql.orderBy = QStringLiteral("xyxm,bmrq,iid");
    PagedTableModel model(db, QStringLiteral("xjx_xyb"), gridColumns());
    int rows = 0;
    for (auto _ : state) {
        model.setQuery(sql);
        rows = model.rowCount();
        for (int r = 0; r < std::min(rows, 40); ++r)
            benchmark::DoNotOptimize(model.data(model.index(r, 0)));
    }
    state.SetLabel(
        QStringLiteral("%1, %2 rows")
            .arg(state.range(0) ? QStringLiteral("pinyin") : QStringLiteral("code point"))
            .arg(rows)
            .toStdString());
}

BENCHMARK(BM_StudentList)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudentListByName)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudentListDirectSql)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// Printing the start list: every listed student copied into the sign-up sheet's work table
// (what happens before the sheet is prepared).
void BM_FillSignUpSheet(benchmark::State &state) {
    const Db &db = home().db();
    PagedTableModel model(db, QStringLiteral("xjx_xyb"), gridColumns());
    model.setQuery(startList());
    for (auto _ : state) {
        const Status s = fillSignUpSheet(db, model, -1, {}, workstationId());
        if (!s) state.SkipWithError(s.message.toUtf8().constData());
    }
    state.SetLabel(QStringLiteral("%1 rows").arg(model.rowCount()).toStdString());
}
BENCHMARK(BM_FillSignUpSheet)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
