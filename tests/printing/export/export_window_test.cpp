#include <gtest/gtest.h>

#include <QAbstractTableModel>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/window_registry.h"
#include "biff_records.h"
#include "grid_models.h"
#include "imports/import_windows.h"
#include "imports/tformdyzl.h"
#include "printing/export/biff2_writer.h"
#include "printing/export/sheet.h"
#include "printing/export/spreadsheet_export.h"
#include "printing/export/xlsx_writer.h"
#include "support/test_env.h"
#include "ui/ui_context.h"

using namespace qv;
using qv::imports::ImportKind;

namespace {

// A list window as far as the export sees it: a grid view over the model.
struct ListOwner {
    explicit ListOwner(QAbstractItemModel *model) {
        view = new QTableView(&widget);
        view->setModel(model);
        auto *layout = new QVBoxLayout(&widget);
        layout->addWidget(view);
    }
    QWidget widget;
    QTableView *view;
};

QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<std::pair<int, QString>> biffCaptions(const QByteArray &bytes) {
    std::vector<std::pair<int, QString>> out;
    const auto recs = test::biffRecords(bytes);
    if (!recs) return out;
    for (const auto &r : *recs)
        if (r.type == 4) {
            const auto c = test::biffCell(r);
            if (c.row == 0) out.push_back({c.column, c.text});
        }
    return out;
}

// Generated rows, cheap to hold at the format's limit.
class CountingModel : public QAbstractTableModel {
public:
    explicit CountingModel(int rows) : rows_(rows) {}
    int rowCount(const QModelIndex & = {}) const override { return rows_; }
    int columnCount(const QModelIndex & = {}) const override { return 3; }
    QVariant data(const QModelIndex &i, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        if (i.column() == 0) return i.row() + 1;
        if (i.column() == 1) return QStringLiteral("学员%1").arg(i.row());
        return QStringLiteral("%1.50").arg(i.row() % 5000);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return QStringList{"序号", "姓名", "金额"}.value(section);
    }

private:
    int rows_;
};

}  // namespace

class SpreadsheetExportWindow : public ::testing::Test {
protected:
    void SetUp() override {
        model = test::gridModel(
            {"序号", "车牌号码", "车型", "购买日期"},
            {{1, QStringLiteral("粤A1234学"), QStringLiteral("C1"), QStringLiteral("2023-03-15")},
             {2, QStringLiteral("粤A5678学"), QStringLiteral("C2"), QVariant()}},
            &parentObject);
        owner = std::make_unique<ListOwner>(model);
        owner->view->setColumnHidden(2, true);
    }
    QString path(const QString &name) const { return QDir(local.home.path()).filePath(name); }

    test::LocalContext<> local;
    QObject parentObject;
    QStandardItemModel *model = nullptr;
    std::unique_ptr<ListOwner> owner;
};

TEST_F(SpreadsheetExportWindow, FileExportWritesTheGridAndShowsTheFolder) {
    local.ui.files.push_back(path("车辆"));  // no extension typed: ".xls" is added
    exportSpreadsheet(local.ctx, &owner->widget, *model, {SpreadsheetKind::File, false, {}});

    const QString file = path("车辆.xls");
    ASSERT_TRUE(QFile::exists(file));
    // The hidden column read from the view leaves its worksheet column empty.
    EXPECT_EQ(biffCaptions(fileBytes(file)), (std::vector<std::pair<int, QString>>{
                                                 {0, "序号"}, {1, "车牌号码"}, {3, "购买日期"}}));
    EXPECT_EQ(local.ui.texts(), QStringList({"数据导出完毕！"}));
    EXPECT_EQ(local.ui.opened, QStringList({QFileInfo(file).absolutePath()}));
}

TEST_F(SpreadsheetExportWindow, FileExportToANameEndingInXlsxWritesAWorkbook) {
    local.ui.files.push_back(path("车辆.XLSX"));
    exportSpreadsheet(local.ctx, &owner->widget, *model, {SpreadsheetKind::File, false, {}});
    const QString file = path("车辆.XLSX");
    ASSERT_TRUE(fileBytes(file).startsWith("PK"));  // a zip package, not a BIFF record
    auto sheet = sheets::readFirstWorksheet(file);
    ASSERT_TRUE(sheet.ok()) << sheet.message().toStdString();
    EXPECT_EQ(sheet->cell(0, 1).text, "车牌号码");
    EXPECT_EQ(sheet->cell(1, 1).text, "粤A1234学");
    EXPECT_EQ(sheet->cell(1, 0).kind, sheets::SheetCell::Kind::Number);
    EXPECT_EQ(local.ui.texts(), QStringList({"数据导出完毕！"}));
}

TEST_F(SpreadsheetExportWindow, FileExportWithoutTheFirstColumnAndExplicitHiddenColumns) {
    local.ui.files.push_back(path("b.xls"));
    exportSpreadsheet(local.ctx, &owner->widget, *model,
                      {SpreadsheetKind::File, true, QList<int>{3}});
    EXPECT_EQ(biffCaptions(fileBytes(path("b.xls"))),
              (std::vector<std::pair<int, QString>>{{0, "车牌号码"}, {1, "车型"}}));
}

TEST_F(SpreadsheetExportWindow, NothingHappensWithoutAFileOrWithoutRecords) {
    exportSpreadsheet(local.ctx, &owner->widget, *model, {SpreadsheetKind::File, false, {}});
    exportSpreadsheet(local.ctx, &owner->widget, *model, {SpreadsheetKind::Automation, false, {}});
    EXPECT_TRUE(local.ui.messages.empty());
    EXPECT_TRUE(local.ui.opened.isEmpty());

    QStandardItemModel empty(0, 2);
    local.ui.files.push_back(path("never.xls"));
    exportSpreadsheet(local.ctx, nullptr, empty, {SpreadsheetKind::File, false, {}});
    exportSpreadsheet(local.ctx, nullptr, empty, {SpreadsheetKind::Automation, false, {}});
    EXPECT_EQ(local.ui.files.size(), 1u);  // no save dialog was shown
    EXPECT_FALSE(QFile::exists(path("never.xls")));
}

TEST_F(SpreadsheetExportWindow, AutomationExportOpensTheWorkbook) {
    local.ui.files.push_back(path("车辆.xls"));  // the old extension becomes .xlsx
    exportSpreadsheet(local.ctx, &owner->widget, *model, {SpreadsheetKind::Automation, false, {}});
    const QString file = path("车辆.xlsx");
    EXPECT_EQ(local.ui.opened, QStringList({file}));
    EXPECT_TRUE(local.ui.messages.empty());
    auto sheet = sheets::readFirstWorksheet(file);
    ASSERT_TRUE(sheet.ok());
    // Hidden columns leave no gap here.
    EXPECT_EQ(sheet->cell(0, 2).text, QStringLiteral("购买日期"));
    EXPECT_EQ(sheet->cell(1, 1).text, QStringLiteral("粤A1234学"));
    EXPECT_EQ(sheet->cell(2, 2).kind, sheets::SheetCell::Kind::Empty);
}

TEST_F(SpreadsheetExportWindow, AutomationExportAsksBeforeOverwriting) {
    const QString file = path("old.xlsx");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    local.ui.files.push_back(file);
    local.ui.answers.push_back(false);
    exportSpreadsheet(local.ctx, &owner->widget, *model, {SpreadsheetKind::Automation, false, {}});
    ASSERT_EQ(local.ui.messages.size(), 1u);
    EXPECT_EQ(local.ui.messages[0].text, QStringLiteral("该文件已经存在，要覆盖吗？"));
    EXPECT_EQ(local.ui.messages[0].title, QStringLiteral("询问"));
    EXPECT_EQ(fileBytes(file), QByteArray("keep me"));
    EXPECT_TRUE(local.ui.opened.isEmpty());

    local.ui.files.push_back(file);
    local.ui.answers.push_back(true);
    exportSpreadsheet(local.ctx, &owner->widget, *model, {SpreadsheetKind::Automation, false, {}});
    EXPECT_TRUE(fileBytes(file).startsWith("PK"));
    EXPECT_EQ(local.ui.opened, QStringList({file}));
}

TEST_F(SpreadsheetExportWindow, WithoutADesktopProgramTheOperatorIsToldWhereTheFileIs) {
    // Nothing opens the workbook, nor the folder the file export was written to: the
    // file stays saved and the last message says where.
    local.ui.desktopWorks = false;
    const struct {
        SpreadsheetKind kind;
        const char *file;
        QStringList texts;
    } cases[] = {
        {SpreadsheetKind::Automation,
         "x.xlsx",
         {"无法调用Excel/Excel没有安装office办公软件Excel或没有安装正确！\n文件保存在：" +
          QDir::toNativeSeparators(path("x.xlsx"))}},
        {SpreadsheetKind::File,
         "x.xls",
         {"数据导出完毕！", "文件保存在：" + QDir::toNativeSeparators(path("x.xls"))}},
    };
    for (const auto &c : cases) {
        local.ui.messages.clear();
        local.ui.files.push_back(path(c.file));
        exportSpreadsheet(local.ctx, &owner->widget, *model, {c.kind, false, {}});
        EXPECT_EQ(local.ui.texts(), c.texts) << c.file;
        EXPECT_TRUE(QFile::exists(path(c.file))) << c.file;
    }
}

TEST_F(SpreadsheetExportWindow, TooManyRecordsAreQuestionedFirst) {
    test::CountingModel big(65537, 1);
    local.ui.files.push_back(path("big.xlsx"));
    local.ui.answers.push_back(false);
    exportSpreadsheet(local.ctx, nullptr, big, {SpreadsheetKind::Automation, false, {}});
    EXPECT_EQ(local.ui.texts(),
              QStringList({"需要导出的数据过大，Excel最大只能容纳65536行,是否还要继续？"}));
    EXPECT_EQ(local.ui.files.size(), 1u);  // stopped before the save dialog

    test::CountingModel fits(65536, 1);
    local.ui.messages.clear();
    exportSpreadsheet(local.ctx, nullptr, fits, {SpreadsheetKind::Automation, false, {}});
    EXPECT_TRUE(local.ui.messages.empty());  // no question; the file is written
    EXPECT_TRUE(QFile::exists(path("big.xlsx")));
}

TEST(PrintingWindows, ImportWindowIsTheMenuEntrysModalWindow) {
    WindowRegistry registry;
    registerImportWindows(registry);
    const WindowEntry *win = registry.find("s_dyjz");
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->className, QStringLiteral("TFormdyzl"));
    EXPECT_TRUE(win->modal);
    test::LocalContext<> local;
    std::unique_ptr<QWidget> w(win->create(local.ctx, nullptr));
    ASSERT_NE(qobject_cast<QDialog *>(w.get()), nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("TFormdyzl"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("导入资料信息"));
}

class ImportWindow : public ::testing::Test {
protected:
    test::LocalContext<> local;
};

TEST_F(ImportWindow, ShowsItsHintsAndOpensTheSamples) {
    TFormdyzl w(local.ctx);
    QStringList texts;
    for (const QLabel *l : w.findChildren<QLabel *>()) texts << l->text();
    EXPECT_TRUE(texts.contains(
        "提示：基础资料导入的主要功能是：将事先以Excel编辑好的固定格式导入到软件相应的"
        "资料档案中，请严格参照"));
    EXPECT_TRUE(
        texts.contains("上方的样例格式进行编辑后再导入,如格式不同，则会发生数据导入错误！"));
    QStringList buttons;
    for (const QPushButton *b : w.findChildren<QPushButton *>()) buttons << b->text();
    for (const char *b : {"导入车辆信息", "导入考试成绩", "返回"})
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(b))) << b;

    const QString folder = QDir(local.home.path()).filePath("excel/dygs");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char *name : {"车辆信息.xls", "学员考试成绩导入模板.xls"}) {
        QFile f(QDir(folder).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto *vehicles = w.findChild<QLabel *>("lblVehicleSample");
    auto *exams = w.findChild<QLabel *>("lblExamSample");
    ASSERT_TRUE(vehicles && exams);
    EXPECT_TRUE(vehicles->text().contains("导入车辆信息格式"));
    EXPECT_TRUE(exams->text().contains("导入成绩信息格式"));
    Q_EMIT vehicles->linkActivated(QString());
    Q_EMIT exams->linkActivated(QString());
    EXPECT_EQ(local.ui.opened, QStringList({QDir(folder).filePath("车辆信息.xls"),
                                            QDir(folder).filePath("学员考试成绩导入模板.xls")}));
    EXPECT_TRUE(local.ui.messages.empty());

    // A sample that is not installed is named instead.
    Q_EMIT w.findChild<QLabel *>("lblLicenceSample")->linkActivated(QString());
    ASSERT_EQ(local.ui.messages.size(), 1u);
    EXPECT_TRUE(local.ui.lastText().startsWith("样例文件不存在："));
}

// The whole way: a workbook with one bad row, then the corrected one, through the window,
// for each kind of file the import reads.
class ImportWindowDb : public qv::test::BackendTest {};

TEST_P(ImportWindowDb, BadRowImportsNothingThenTheCorrectedFileGoesIn) {
    env->loginAs("admin");
    const QStringList captions = imports::importLayout(ImportKind::Vehicles).captions;
    auto rows = [](const QString &thirdDate) {
        std::vector<std::vector<QVariant>> r;
        for (auto [plate, date] :
             {std::pair{"粤A0001学", QStringLiteral("2023-01-05")},
              std::pair{"粤A0002学", QString()}, std::pair{"粤A0003学", thirdDate}})
            r.push_back({QString::fromUtf8(plate), "小型汽车", "捷达", date, "", "", "李明", "1.6L",
                         "银色", "", "总校区"});
        return r;
    };
    struct Writer {
        const char *name;
        std::function<Status(const QAbstractItemModel &, const QString &)> write;
    };
    const Writer writers[] = {
        {"bad.xlsx",
         [](const QAbstractItemModel &m, const QString &p) { return sheets::writeXlsx(m, {}, p); }},
        {"bad.xls", [](const QAbstractItemModel &m,
                       const QString &p) { return sheets::writeBiff2(m, {}, p); }},
    };
    int expected = 0;
    for (const Writer &w : writers) {
        Query wipe(env->db(), "delete from jx_clb");
        ASSERT_TRUE(wipe.exec());
        const QString file = QDir(env->home()).filePath(QString::fromUtf8(w.name));
        std::unique_ptr<QStandardItemModel> bad(test::gridModel(captions, rows("2023-02-30")));
        ASSERT_TRUE(w.write(*bad, file).ok);

        TFormdyzl window(env->ctx());
        env->ui().messages.clear();
        env->ui().files.push_back(file);
        window.findChild<QPushButton *>("btnImportVehicles")->click();
        ASSERT_EQ(env->ui().messages.size(), 1u) << w.name;
        EXPECT_EQ(env->ui().messages[0].kind, QStringLiteral("warn"));
        EXPECT_EQ(env->ui().lastText(),
                  QStringLiteral("以下1行数据有错误，没有导入任何数据：\n"
                                 "第4行：购买日期“2023-02-30”不是日期（应为yyyy-MM-dd）"))
            << w.name;
        Query n(env->db(), "select count(*) from jx_clb");
        ASSERT_TRUE(n.exec() && n.next());
        EXPECT_EQ(n.value(0).toInt(), 0) << w.name;

        std::unique_ptr<QStandardItemModel> good(test::gridModel(captions, rows("2023-02-28")));
        ASSERT_TRUE(w.write(*good, file).ok);
        env->ui().files.push_back(file);
        window.findChild<QPushButton *>("btnImportVehicles")->click();
        EXPECT_EQ(env->ui().messages.back().kind, QStringLiteral("inform"));
        EXPECT_EQ(env->ui().lastText(), QStringLiteral("导入完毕！共导入3条车辆信息。")) << w.name;
        Query q(env->db(), "select cphm,gmrq from jx_clb order by iid");
        ASSERT_TRUE(q.exec());
        QStringList got;
        while (q.next()) got << q.text("cphm") + "|" + q.date("gmrq");
        EXPECT_EQ(got, QStringList({"粤A0001学|2023-01-05", "粤A0002学|", "粤A0003学|2023-02-28"}))
            << w.name;
        ++expected;
    }
    EXPECT_EQ(expected, 2);
}

TEST_P(ImportWindowDb, UnreadableFileIsReported) {
    const QString file = QDir(env->home()).filePath("notes.xlsx");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just text");
    f.close();
    TFormdyzl window(env->ctx());
    env->ui().files.push_back(file);
    window.findChild<QPushButton *>("btnImportExams")->click();
    EXPECT_TRUE(env->ui().lastText().startsWith("导入失败，没有导入任何数据：\n不是Excel文件"))
        << env->ui().lastText().toStdString();
}

QV_BOTH_BACKENDS(ImportWindowDb);

TEST_F(SpreadsheetExportWindow, LongExportsShowProgressAndCanBeCancelled) {
    CountingModel big(sheets::kMaxExportRecords);
    for (const SpreadsheetKind kind : {SpreadsheetKind::File, SpreadsheetKind::Automation}) {
        const QString suffix = kind == SpreadsheetKind::File ? ".xls" : ".xlsx";
        auto &ui = local.ui;
        ui.progressSteps.clear();
        ui.files.push_back(path("all" + suffix));
        exportSpreadsheet(local.ctx, nullptr, big, {kind, false, {}});
        ASSERT_TRUE(QFile::exists(path("all" + suffix)));
        EXPECT_EQ(ui.progressTotals.last(), sheets::kMaxExportRecords);
        ASSERT_GT(ui.progressSteps.size(), 100u);
        EXPECT_TRUE(std::is_sorted(ui.progressSteps.begin(), ui.progressSteps.end()));
        EXPECT_EQ(ui.progressSteps.back(), sheets::kMaxExportRecords);

        // Cancelled part-way: the operator is told and no half-written file stays.
        ui.cancelAt = 10000;
        ui.files.push_back(path("part" + suffix));
        exportSpreadsheet(local.ctx, nullptr, big, {kind, false, {}});
        EXPECT_FALSE(QFile::exists(path("part" + suffix)));
        EXPECT_EQ(ui.lastText(), sheets::kExportCancelled);
        EXPECT_LE(ui.progressSteps.back(), 10000 + 256);
        ui.cancelAt = -1;
    }
}
