// The report engine on a long list: 500 pages of the sign-up sheet (11,500 students)
// prepared from memory, read from the work table of an SQLite database and prepared,
// written to PDF, and one page painted for the preview. Beside them the plain read
// of the same rows, so the engine's share of the print is visible.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "app/db.h"
#include "app/workstation.h"
#include "printing/report/builtin_reports.h"
#include "printing/report/layout.h"
#include "printing/report/render.h"
#include "schema/ddl.h"

using namespace qv;
using namespace qv::report;

namespace {

// kRows comes to 23 × 500 − 2 = 11,498 rows.
constexpr int kRowsPerPage = 23;  // A4 landscape: 161 mm under the heading, 7 mm a row
constexpr int kPages = 500;
// Two rows short of full pages, so the closing page number still fits on page 500.
constexpr int kRows = kRowsPerPage * kPages - 2;

// With 11 surnames and 11 given names, picked by i % 11 and (i / 11) % 11, names repeat every 121
// rows.
const char *kSurnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴", "欧阳"};
const char *kNames[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "明轩", "子涵"};

// One student row in the order of kColumns. iid and xh are both i + 1. Plate digits are i % 9000 +
// 1000, which stays in 1000–9999. Every seventh row has the "夜班" remark and the rest have an empty
// one.
std::vector<QVariant> studentRow(int i) {
    const QString id = QStringLiteral("1101051990%1").arg(i, 8, 10, QLatin1Char('0'));
    return {QVariant(i + 1),
            QVariant(i + 1),
            QString::fromUtf8(kSurnames[i % 11]) + QString::fromUtf8(kNames[(i / 11) % 11]),
            QString::fromUtf8(i % 3 ? "男" : "女"),
            id,
            QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
            QStringLiteral("C1"),
            QStringLiteral("京A%1学").arg(i % 9000 + 1000),
            QString::fromUtf8(kSurnames[(i + 3) % 11]) + QString::fromUtf8("教练"),
            QString::fromUtf8("否"),
            QStringLiteral("2024-01-05"),
            QStringLiteral("2024-01-20"),
            QStringLiteral("2024-02-01"),
            QStringLiteral("2024-03-10"),
            QStringLiteral("2024-02-20"),
            i % 7 == 0 ? QString::fromUtf8("夜班") : QString()};
}

// The order must match studentRow. Column 0, iid, is left out of the insert below, which binds
// from column 1.
const QStringList kColumns{"iid",     "xh",        "xyxm",    "xb",   "sfzh",    "lxdh",
                           "bkcx",    "jlcph",     "jlxm",    "sfwd", "km1slrq", "km1jnzrq",
                           "km1pbrq", "km3yyksrq", "km3pxrq", "bzsm"};

// Built once, then reused by every benchmark that prepares from memory. The table is stored under
// xjx_dyb.
const ReportData &memoryData() {
    static const ReportData data = [] {
        DataTable t(kColumns);
        for (int i = 0; i < kRows; ++i) t.addRow(studentRow(i));
        ReportData d;
        d.set("xjx_dyb", t);
        return d;
    }();
    return data;
}

// A central database file with the schema and the filled sign-up work table.
struct CentralFile {
    // The directory holds the database file and lasts as long as the static CentralFile.
    QTemporaryDir dir;
    Db db;
    CentralFile() {
        DbConfig c;
        c.file = QDir(dir.path()).filePath("central.db");
        db = *Db::open(c, "bench", false);
        schema::createCentralSchema(db);
        // One transaction around all 11,498 inserts.
        auto tx = Transaction::begin(db);
        for (int i = 0; i < kRows; ++i) {
            const auto row = studentRow(i);
            Query q(db,
                    "insert into xjx_dyb(gzz,xh,xyxm,xb,sfzh,lxdh,bkcx,jlcph,jlxm,sfwd,km1slrq,"
                    "km1jnzrq,km1pbrq,km3yyksrq,km3pxrq,bzsm) values(:gzz,:xh,:xyxm,:xb,:sfzh,"
                    ":lxdh,:bkcx,:jlcph,:jlxm,:sfwd,:km1slrq,:km1jnzrq,:km1pbrq,:km3yyksrq,"
                    ":km3pxrq,:bzsm)");
            // gzz is set to this workstation, so reads limited to this workstation find every row.
            q.bind(":gzz", workstationId());
            // Binds columns 1–15 by name, ":" plus the column name, from the row built for the
            // same index.
            for (int c = 1; c < kColumns.size(); ++c)
                q.bind(":" + kColumns[c], row[std::size_t(c)]);
            q.exec();
        }
        if (tx) (void)tx->commit();
    }
};

// Built on the first call, so the file is written once, before the first timing loop that uses it.
CentralFile &central() {
    static CentralFile f;
    return f;
}

void BM_Prepare500Pages(benchmark::State &state) {
    const ReportTemplate layout = builtin::TFormxxybb(QStringLiteral("阳光驾校"));
    int pages = 0;
    for (auto _ : state) {
        const PreparedReport r = prepare(layout, memoryData());
        pages = r.pageCount();
        // Only the last iteration's page count is kept. pages/s multiplies it by the iterations
        // and divides by the total time.
        benchmark::DoNotOptimize(r.pages.data());
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] =
        benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Prepare500Pages)->Unit(benchmark::kMillisecond);

// Longer lists: state.range(0) pages, laid out without and with the progress the
// preview gives a long report (every call let through).
ReportData longData(int pages) {
    DataTable t(kColumns);
    for (int i = 0; i < kRowsPerPage * pages - 2; ++i) t.addRow(studentRow(i));
    ReportData d;
    d.set("xjx_dyb", t);
    return d;
}

void BM_PrepareLongReport(benchmark::State &state) {
    const ReportTemplate layout = builtin::TFormxxybb(QStringLiteral("阳光驾校"));
    const ReportData data = longData(int(state.range(0)));
    const bool withProgress = state.range(1) != 0;
    int pages = 0, calls = 0;
    for (auto _ : state) {
        if (withProgress) {
            // The callback counts each call and lets it through, so the counter shows how often
            // prepare reports progress.
            const auto r = prepare(layout, data, [&calls](int) { return ++calls > 0; });
            pages = r->pageCount();
        } else {
            pages = prepare(layout, data).pageCount();
        }
    }
    state.counters["pages"] = pages;
    // Calls per iteration, averaged over the run.
    state.counters["progressCalls"] = double(calls) / double(state.iterations());
}
// Four runs, 2,000 and 5,000 pages, each with and without progress, at two iterations each because
// a run is long.
BENCHMARK(BM_PrepareLongReport)
    ->ArgsProduct({{2000, 5000}, {0, 1}})
    ->ArgNames({"pages", "progress"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_ReadWorkTable(benchmark::State &state) {
    Db db = central().db;
    for (auto _ : state) {
        auto t = readWorkTable(db, "xjx_dyb", "xh", Rows::ThisWorkstation);
        benchmark::DoNotOptimize(t.ok());
    }
}
BENCHMARK(BM_ReadWorkTable)->Unit(benchmark::kMillisecond);

// The same rows through a plain query, without the engine.
void BM_PlainSelect(benchmark::State &state) {
    Db db = central().db;
    for (auto _ : state) {
        // The same filter and order as the work-table read, so the two benchmarks differ only by
        // the engine.
        Query q(db, "select * from xjx_dyb where gzz= :gzz order by xh");
        q.bind(":gzz", workstationId());
        q.exec();
        int n = 0;
        while (q.next()) n += q.value(2).toString().size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PlainSelect)->Unit(benchmark::kMillisecond);

void BM_ReadAndPrepare500Pages(benchmark::State &state) {
    Db db = central().db;
    for (auto _ : state) {
        // Each iteration reads the layout and the rows from the database and then prepares them,
        // so the time covers the whole print path short of the PDF.
        auto r = builtin::signUpSheet(db, QStringLiteral("阳光驾校"));
        const PreparedReport p = prepare(r->layout, r->data);
        benchmark::DoNotOptimize(p.pages.data());
    }
}
BENCHMARK(BM_ReadAndPrepare500Pages)->Unit(benchmark::kMillisecond);

void BM_WritePdf500Pages(benchmark::State &state) {
    // Prepared once, outside the loop, so only the PDF write is timed. MB is in decimal megabytes.
    const PreparedReport r = prepare(builtin::TFormxxybb(QStringLiteral("阳光驾校")), memoryData());
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("sheet.pdf");
    qint64 bytes = 0;
    for (auto _ : state) {
        writePdf(r, path);
        bytes = QFileInfo(path).size();
    }
    state.counters["pages"] = r.pageCount();
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_WritePdf500Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreparedAndPdf500Pages(benchmark::State &state) {
    const ReportTemplate layout = builtin::TFormxxybb(QStringLiteral("阳光驾校"));
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("sheet.pdf");
    // Prepare and write together, for comparison with the two parts measured alone.
    for (auto _ : state) writePdf(prepare(layout, memoryData()), path);
}
BENCHMARK(BM_PreparedAndPdf500Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

// One page for the preview at screen resolution (what turning a page costs).
void BM_PaintOnePage96Dpi(benchmark::State &state) {
    const PreparedReport r = prepare(builtin::TFormxxybb(QStringLiteral("阳光驾校")), memoryData());
    int page = 0;
    for (auto _ : state) {
        // The page index wraps with % pageCount, so each iteration paints the next page and starts
        // again after page 500.
        const QImage img = renderPage(r.pages[std::size_t(page++ % r.pageCount())], 96);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_PaintOnePage96Dpi)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // Set before the application is built, so the benchmarks run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
