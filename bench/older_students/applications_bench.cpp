// The exam-application list over 100,000 rows of the older student table
// (QUORVEL_BENCH_OLDER_STUDENTS to change), with "所有数据" and nothing typed: every
// student in training, the heaviest list of these windows. The list runs as the window
// runs it (the paged model: row identities, then the first screen of rows); beside it
// the same statement read to the end as a plain client would. The make-up list (any
// failed result) the same way.
//
//   build/bench/applications/applications_bench

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>
#include <random>

#include "admin/bulk_insert.h"
#include "admin/demo_applications.h"
#include "app/paged_model.h"
#include "bench_home.h"
#include "older_students/exam_applications.h"
#include "older_students/older_results.h"

using namespace qv;
using namespace qv::applications;

namespace {

// Shared state for every benchmark in the file: the database home, the number of students written,
// and an error text that, when not empty, makes each benchmark skip instead of timing.
struct School {
    std::unique_ptr<bench::BenchHome> home;
    int students = 0;
    QString error;
};

// Writes n student rows into jx_xyb and then the demo applications, all inside one transaction;
// the first failing add, finish or demo write is returned at once.
Status fillOlderTable(const Db &db, int n) {
    return inTransaction(db, [&](Transaction &) -> Status {
        admin::BulkInsert rows(db, QStringLiteral("jx_xyb"),
                               {"xybh", "xyxm", "pyzjh", "xb", "sfzh", "dah", "xxcx", "fwlb",
                                "zsly", "jbr", "jsr", "bmrq", "jlxm", "sfby", "sftf"});
        // A fixed seed, so each run builds the same table.
        std::mt19937 rng(14);
        // "在训" is listed twice, so rng() % 4 picks it for about half of the rows and each other
        // state for about a quarter.
        const QString states[] = {QStringLiteral("否"), QStringLiteral("在训"),
                                  QStringLiteral("在训"), QStringLiteral("是")};
        // Sign-up dates fall between ten years ago and today: first plus rng() % 3650 days.
        const QDate first = QDate::currentDate().addYears(-10);
        for (int i = 0; i < n; ++i) {
            // Student number: "L" and i + 1 padded to seven digits, so i = 0 gives L0000001.
            const QString no = QStringLiteral("L%1").arg(i + 1, 7, 10, QLatin1Char('0'));
            // Values follow the column list above. Rows with i % 3 == 0 get "女". The ID number
            // pads i to eight digits. sftf is "是" only when rng() % 50 is zero, about one row in
            // fifty.
            std::vector<QVariant> row = {
                no,
                QStringLiteral("学员%1").arg(i),
                QStringLiteral("xy%1").arg(i % 100),
                i % 3 ? QStringLiteral("男") : QStringLiteral("女"),
                QStringLiteral("3201021990%1").arg(i, 8, 10, QLatin1Char('0')),
                QStringLiteral("DA") + no,
                QStringLiteral("C1"),
                QStringLiteral("普通班"),
                QStringLiteral("门店"),
                QStringLiteral("王丽"),
                QString(),
                db.dialect().date(first.addDays(int(rng() % 3650))),
                QStringLiteral("教练%1").arg(i % 200),
                states[rng() % 4],
                rng() % 50 ? QStringLiteral("否") : QStringLiteral("是")};
            if (Status s = rows.add(std::move(row)); !s) return s;
        }
        if (Status s = rows.finish(); !s) return s;
        // Seed 14 again, so the demo applications also repeat from run to run.
        return admin::demo::writeApplicationsDemo(db, 14, QDate::currentDate(), {}, nullptr);
    });
}

// Built once on the first call, so the table is filled before the first timing loop starts and is
// shared by all four benchmarks.
School &school() {
    static School s = [] {
        School made;
        made.home = std::make_unique<bench::BenchHome>(Backend::Sqlite);
        // Returns 0 when the variable is unset or not a number, and the next line turns that, or
        // any negative value, into 100,000.
        made.students = qEnvironmentVariableIntValue("QUORVEL_BENCH_OLDER_STUDENTS");
        if (made.students <= 0) made.students = 100000;
        if (!made.home->ok())
            made.error = made.home->error();
        else if (Status st = fillOlderTable(made.home->db(), made.students); !st)
            made.error = st.message;
        return made;
    }();
    return s;
}

// The model is made once, outside the loop. Each iteration sets the query again and reads every
// column of at most 40 rows, the first screen, so both the identity pass and the first page are
// timed.
void listPaged(benchmark::State &state, const Result<Condition> &query,
               const QList<GridColumn> &columns) {
    School &s = school();
    if (!s.error.isEmpty()) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    PagedTableModel model(s.home->db(), QStringLiteral("jx_xyb"), columns);
    int rows = 0;
    for (auto _ : state) {
        if (Status st = model.setQuery(*query); !st) {
            state.SkipWithError(st.message.toStdString().c_str());
            return;
        }
        rows = model.rowCount();
        // With no rows listed, nothing is read.
        for (int i = 0; i < std::min(rows, 40); ++i)
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.data(model.index(i, c)));
    }
    // Uses the count from the last iteration, for example "50000 of 100000 listed".
    state.SetLabel(QStringLiteral("%1 of %2 listed").arg(rows).arg(s.students).toStdString());
}

// Builds the same statement over the given columns and reads it to the end. Only column 0 is
// touched per row, so the cost is the fetch and not the conversion.
void listRaw(benchmark::State &state, const Result<Condition> &query, const QString &what) {
    School &s = school();
    if (!s.error.isEmpty()) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        Query q(s.home->db(), query->select(what, QStringLiteral("jx_xyb")));
        if (!q.exec()) {
            state.SkipWithError(q.error().toStdString().c_str());
            return;
        }
        // Reset on each pass, so the label shows the rows of one read.
        rows = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(0));
            ++rows;
        }
    }
    state.SetLabel(QStringLiteral("%1 rows").arg(rows).toStdString());
}

// The columns the raw read selects for the application list.
const QString kListColumns =
    QStringLiteral("iid,xybh,xyxm,sfzh,xxcx,fwlb,zsly,sfbz,jbr,jsr,bmrq,dah,xczt,sfkssq");

void BM_ApplicationListAllData(benchmark::State &state) {
    // An empty filter is "所有数据" with nothing typed.
    listPaged(state, applicationQuery({}), applicationColumns());
}
void BM_ApplicationListAllDataRaw(benchmark::State &state) {
    listRaw(state, applicationQuery({}), kListColumns);
}
void BM_MakeUpList(benchmark::State &state) {
    listPaged(state, makeUpQuery({}), makeUpColumns());
}
void BM_MakeUpListRaw(benchmark::State &state) {
    // The make-up list is read with every column.
    listRaw(state, makeUpQuery({}), QStringLiteral("*"));
}

}  // namespace

BENCHMARK(BM_ApplicationListAllData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplicationListAllDataRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeUpList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeUpListRaw)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // The Qt application lives for the whole run, around every benchmark.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
