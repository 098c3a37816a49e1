// A long import shows how far it is while it reads, checks and writes, and the operator
// may stop it at any step: then the tables are as they were.

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>

#include "grid_models.h"
#include "imports/import_kinds.h"
#include "imports/tformdyzl.h"
#include "printing/export/biff2_writer.h"
#include "printing/export/sheet.h"
#include "printing/export/xlsx_writer.h"
#include "sheet_rows.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::sheets;
using namespace qv::imports;
using qv::test::BackendTest;
using qv::test::sheetOf;

namespace {

// With 600 rows the expected progress for checking and for writing is 0, 256, 512 and 600, so two
// reports fall inside the run and the last one comes at the end.
constexpr int kRows = 600;
// importMessage must return exactly this text for a cancelled report, both when called directly
// and when the import window shows it.
const QString kCancelled = QStringLiteral("导入已取消，没有导入任何数据。");

// Every row of a table, each as its values joined, in a fixed order.
QStringList snapshot(const Db &db, const QString &table) {
    // Selecting every column means a change to any field of any row shows up in the comparison.
    Query q(db, QStringLiteral("select * from ") + table);
    EXPECT_TRUE(q.exec()) << q.error().toStdString();
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    // Sorting makes the result independent of the order in which the backend returns rows, so two
    // snapshots compare equal whenever they hold the same rows.
    rows.sort();
    return rows;
}

// Plates are padded to four digits, for example i = 7 gives "粤A0007学", so all 600 differ from each
// other and from the "粤B0000学" row the vehicles kind seeds.
std::vector<QStringList> vehicleRows() {
    std::vector<QStringList> rows;
    for (int i = 0; i < kRows; ++i)
        rows.push_back({QStringLiteral("粤A%1学").arg(i, 4, 10, QLatin1Char('0')), "小型汽车",
                        "捷达", "2023-03-15", "", "", "李明", "1.6L", "白色", "", "总校区"});
    return rows;
}

// One kind of import: the table it writes, what is there before, and a good file.
struct Kind {
    // Appears in failure output only.
    const char *name;
    ImportKind kind;
    const char *table;
    std::function<void(const Db &)> before;
    // Builds a new sheet on each call.
    std::function<Sheet()> file;
};

// Binds the values by position as :v0, :v1 and so on. A failed ASSERT here returns only from this
// helper; the test that called it carries on.
void exec(const Db &db, const QString &sql, const QVariantList &values) {
    Query q(db, sql);
    for (int i = 0; i < values.size(); ++i) q.bind(QStringLiteral(":v%1").arg(i), values[i]);
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}

// 40 students; each has 16 attempts (subject 1 and 4: first and two make-ups; subject 2
// and 3: first and four make-ups).
QString examStudentId(int i) {
    // A 13-character prefix plus five digits gives an 18-character ID; for example i = 3 gives
    // "440106199001000003".
    return QStringLiteral("4401061990010%1").arg(i, 5, 10, QLatin1Char('0'));
}

// The vector is built once, on the first call, and shared by every test in this file.
const std::vector<Kind> &kinds() {
    static const std::vector<Kind> all = {
        {"vehicles", ImportKind::Vehicles, "jx_clb",
         [](const Db &db) {
             exec(db, "insert into jx_clb(cphm,fxmc) values(:v0,:v1)", {"粤B0000学", "总校区"});
         },
         [] { return sheetOf(importLayout(ImportKind::Vehicles).captions, vehicleRows()); }},
        {"exam results", ImportKind::ExamResults, "xjx_xyb",
         [](const Db &db) {
             // Seeds 40 students, more than the file needs: 600 rows at 16 per student use
             // students 0 to 37.
             for (int i = 0; i < 40; ++i)
                 exec(db, "insert into xjx_xyb(xyxm,sfzh,fxmc,km1yyksjgf) values(:v0,:v1,:v2,:v3)",
                      {QStringLiteral("学员%1").arg(i), examStudentId(i), "总校区", "否"});
         },
         [] {
             std::vector<QStringList> rows;
             // The loop adds one student's 16 rows at a time, so it stops at 608 rows (38
             // students); the resize then trims student 37's last eight attempts.
             for (int i = 0; int(rows.size()) < kRows; ++i)
                 for (int subject = 1; subject <= 4; ++subject)
                     for (int attempt = 0; attempt <= (subject == 1 || subject == 4 ? 2 : 4);
                          ++attempt)
                         rows.push_back({examStudentId(i), "", QString::number(subject),
                                         attempt == 0 ? QStringLiteral("预约考试")
                                                      : QStringLiteral("补考%1").arg(attempt),
                                         "2024-05-10", "是"});
             // Cuts the list to exactly kRows, so every kind's file has the same row count.
             rows.resize(kRows);
             return sheetOf(importLayout(ImportKind::ExamResults).captions, rows);
         }},
        {"licence classes", ImportKind::LicenceClasses, "jx_xxcxb",
         [](const Db &db) {
             // Replaced by the import's row of the same name.
             exec(db, "insert into jx_xxcxb(xxcx,sfbz,bz) values(:v0,:v1,:v2)",
                  {"L0005", 100, "旧收费"});
         },
         [] {
             // Codes run from "L0000" to "L0599", so "L0005" collides with the seeded class and
             // must replace it rather than fail.
             std::vector<QStringList> rows;
             for (int i = 0; i < kRows; ++i)
                 rows.push_back(
                     {QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0')), "3800", "新"});
             return sheetOf(importLayout(ImportKind::LicenceClasses).captions, rows);
         }},
        {"students", ImportKind::Students, "xjx_xyb",
         [](const Db &db) {
             exec(db, "insert into xjx_xyb(xyxm,sfzh,fxmc) values(:v0,:v1,:v2)",
                  {"张三", "11010119900307123X", "总校区"});
         },
         [] {
             std::vector<QStringList> rows;
             for (int i = 0; i < kRows; ++i) {
                 // Each row gets its own birth date, for example i = 0 gives "19900101" and the ID
                 // "440106199001011234", so no two IDs in the file are the same.
                 const QString born = QDate(1990, 1, 1).addDays(i).toString("yyyyMMdd");
                 rows.push_back({QStringLiteral("学员%1").arg(i), "440106" + born + "1234", "", "",
                                 "13800138000", "C1", "", "3800", "2024-06-01", "总校区", "", "",
                                 ""});
             }
             return sheetOf(importLayout(ImportKind::Students).captions, rows);
         }},
    };
    return all;
}

// One progress report as the callback received it.
struct Told {
    ImportStep step;
    int done, total;
};

}  // namespace

class ImportProgress : public BackendTest {};

TEST_P(ImportProgress, EachStepIsToldToItsEnd) {
    // All kinds run on the same database one after another, so rows from earlier kinds stay; the
    // exam and student kinds both write xjx_xyb.
    for (const Kind &k : kinds()) {
        k.before(env->db());
        std::vector<Told> told;
        ImportScope scope{QStringLiteral("所有分校"), QDate(2024, 6, 10)};
        // Returning true lets the import carry on after every report.
        scope.progress = [&](ImportStep step, int done, int total) {
            told.push_back({step, done, total});
            return true;
        };
        // The expected list holds only checking and writing steps, so importSheet must not report
        // a reading step itself.
        const ImportReport r = importSheet(k.kind, env->db(), k.file(), scope);
        ASSERT_TRUE(r.ok()) << k.name << ": " << r.failure.toStdString()
                            << (r.problems.empty() ? "" : r.problems[0].reason.toStdString());
        EXPECT_EQ(r.imported, kRows) << k.name;
        // Checking 0, 256, 512, 600; then writing the same.
        std::vector<std::tuple<ImportStep, int, int>> got, expected;
        // The reports are turned into tuples so EXPECT_EQ can compare the two vectors and print
        // them.
        for (const Told &t : told) got.emplace_back(t.step, t.done, t.total);
        for (ImportStep step : {ImportStep::Checking, ImportStep::Writing})
            for (int done : {0, 256, 512, kRows}) expected.emplace_back(step, done, kRows);
        EXPECT_EQ(got, expected) << k.name;
    }
}

// Stopped while checking, before the first row is written, part-way through the writing
// or after the last row: nothing is written, and the operator is told so.
TEST_P(ImportProgress, StoppingAtAnyStepLeavesTheTablesAsTheyWere) {
    struct Stop {
        ImportStep step;
        int at;
    };
    // The stops cover the first and a middle checking report, the start and middle of writing, and
    // the report after the last written row.
    const Stop stops[] = {{ImportStep::Checking, 0},
                          {ImportStep::Checking, 256},
                          {ImportStep::Writing, 0},
                          {ImportStep::Writing, 512},
                          {ImportStep::Writing, kRows}};
    for (const Kind &k : kinds()) {
        k.before(env->db());
        // Taken once per kind: every stop below must leave the table exactly like this.
        const QStringList before = snapshot(env->db(), k.table);
        // Built once and reused, so every attempt imports the same rows.
        const Sheet file = k.file();
        for (const Stop &stop : stops) {
            const std::string what =
                std::string(k.name) + " stopped at " +
                (stop.step == ImportStep::Checking ? "checking " : "writing ") +
                std::to_string(stop.at);
            int toldAfterStop = 0;
            bool stopped = false;
            ImportScope scope{QStringLiteral("所有分校"), QDate(2024, 6, 10)};
            // The flag latches. The call that first matches the stop returns false, and every
            // later call is counted as a breach.
            scope.progress = [&](ImportStep step, int done, int) {
                if (stopped) ++toldAfterStop;
                // For example, {Checking, 256} matches the second checking report, since reports
                // come at 0, 256, 512 and 600.
                stopped = stopped || (step == stop.step && done >= stop.at);
                return !stopped;
            };
            const ImportReport r = importSheet(k.kind, env->db(), file, scope);
            EXPECT_TRUE(stopped) << what;
            // After the callback returns false, the import must not call it again.
            EXPECT_EQ(toldAfterStop, 0) << what;
            EXPECT_TRUE(r.cancelled) << what;
            EXPECT_FALSE(r.ok()) << what;
            EXPECT_EQ(r.imported, 0) << what;
            // A stop counts as a cancellation, not a failure, so no database error text or row
            // problem may appear.
            EXPECT_TRUE(r.failure.isEmpty()) << what << r.failure.toStdString();
            EXPECT_TRUE(r.problems.empty()) << what;
            EXPECT_EQ(importMessage(k.kind, r), kCancelled) << what;
            EXPECT_EQ(snapshot(env->db(), k.table), before) << what;
        }
        // The same file afterwards goes in whole: nothing was left locked or half-done.
        const ImportReport r =
            importSheet(k.kind, env->db(), file, {"所有分校", QDate(2024, 6, 10)});
        EXPECT_TRUE(r.ok()) << k.name << r.failure.toStdString();
        EXPECT_EQ(r.imported, kRows) << k.name;
    }
}

// Runs each TEST_P above once for every database backend.
QV_BOTH_BACKENDS(ImportProgress);

// Each reader says how far it is, and stops when told to.
TEST(ReadProgress, EveryFileKindTellsThePercentAndCanBeStopped) {
    QTemporaryDir dir;
    const QStringList captions = importLayout(ImportKind::Vehicles).captions;
    std::vector<std::vector<QVariant>> rows;
    // Each QString becomes a QVariant, which is the row type gridModel takes.
    for (const QStringList &r : vehicleRows()) rows.emplace_back(r.begin(), r.end());
    std::unique_ptr<QStandardItemModel> grid(test::gridModel(captions, rows));
    const QString xlsx = dir.filePath("v.xlsx"), biff2 = dir.filePath("v.xls");
    // Both writers write the same 600 vehicles, so both files hold 601 rows with the captions.
    ASSERT_TRUE(writeXlsx(*grid, {}, xlsx).ok);
    ASSERT_TRUE(writeBiff2(*grid, {}, biff2).ok);
    const QString excel97 = QStringLiteral(QV_EXPORT_TEST_DATA "/vehicles_excel97.xls");
    struct File {
        QString path;
        int rows;     // rows of the first worksheet, captions included
        // A minimum number of reports; the stored fixture has only three rows, so it is expected
        // to give fewer.
        size_t told;  // at least
    };
    for (const File &f :
         {File{xlsx, kRows + 1, 50}, File{biff2, kRows + 1, 50}, File{excel97, 3, 2}}) {
        std::vector<int> told;
        auto sheet = readFirstWorksheet(f.path, [&](int percent) {
            told.push_back(percent);
            return true;
        });
        ASSERT_TRUE(sheet.ok()) << f.path.toStdString() << sheet.message().toStdString();
        EXPECT_EQ(sheet->rowCount(), f.rows) << f.path.toStdString();
        ASSERT_GE(told.size(), f.told) << f.path.toStdString();
        // Reported percentages may repeat but must never go down.
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end())) << f.path.toStdString();
        EXPECT_EQ(told.back(), 100) << f.path.toStdString();

        told.clear();
        auto stopped = readFirstWorksheet(f.path, [&](int percent) {
            told.push_back(percent);
            // Returns false at the first report of 30 or more, so that report must be the last one
            // and must come before the reader finishes.
            return percent < 30;
        });
        EXPECT_FALSE(stopped.ok()) << f.path.toStdString();
        EXPECT_EQ(stopped.message(), kReadCancelled) << f.path.toStdString();
        ASSERT_FALSE(told.empty());
        EXPECT_GE(told.back(), 30) << f.path.toStdString();
        // Below 100 proves the read stopped before the end instead of only ignoring the answer.
        EXPECT_LT(told.back(), 100) << f.path.toStdString();
    }
}

// The import window: the progress of each step is shown, and stopping any step imports
// nothing and says so.
class ImportWindowProgress : public BackendTest {};

TEST_P(ImportWindowProgress, ShowsEachStepAndCanBeStoppedInAny) {
    env->loginAs("admin");
    // Uses the vehicles kind, the first entry of kinds(), for its seeded row and its table.
    const Kind &vehicles = kinds().front();
    vehicles.before(env->db());
    const QStringList before = snapshot(env->db(), "jx_clb");
    std::vector<std::vector<QVariant>> rows;
    for (const QStringList &r : vehicleRows()) rows.emplace_back(r.begin(), r.end());
    std::unique_ptr<QStandardItemModel> grid(
        test::gridModel(importLayout(ImportKind::Vehicles).captions, rows));
    const QString file = QDir(env->home()).filePath("vehicles.xlsx");
    ASSERT_TRUE(writeXlsx(*grid, {}, file).ok);

    TFormdyzl window(env->ctx());
    auto &ui = env->ui();
    struct Stop {
        const char *in;
        int at;
        // Reading, checking and writing each add one label, so a stop in the third step means
        // three labels.
        int shown;  // progresses shown by then
    };
    for (const Stop &stop : {Stop{"正在读取文件", 50, 1}, Stop{"正在检查数据", 300, 2},
                             Stop{"正在写入数据", 300, 3}}) {
        ui.messages.clear();
        ui.progressLabels.clear();
        // The stop is matched by the prefix of the progress label, so the prefix must match the
        // label's start in each step.
        ui.cancelIn = QString::fromUtf8(stop.in);
        ui.cancelAt = stop.at;
        // One file path is queued before every click, once for each import.
        ui.files.push_back(file);
        window.findChild<QPushButton *>("btnImportVehicles")->click();
        ASSERT_EQ(ui.messages.size(), 1u) << stop.in;
        EXPECT_EQ(ui.messages[0].kind, QStringLiteral("inform")) << stop.in;
        EXPECT_EQ(ui.lastText(), kCancelled) << stop.in;
        EXPECT_EQ(ui.progressLabels.size(), stop.shown) << stop.in;
        EXPECT_TRUE(ui.progressLabels.last().startsWith(ui.cancelIn)) << stop.in;
        // Even a stop after 300 written rows must leave jx_clb unchanged.
        EXPECT_EQ(snapshot(env->db(), "jx_clb"), before) << stop.in;
    }

    // With -1, no step is stopped in this run, as the success message expected below shows.
    ui.cancelAt = -1;
    ui.messages.clear();
    ui.progressLabels.clear();
    // Cleared only for this run, so back() below is the final step of this import.
    ui.progressSteps.clear();
    ui.files.push_back(file);
    window.findChild<QPushButton *>("btnImportVehicles")->click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("导入完毕！共导入600条车辆信息。"));
    EXPECT_EQ(ui.progressLabels, QStringList({"正在读取文件……", "正在检查数据，共 600 行……",
                                              "正在写入数据，共 600 行……"}));
    // The reading step counts in percent up to 100, while checking and writing count rows up to
    // 600.
    EXPECT_EQ(ui.progressTotals.mid(ui.progressTotals.size() - 3), QList<int>({100, 600, 600}));
    EXPECT_EQ(ui.progressSteps.back(), kRows);
    // The table grows by exactly the 600 imported rows; the seeded row stays.
    EXPECT_EQ(snapshot(env->db(), "jx_clb").size(), before.size() + kRows);
}

QV_BOTH_BACKENDS(ImportWindowProgress);
