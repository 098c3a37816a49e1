// "导入学员信息" on the student list: a workbook chosen in the file dialog, checked, imported,
// the outcome shown and the list refreshed; "导入学员信息格式" opens the sample.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <functional>

#include "imports/import_kinds.h"
#include "printing/export/biff2_writer.h"
#include "printing/export/xlsx_writer.h"
#include "students/ui/student_list_window.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::students;
using qv::test::BackendTest;

namespace {

QString countText(QWidget *w) {
    auto labels = w->findChild<QStatusBar *>("sb1")->findChildren<QLabel *>();
    return labels.size() > 1 ? labels.at(1)->text() : QString();
}

int studentCount(const Db &db) {
    Query q(db, "select count(*) from xjx_xyb");
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// A workbook in the sample's layout; the tuition of the second student is `secondFee`.
std::unique_ptr<QStandardItemModel> workbook(const QVariant &secondFee) {
    const QString enrolled = QDate::currentDate().addDays(-3).toString("yyyy-MM-dd");
    const std::vector<std::vector<QVariant>> rows = {
        {"王小明",
         "440106199806152315",
         {},
         {},
         "13800138000",
         "C1",
         {},
         3800,
         enrolled,
         "总校区",
         {},
         {},
         {}},
        {"陈丽",
         "440111200001018826",
         {},
         {},
         "13912345678",
         "C2",
         {},
         secondFee,
         enrolled,
         "总校区",
         {},
         {},
         {}},
    };
    const QStringList captions = imports::importLayout(imports::ImportKind::Students).captions;
    auto m = std::make_unique<QStandardItemModel>(int(rows.size()), int(captions.size()));
    m->setHorizontalHeaderLabels(captions);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c].isValid()) m->setData(m->index(int(r), int(c)), rows[r][c]);
    return m;
}

}  // namespace

class StudentImportWindow : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        env->loginAs("admin");
    }
    void click(QWidget &w, const char *name) { w.findChild<QPushButton *>(name)->click(); }
};

TEST_P(StudentImportWindow, BadRowImportsNothingThenTheCorrectedFileGoesInAndIsListed) {
    struct Writer {
        const char *name;
        std::function<Status(const QAbstractItemModel &, const QString &)> write;
    };
    const Writer writers[] = {
        {"学员.xls", [](const QAbstractItemModel &m,
                        const QString &p) { return sheets::writeBiff2(m, {}, p); }},
        {"学员.xlsx",
         [](const QAbstractItemModel &m, const QString &p) { return sheets::writeXlsx(m, {}, p); }},
    };
    int rounds = 0;
    for (const Writer &w : writers) {
        Query wipe(env->db(), "delete from xjx_xyb");
        ASSERT_TRUE(wipe.exec());
        TFormxyzlx window(env->ctx());
        EXPECT_EQ(countText(&window), "0");
        auto *button = window.findChild<QPushButton *>("spSkinButton12");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), "导入学员信息");

        const QString file = QDir(env->home()).filePath(QString::fromUtf8(w.name));
        ASSERT_TRUE(w.write(*workbook(0), file).ok);
        env->ui().messages.clear();
        env->ui().files.push_back(file);
        click(window, "spSkinButton12");
        ASSERT_EQ(env->ui().messages.size(), 1u) << w.name;
        EXPECT_EQ(env->ui().messages[0].kind, "warn");
        EXPECT_EQ(env->ui().lastText(), "以下1行数据有错误，没有导入任何数据：\n第3行：学费不能为0")
            << w.name;
        EXPECT_EQ(studentCount(env->db()), 0) << w.name;
        EXPECT_EQ(countText(&window), "0");

        ASSERT_TRUE(w.write(*workbook(4200), file).ok);
        env->ui().files.push_back(file);
        click(window, "spSkinButton12");
        EXPECT_EQ(env->ui().messages.back().kind, "inform");
        EXPECT_EQ(env->ui().lastText(), "成功导入2条学员记录！") << w.name;
        EXPECT_EQ(studentCount(env->db()), 2);
        // The list shows them at once.
        EXPECT_EQ(countText(&window), "2") << w.name;
        QStringList names;
        for (int r = 0; r < window.model().rowCount(); ++r) names << window.model().text(r, "xyxm");
        names.sort();
        EXPECT_EQ(names, QStringList({"王小明", "陈丽"})) << w.name;

        Query q(env->db(), "select czy,xb,pyzjh,qkje from xjx_xyb where sfzh= :s");
        q.bind(":s", QStringLiteral("440111200001018826"));
        ASSERT_TRUE(q.exec() && q.next());
        EXPECT_EQ(q.text("czy"), "admin");
        EXPECT_EQ(q.text("xb"), "女");
        EXPECT_EQ(q.text("pyzjh"), "cl");
        EXPECT_EQ(q.money("qkje").toText(), "4200");
        ++rounds;
    }
    EXPECT_EQ(rounds, 2);
}

TEST_P(StudentImportWindow, NeedsThePermissionToAddAndDoesNothingWithoutAFile) {
    env->ctx().lines = PermissionLines::fromList("修改|");
    TFormxyzlx w(env->ctx());
    env->ui().files.push_back(QDir(env->home()).filePath("never.xls"));
    click(w, "spSkinButton12");
    EXPECT_EQ(env->ui().lastText(), "您没有此权限！");
    EXPECT_EQ(env->ui().files.size(), 1u);  // no file dialog was shown

    env->ctx().lines = PermissionLines::fromList("新增保存|");
    TFormxyzlx allowed(env->ctx());
    env->ui().messages.clear();
    env->ui().files.clear();  // the dialog is cancelled
    click(allowed, "spSkinButton12");
    EXPECT_TRUE(env->ui().messages.empty());
}

TEST_P(StudentImportWindow, UnreadableFileIsReported) {
    const QString file = QDir(env->home()).filePath("notes.xls");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just text");
    f.close();
    TFormxyzlx w(env->ctx());
    env->ui().files.push_back(file);
    click(w, "spSkinButton12");
    EXPECT_EQ(env->ui().messages.back().kind, "warn");
    EXPECT_TRUE(env->ui().lastText().startsWith("导入失败，没有导入任何数据：\n"))
        << env->ui().lastText().toStdString();
    EXPECT_EQ(studentCount(env->db()), 0);
}

// The shipped sample opens from the list, and imports through the button as it stands.
TEST_P(StudentImportWindow, SampleOpensAndImports) {
    TFormxyzlx w(env->ctx());
    auto *sample = w.findChild<QPushButton *>("spSkinButton13");
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->text(), "导入学员信息格式");
    click(w, "spSkinButton13");
    ASSERT_EQ(env->ui().messages.size(), 1u);
    EXPECT_TRUE(env->ui().lastText().startsWith("样例文件不存在："));
    EXPECT_TRUE(env->ui().opened.isEmpty());

    const QString installed = w.importSamplePath();
    EXPECT_EQ(installed, QDir(env->home()).filePath("excel/dygs/学员信息导入模板.xls"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(installed).absolutePath()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_RESOURCES_HOME "/excel/dygs/学员信息导入模板.xls"),
                            installed));
    click(w, "spSkinButton13");
    EXPECT_EQ(env->ui().opened, QStringList({installed}));

    Query classType(env->db(), "insert into jx_bjb(bjmc,dj) values(:b,:d)");
    classType.bind(":b", QStringLiteral("C1普通班")).bindMoney(":d", Money::fromCents(380000));
    ASSERT_TRUE(classType.exec());
    env->ui().files.push_back(installed);
    click(w, "spSkinButton12");
    EXPECT_EQ(env->ui().lastText(), "成功导入3条学员记录！");
    EXPECT_EQ(studentCount(env->db()), 3);
}

// Stopped while the rows are written: the list and the table stay as they were, and the
// operator is told nothing was imported; the same file then goes in.
TEST_P(StudentImportWindow, StoppedWhileWritingImportsNothing) {
    TFormxyzlx window(env->ctx());
    const QString file = QDir(env->home()).filePath("学员.xlsx");
    ASSERT_TRUE(sheets::writeXlsx(*workbook(4200), {}, file).ok);
    auto &ui = env->ui();
    ui.cancelIn = QStringLiteral("正在写入数据");
    ui.cancelAt = 2;
    ui.files.push_back(file);
    click(window, "spSkinButton12");
    EXPECT_EQ(ui.progressLabels, QStringList({"正在读取文件……", "正在检查数据，共 2 行……",
                                              "正在写入数据，共 2 行……"}));
    EXPECT_EQ(ui.progressSteps.back(), 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "inform");
    EXPECT_EQ(ui.lastText(), "导入已取消，没有导入任何数据。");
    EXPECT_EQ(studentCount(env->db()), 0);
    EXPECT_EQ(countText(&window), "0");

    ui.cancelAt = -1;
    ui.files.push_back(file);
    click(window, "spSkinButton12");
    EXPECT_EQ(ui.lastText(), "成功导入2条学员记录！");
    EXPECT_EQ(countText(&window), "2");
}

QV_BOTH_BACKENDS(StudentImportWindow);
