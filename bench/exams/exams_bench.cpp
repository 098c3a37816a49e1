// The first-booking list of subject 2 over 200,000 demo students
// (QUORVEL_BENCH_DEMO_STUDENTS to change), as the window runs it: the candidates read,
// the rows worked out and written into this workstation's rows of jx_yyksb, and the
// list opened on them with its first screen of rows. Beside it the raw candidate query
// ("select * ... order by bmrq") read to the end as a plain client would.
//
// The pass rates worked out from the students' examination progress, by subject, coach
// and month, as the pass-rate view asks for them (at once, and in parts as the window
// reads them with its progress); beside them the bare grouping statement read to the end.
//
//   build/bench/exams/exams_bench
//   QUORVEL_BENCH_BACKEND=postgres QUORVEL_BENCH_PG_PORT=... build/bench/exams/exams_bench

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <memory>

#include "admin/admin_ops.h"
#include "app/paged_model.h"
#include "bench_home.h"
#include "exams/eligibility.h"
#include "exams/pass_stats.h"
#include "schema/ddl.h"

using namespace qv;
using namespace qv::exams;

namespace {

struct School {
    std::unique_ptr<bench::BenchHome> home;
    Db local;
};

School &school() {
    static School s = [] {
        School made;
        const bool postgres =
            qEnvironmentVariable("QUORVEL_BENCH_BACKEND") == QLatin1String("postgres");
        made.home = std::make_unique<bench::BenchHome>(
            postgres && bench::postgresConfigured() ? Backend::Postgres : Backend::Sqlite);
        admin::DemoOptions demo;
        demo.students = qEnvironmentVariableIntValue("QUORVEL_BENCH_DEMO_STUDENTS");
        if (demo.students <= 0) demo.students = 200000;
        if (made.home->ok()) admin::fillDemo(made.home->db(), demo);
        const QString path = QDir(made.home->home()).filePath(QStringLiteral("bench_local.db"));
        if (auto l = Db::open(DbConfig::embeddedFile(path), QStringLiteral("exams_bench_local"),
                              false)) {
            made.local = *l;
            schema::createLocalSchema(made.local);
        }
        return made;
    }();
    return s;
}

void BM_FirstBookingList(benchmark::State &state) {
    School &s = school();
    BookingRequest r;
    r.list = BookingList::FirstBooking;
    r.subject = QStringLiteral("科目2");
    r.branch = QStringLiteral("所有分校");
    PagedTableModel model(s.local, QStringLiteral("jx_yyksb"),
                          bookingColumns(BookingList::FirstBooking));
    int candidates = 0, rows = 0;
    for (auto _ : state) {
        auto run = runBookingList(s.home->db(), s.local, r);
        if (!run) {
            state.SkipWithError(run.message().toStdString().c_str());
            return;
        }
        candidates = run->candidates;
        model.setQuery(bookingRows());
        rows = model.rowCount();
        for (int i = 0; i < std::min(rows, 40); ++i)
            benchmark::DoNotOptimize(model.data(model.index(i, 0)));
    }
    state.SetLabel(
        QStringLiteral("%1 candidates, %2 listed").arg(candidates).arg(rows).toStdString());
}

void BM_CandidateQueryRaw(benchmark::State &state) {
    School &s = school();
    int rows = 0;
    for (auto _ : state) {
        Query q(s.home->db(),
                QStringLiteral("select * from xjx_xyb where (km1yyksjgf= :a or km1bkksjgf1= :b or "
                               "km1bkksjgf2= :c) and sflq= :sflq   order by bmrq "));
        q.bind(QStringLiteral(":a"), QStringLiteral("是"));
        q.bind(QStringLiteral(":b"), QStringLiteral("是"));
        q.bind(QStringLiteral(":c"), QStringLiteral("是"));
        q.bind(QStringLiteral(":sflq"), QStringLiteral("否"));
        q.exec();
        rows = 0;
        const int columns = q.record().count();
        while (q.next()) {
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
    }
    state.SetLabel(QStringLiteral("%1 rows").arg(rows).toStdString());
}

void BM_PassStats(benchmark::State &state) {
    School &s = school();
    PassStatsFilter f;
    f.by = PassGrouping(state.range(0));
    qint64 sittings = 0, keys = 0;
    for (auto _ : state) {
        auto stats = passStats(s.home->db(), f);
        if (!stats) {
            state.SkipWithError(stats.message().toStdString().c_str());
            return;
        }
        sittings = stats->total.sittings;
        keys = stats->rows.size();
    }
    state.SetLabel(QStringLiteral("%1: %2 keys, %3 sittings")
                       .arg(groupingCaption(f.by))
                       .arg(keys)
                       .arg(sittings)
                       .toStdString());
}

// As the window counts: the students read in parts, with progress after each.
void BM_PassStatsInParts(benchmark::State &state) {
    School &s = school();
    PassStatsFilter f;
    f.by = PassGrouping(state.range(0));
    qint64 sittings = 0;
    int parts = 0;
    for (auto _ : state) {
        auto stats = passStats(s.home->db(), f, [&parts](int done, int) {
            parts = done;
            return true;
        });
        if (!stats) {
            state.SkipWithError(stats.message().toStdString().c_str());
            return;
        }
        sittings = stats->total.sittings;
    }
    state.SetLabel(QStringLiteral("%1: %2 parts, %3 sittings")
                       .arg(groupingCaption(f.by))
                       .arg(parts)
                       .arg(sittings)
                       .toStdString());
}

void BM_PassStatsRaw(benchmark::State &state) {
    School &s = school();
    PassStatsFilter f;
    f.by = PassGrouping(state.range(0));
    const Statement st = *passStatsStatement(s.home->db().dialect(), f);
    int rows = 0;
    for (auto _ : state) {
        Query q(s.home->db(), st);
        q.exec();
        rows = 0;
        const int columns = q.record().count();
        while (q.next()) {
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
    }
    state.SetLabel(
        QStringLiteral("%1: %2 rows").arg(groupingCaption(f.by)).arg(rows).toStdString());
}

BENCHMARK(BM_CandidateQueryRaw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstBookingList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PassStatsRaw)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Arg(int(PassGrouping::Subject))
    ->Arg(int(PassGrouping::Coach))
    ->Arg(int(PassGrouping::Month));
BENCHMARK(BM_PassStats)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Arg(int(PassGrouping::Subject))
    ->Arg(int(PassGrouping::Coach))
    ->Arg(int(PassGrouping::Month));
BENCHMARK(BM_PassStatsInParts)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Arg(int(PassGrouping::Subject))
    ->Arg(int(PassGrouping::Month));

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    school();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
