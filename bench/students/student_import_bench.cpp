// The student import at the size of a full .xls sheet: 65,535 students under the
// captions, into a school that already has 20,000. Checking alone (what "check only"
// does) and the whole import, each on a fresh copy of the school: the imported rows are
// deleted again between runs, outside the timing.
//
//   build/bench/students/student_import_bench
//   QUORVEL_BENCH_BACKEND=postgres QUORVEL_BENCH_PG_PORT=... the same on PostgreSQL
//   QUORVEL_BENCH_IMPORT_ROWS=n   another number of rows

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>

#include "app/db.h"
#include "bench_home.h"
#include "imports/import_kinds.h"
#include "printing/export/sheet.h"

using namespace qv;
using namespace qv::sheets;
using namespace qv::imports;

namespace {

// Registered once in home() with operator code "old" and ID block 900. The timed imports therefore
// meet a school that already holds this many students, and home() stops the process unless exactly
// this many are imported.
constexpr int kRegistered = 20000;

// Row i takes surname i % 11 and name (i / 11) % 11, so the full names repeat every 121 rows. For
// example, row 12 is kSurnames[1] followed by kNames[1].
const char *kSurnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴", "欧阳"};
const char *kNames[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "明轩", "子涵"};
// Column 5 cycles through these six entries by i % 6.
const char *kLicences[] = {"C1", "C2", "C1", "B2", "C1", "A2"};

// qEnvironmentVariableIntValue returns 0 for an unset or unparsable value. An unset, zero,
// negative or non-numeric setting therefore falls back to 65535.
int importRows() {
    const int n = qEnvironmentVariableIntValue("QUORVEL_BENCH_IMPORT_ROWS");
    return n > 0 ? n : 65535;
}

// A distinct valid 18-character ID number for each i; `first` keeps the imported numbers
// apart from the registered ones.
QString idNumber(int i, int first) {
    // The birth date cycles over 15,000 days from 1960-01-01, and the three-digit block is first +
    // i / 15000, so each i gives its own date and block pair. For example, i = 15001 with first 0
    // gives 19600102, block 001 and last digit 1. The 65,535 imported rows (first 0) use blocks
    // 000 to 004, and the 20,000 registered ones (first 900) use 900 and 901.
    const QDate birth = QDate(1960, 1, 1).addDays(i % 15000);
    return QStringLiteral("440106") + birth.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral("%1").arg(first + i / 15000, 3, 10, QLatin1Char('0')) +
           QString::number(i % 10);
}

// Row 0 holds the captions of the student import layout, and student i goes in row i + 1. Only
// columns 0, 1, 4, 5, 7, 8 and 9 are set on every row; the other columns stay unset.
Sheet studentSheet(int rows, int first) {
    Sheet s;
    const QStringList captions = importLayout(ImportKind::Students).captions;
    for (int c = 0; c < captions.size(); ++c) s.set(0, c, SheetCell::makeText(captions[c]));
    for (int i = 0; i < rows; ++i) {
        const int r = i + 1;
        s.set(r, 0,
              SheetCell::makeText(QString::fromUtf8(kSurnames[i % 11]) +
                                  QString::fromUtf8(kNames[(i / 11) % 11])));
        s.set(r, 1, SheetCell::makeText(idNumber(i, first)));
        // i is padded to eight digits, so i = 42 gives 13800000042, and each row below 10^8 gets
        // its own number.
        s.set(r, 4, SheetCell::makeText(QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'))));
        s.set(r, 5, SheetCell::makeText(QString::fromLatin1(kLicences[i % 6])));
        // Cycles 3800, 3900, 4000, 4100, 4200 by i % 5.
        s.set(r, 7, SheetCell::makeNumber(3800 + (i % 5) * 100));
        // Dates cycle over 300 days from 2024-01-02 and are written as yyyy-MM-dd.
        s.set(r, 8, SheetCell::makeText(QDate(2024, 1, 2).addDays(i % 300).toString(Qt::ISODate)));
        s.set(r, 9, SheetCell::makeText(QStringLiteral("总校区")));
        // Only every fourth row, where i % 4 == 0, gets column 10.
        if (i % 4 == 0)
            s.set(r, 10, SheetCell::makeText(QStringLiteral("广州市天河区体育西路1号")));
    }
    return s;
}

ImportScope scopeOf(bool checkOnly) {
    // BM_StudentImport deletes its rows by the text "bench" in czy. home() replaces operatorCode
    // with "old" for the registered rows so that this delete leaves them alone.
    ImportScope scope{QStringLiteral("所有分校"), QDate(2024, 12, 1), QStringLiteral("bench")};
    scope.checkOnly = checkOnly;
    // The callback accepts every step and does no work, so progress reporting adds only the calls
    // themselves.
    scope.progress = [](ImportStep, int, int) { return true; };  // as the window asks
    return scope;
}

bench::BenchHome &home() {
    // The lambda runs once, on the first call. PostgreSQL is used only when QUORVEL_BENCH_BACKEND
    // is exactly "postgres". A home that is not ok is returned without registering any students.
    static std::unique_ptr<bench::BenchHome> h = [] {
        const Backend backend = qEnvironmentVariable("QUORVEL_BENCH_BACKEND") == "postgres"
                                    ? Backend::Postgres
                                    : Backend::Sqlite;
        auto made = std::make_unique<bench::BenchHome>(backend);
        if (made->ok()) {
            ImportScope scope = scopeOf(false);
            scope.operatorCode = QStringLiteral("old");
            const ImportReport r = importSheet(ImportKind::Students, made->db(),
                                               studentSheet(kRegistered, 900), scope);
            // qFatal ends the process rather than timing imports against a school of the wrong
            // size.
            if (!r.ok() || r.imported != kRegistered) qFatal("registering the school failed");
        }
        return made;
    }();
    return *h;
}

const Sheet &sheet() {
    // Built once with ID block 0 and shared by both benchmarks, so they read the same rows.
    static const Sheet s = studentSheet(importRows(), 0);
    return s;
}

void BM_StudentImportCheckOnly(benchmark::State &state) {
    // Calling home() before the loop keeps the one-time registration of the 20,000 students out of
    // the timed iteration.
    const Db &db = home().db();
    int valid = 0;
    for (auto _ : state) {
        const ImportReport r = importSheet(ImportKind::Students, db, sheet(), scopeOf(true));
        valid = r.valid;
    }
    // Every generated row is expected to pass the checks, so any shortfall marks the run as an
    // error.
    if (valid != importRows()) state.SkipWithError("rows were refused");
    state.counters["rows"] = valid;
}
BENCHMARK(BM_StudentImportCheckOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StudentImport(benchmark::State &state) {
    const Db &db = home().db();
    int imported = 0;
    for (auto _ : state) {
        const ImportReport r = importSheet(ImportKind::Students, db, sheet(), scopeOf(false));
        imported = r.imported;
        // Timing pauses for the delete of every czy = "bench" row, which takes the school back to
        // its registered students before any further run.
        state.PauseTiming();
        Query remove(db, QStringLiteral("delete from xjx_xyb where czy= :c"));
        remove.bind(QStringLiteral(":c"), QStringLiteral("bench"));
        remove.exec();
        state.ResumeTiming();
    }
    if (imported != importRows()) state.SkipWithError("rows were not imported");
    state.counters["rows"] = imported;
    // kIsRate divides the value by the measured seconds. For example, 65,535 rows in one iteration
    // of 2 s reports 32,767.5 rows/s.
    state.counters["rows/s"] =
        benchmark::Counter(double(imported) * state.iterations(), benchmark::Counter::kIsRate);
}
// Exactly one timed run, each time on a school without the previous import.
BENCHMARK(BM_StudentImport)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char **argv) {
    // The QCoreApplication lives for the whole benchmark run, before any Qt database work starts.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
