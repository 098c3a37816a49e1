/*
 * Opens the fee query windows TFormfycx, TFormjfmxcx, TFormxyjftj, TFormxyjfqkcx and TFormqcjegl
 * on a database the fixture seeds, once per backend. Tests press buttons by object name and check
 * what the windows show: status bar labels, exposed models and grids, and what env->ui() recorded
 * as messages, answered questions, exec'd dialogs and chosen files. Most expected numbers come
 * from the three seeded receipts: CW001 of 1000 (rebate 50) and CW002 of 800 for 张三, and CW003 of
 * 200 for 李四, voided and of kind 是.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <functional>
#include <memory>

#include "fee_query_support.h"
#include "finance/ui/fee_query_window.h"
#include "finance/ui/line_query_window.h"
#include "finance/ui/opening_balance_window.h"
#include "finance/ui/payment_position_window.h"
#include "finance/ui/payment_stats_window.h"
#include "printing/export/sheet.h"
#include "printing/report/report_data.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::finance;
using namespace qv::students;
using namespace qv::test::fees;
using qv::test::BackendTest;

namespace {

const QString kZhang = QStringLiteral("110101199003071234");
const QString kLi = QStringLiteral("110101199104052345");

// Label texts come in child order; on the receipt list they alternate caption and value, so index
// 1 is the record count, 3 the total amount and 5 the rebate total.
QStringList statusTexts(QWidget *w) {
    QStringList out;
    for (QLabel *l : w->findChild<QStatusBar *>("sb1")->findChildren<QLabel *>()) out << l->text();
    return out;
}

void click(QWidget &w, const char *name) {
    // ASSERT_NE returns from this helper only, so a missing button fails the test but the caller's
    // next line still runs.
    auto *b = w.findChild<QPushButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

QString cellText(QTableView *grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
}

}  // namespace

class FeeQueryWindows : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // Seeding happens only when BackendTest created an env.
        if (!env) return;
        env->loginAs("admin");
        addStudent(db(), {QStringLiteral("张三"), kZhang, "3000"});
        addStudent(db(), {QStringLiteral("李四"), kLi, "4000"});
        // Receipts are dated today so they fall inside the line query's default period, which runs
        // from 180 days back to today.
        Receipt first{"CW001", "张三", kZhang, "1000", "否", today()};
        first.lines = {{"学费", "1000"}};
        first.rebate = "50";
        Receipt second{"CW002", "张三", kZhang, "800", "否", today()};
        second.lines = {{"学费", "500"}, {"资料费", "300"}};
        Receipt third{"CW003", "李四", kLi, "200", "是", today(), "C2"};
        third.voided = "是";
        third.lines = {{"补考费", "200"}};
        for (const Receipt &r : {first, second, third}) addReceipt(db(), r);
        // Balances are recomputed only after all receipts are in, because addReceipt touches no
        // student row.
        for (const QString &id : {kZhang, kLi}) ASSERT_TRUE(refreshStudentBalance(db(), id));
    }
    const Db &db() { return env->db(); }
    static QDate today() { return QDate::currentDate(); }
};

TEST_P(FeeQueryWindows, ReceiptListOpensWithTotalsAndTheLinesFollowTheReceipt) {
    TFormfycx w(env->ctx());
    EXPECT_EQ(w.windowTitle(), "费用信息管理");
    // 2000 = 1000 + 800 + 200: the voided CW003 counts in both the record count and the total, and
    // the rebate 50 is CW001's alone.
    EXPECT_EQ(statusTexts(&w),
              (QStringList{"记录数：", "3", "总金额：", "2000", "总返点金额", "50"}));
    EXPECT_EQ(w.gridModel()->headerData(0, Qt::Horizontal).toString(), "序号");
    EXPECT_EQ(w.gridModel()->headerData(1, Qt::Horizontal).toString(), "是否补考费");
    EXPECT_EQ(w.gridModel()->columnCount(), 17);  // row numbers and 16 receipt columns
    EXPECT_EQ(w.receipts().text(0, "djh"), "CW001");
    ASSERT_EQ(w.lines().rowCount(), 1);
    EXPECT_EQ(cellText(w.lineGrid(), 0, 3), "学费");

    // Selecting CW002 reloads the line grid with its two lines and remembers that row's iid.
    w.setCurrentRow(1);
    EXPECT_EQ(w.lines().rowCount(), 2);
    EXPECT_EQ(cellText(w.lineGrid(), 1, 3), "资料费");
    EXPECT_EQ(cellText(w.lineGrid(), 1, 7), "300");
    EXPECT_EQ(w.rememberedIid(), w.receipts().iidAt(1));
}

TEST_P(FeeQueryWindows, VoidedReceiptsAreDrawnRed) {
    TFormfycx w(env->ctx());
    ASSERT_EQ(w.receipts().text(2, "djh"), "CW003");
    const QAbstractItemModel *m = w.gridModel();
    // Only row 2, the voided CW003, is red; row 0 stays black in the same columns.
    for (int column : {1, 5, 16}) {
        EXPECT_EQ(m->index(2, column).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        EXPECT_EQ(m->index(0, column).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    }
}

TEST_P(FeeQueryWindows, FiltersOfTheReceiptList) {
    TFormfycx w(env->ctx());
    w.findChild<QLineEdit *>("Edit1")->setText("C2");
    click(w, "spSkinButton1");
    // 'C2' keeps only CW003: 1 record, total 200, rebate 0.
    EXPECT_EQ(statusTexts(&w).mid(1), (QStringList{"1", "总金额：", "200", "总返点金额", "0"}));
    w.findChild<QLineEdit *>("Edit1")->setText("张");
    click(w, "spSkinButton1");
    EXPECT_EQ(statusTexts(&w).at(1), "0");
    // With no receipt left, the line grid is emptied as well.
    EXPECT_EQ(w.lines().rowCount(), 0);
    w.findChild<QLineEdit *>("Edit1")->clear();
    w.findChild<QComboBox *>("ComboBox1")->setCurrentText("否");
    click(w, "spSkinButton1");
    // Kind 否 drops CW003, so the total is 1000 + 800 = 1800.
    EXPECT_EQ(statusTexts(&w).at(3), "1800");
    w.findChild<QLineEdit *>("Edit2")->setText("2024-13-01");
    click(w, "spSkinButton1");
    EXPECT_EQ(env->ui().lastText(), "“2024-13-01”不是正确的日期");
    // The bad date is reported and no query runs, so the two rows from the 否 filter remain.
    EXPECT_EQ(statusTexts(&w).at(1), "2");  // the last list stays
}

TEST_P(FeeQueryWindows, DeleteAsksThenRemovesTheReceiptAndRecomputesTheBalance) {
    TFormfycx w(env->ctx());
    w.setCurrentRow(1);
    // The queued false answers the confirmation: the receipt stays and the count is still 3.
    env->ui().answers = {false};
    click(w, "spSkinButton4");
    ASSERT_EQ(env->ui().messages.size(), 1u);
    EXPECT_EQ(env->ui().messages[0].text, "您确定要删除(交款人)为：张三的费用记录吗？");
    EXPECT_EQ(env->ui().messages[0].title, "询问");
    EXPECT_EQ(statusTexts(&w).at(1), "3");

    env->ui().answers = {true};
    click(w, "spSkinButton4");
    // Deleting CW002 leaves 1000 + 200 = 1200 over 2 rows, and 张三's balance falls from 1800 paid
    // to 1000, so qkje = 3000 − 1000 = 2000.
    EXPECT_EQ(statusTexts(&w).mid(1, 3), (QStringList{"2", "总金额：", "1200"}));
    EXPECT_EQ(balances(db(), kZhang), "1000/2000/0/0");
    EXPECT_EQ(count(db(), "select count(*) from jx_fymxb where djh= :v", "CW002"), 0);
    // The list is open again on its first receipt with that receipt's lines.
    EXPECT_EQ(w.currentRow(), 0);
    EXPECT_EQ(w.lines().rowCount(), 1);
}

TEST_P(FeeQueryWindows, GuardedButtonsNeedTheirPermissionWords) {
    // Only 导入 is granted, so buttons 2 to 6 each give exactly one refusal and open no dialog.
    env->ctx().lines = PermissionLines::fromList("导入|");
    TFormfycx w(env->ctx());
    for (const char *b :
         {"spSkinButton2", "spSkinButton3", "spSkinButton4", "spSkinButton5", "spSkinButton6"}) {
        env->ui().messages.clear();
        click(w, b);
        ASSERT_EQ(env->ui().messages.size(), 1u) << b;
        EXPECT_EQ(env->ui().lastText(), "您没有此权限！") << b;
    }
    EXPECT_TRUE(env->ui().execed.isEmpty());
    EXPECT_EQ(statusTexts(&w).at(1), "3");
    // Statistics and the line query need no word.
    env->ui().messages.clear();
    click(w, "spSkinButton8");
    click(w, "spSkinButton9");
    EXPECT_EQ(env->ui().execed, (QStringList{"TFormxyjftj", "TFormjfmxcx"}));
    EXPECT_TRUE(env->ui().messages.empty());

    // Each word opens its own button only.
    env->ctx().lines = PermissionLines::fromList("删除|");
    TFormfycx w2(env->ctx());
    env->ui().messages.clear();
    click(w2, "spSkinButton5");
    EXPECT_EQ(env->ui().lastText(), "您没有此权限！");
    env->ui().answers = {false};
    click(w2, "spSkinButton4");
    EXPECT_EQ(env->ui().messages.back().kind, "ask");
}

TEST_P(FeeQueryWindows, ButtonsOnAnEmptyListDoNothing) {
    TFormfycx w(env->ctx());
    // No name matches '无此人', so the list is empty and buttons 3 to 6 show neither a question nor a
    // refusal.
    w.findChild<QLineEdit *>("Edit4")->setText("无此人");
    click(w, "spSkinButton1");
    ASSERT_EQ(statusTexts(&w).at(1), "0");
    env->ui().messages.clear();
    for (const char *b : {"spSkinButton3", "spSkinButton4", "spSkinButton5", "spSkinButton6"})
        click(w, b);
    EXPECT_TRUE(env->ui().messages.empty());
    EXPECT_TRUE(env->ui().execed.isEmpty());
}

TEST_P(FeeQueryWindows, ExportsWriteTheReceiptAndLineGrids) {
    TFormfycx w(env->ctx());
    w.setCurrentRow(1);
    const QString receipts = QDir(env->home()).filePath("receipts.xls");
    const QString lines = QDir(env->home()).filePath("lines.xls");
    // The save-file answers are used in button order: receipts first, then lines.
    env->ui().files = {receipts, lines};
    click(w, "spSkinButton5");
    click(w, "spSkinButton6");
    EXPECT_EQ(env->ui().texts(), (QStringList{"数据导出完毕！", "数据导出完毕！"}));

    auto sheet = sheets::readFirstWorksheet(receipts);
    ASSERT_TRUE(sheet) << sheet.message().toStdString();
    // Header plus 3 receipts gives 4 rows; the export has no row-number column, so 是否补考费 is column
    // 0 and djh column 1.
    EXPECT_EQ(sheet->rowCount(), 4);
    EXPECT_EQ(sheet->cell(0, 0).toText(), "是否补考费");
    EXPECT_EQ(sheet->cell(0, 15).toText(), "服务责任人");
    EXPECT_EQ(sheet->cell(2, 1).toText(), "CW002");
    auto lineSheet = sheets::readFirstWorksheet(lines);
    ASSERT_TRUE(lineSheet) << lineSheet.message().toStdString();
    // Header plus CW002's two lines gives 3 rows.
    EXPECT_EQ(lineSheet->rowCount(), 3);
    EXPECT_EQ(lineSheet->cell(0, 9).toText(), "是否作废");
    EXPECT_EQ(lineSheet->cell(2, 3).toText(), "资料费");
}

TEST_P(FeeQueryWindows, ChangeGoesThroughTheFeeWindowAndReturnsToTheList) {
    TFormfycx w(env->ctx());
    w.setCurrentRow(1);
    QString shownNumber;
    // onExec receives each dialog the window execs, and its return value becomes the exec result.
    env->ui().onExec = [&](QDialog *d) {
        if (d->objectName() != "TFormxysfgl") return int(QDialog::Rejected);
        shownNumber = d->findChild<QLineEdit *>("Edit5")->text();
        return int(QDialog::Rejected);
    };
    click(w, "spSkinButton3");
    EXPECT_EQ(env->ui().execed, QStringList{"TFormxysfgl"});
    EXPECT_EQ(shownNumber, "CW002");
    EXPECT_EQ(w.currentRow(), 1);  // nothing saved: the list stays as it was

    // Saved with a new total: the list shows the new state and the balance follows.
    env->ui().onExec = [&](QDialog *d) {
        if (d->objectName() != "TFormxysfgl") return int(QDialog::Rejected);
        // Saving CW002 with total 900 makes the list total 1000 + 900 + 200 = 2100, and 张三's yfkje
        // becomes 1900 and qkje 3000 − 1900 = 1100.
        d->findChild<QLineEdit *>("Edit46")->setText("900");
        d->findChild<QPushButton *>("spSkinButton2")->click();
        return d->result();
    };
    env->ui().answers = {false};  // no printed receipt
    click(w, "spSkinButton3");
    EXPECT_TRUE(env->ui().texts().contains("修改成功！"))
        << env->ui().texts().join(',').toStdString();
    EXPECT_EQ(statusTexts(&w).at(3), "2100");
    EXPECT_EQ(balances(db(), kZhang), "1900/1100/0/0");
}

TEST_P(FeeQueryWindows, NewReceiptOpensTheFeeWindow) {
    TFormfycx w(env->ctx());
    click(w, "spSkinButton2");
    EXPECT_EQ(env->ui().execed, QStringList{"TFormxysfgl"});
}

TEST_P(FeeQueryWindows, LineQueryStartsOnHalfAYearAndTotalsVoidedLinesToo) {
    for (const char *item : {"学费", "资料费"}) {
        // Both items go into jx_fymcb so the item box lists 所有 plus these two, 3 entries.
        Query q(db(), "insert into jx_fymcb(mc,dw,dj) values(:mc,'次',0)");
        q.bind(":mc", QString::fromUtf8(item));
        ASSERT_TRUE(q.exec());
    }
    TFormjfmxcx d(env->ctx());
    EXPECT_EQ(d.windowTitle(), "交费明细查询");
    EXPECT_EQ(d.findChild<QLineEdit *>("Edit2")->text(),
              today().addDays(-180).toString("yyyy-MM-dd"));
    EXPECT_EQ(d.findChild<QLineEdit *>("Edit3")->text(), today().toString("yyyy-MM-dd"));
    // The window opens without querying, so exporting first shows nothing.
    EXPECT_FALSE(d.lines().isOpen());
    click(d, "spSkinButton2");  // nothing to export yet
    EXPECT_TRUE(env->ui().messages.empty());
    click(d, "spSkinButton1");
    // Lines are 学费 1000, 学费 500, 资料费 300 and the voided 补考费 200: 3 rows are listed, yet the total
    // is 1000 + 500 + 300 + 200 = 2000.
    EXPECT_EQ(d.lines().rowCount(), 3);  // the voided make-up line is not listed
    EXPECT_EQ(d.totalText(), "2000");    // but counted
    EXPECT_EQ(d.lines().text(0, "mc"), "学费");
    auto *items = d.findChild<QComboBox *>("ComboBox1");
    EXPECT_EQ(items->itemText(0), "所有");
    EXPECT_EQ(items->count(), 3);
    items->setCurrentText("资料费");
    click(d, "spSkinButton1");
    EXPECT_EQ(d.lines().rowCount(), 1);
    EXPECT_EQ(d.totalText(), "300");

    const QString file = QDir(env->home()).filePath("lines.xlsx");
    env->ui().files = {file};
    click(d, "spSkinButton2");
    auto sheet = sheets::readFirstWorksheet(file);
    ASSERT_TRUE(sheet) << sheet.message().toStdString();
    EXPECT_EQ(sheet->cell(0, 10).toText(), "驾校名称");
    EXPECT_EQ(sheet->cell(1, 3).toText(), "资料费");
}

TEST_P(FeeQueryWindows, PaymentStatisticsGroupAndPrint) {
    TFormxyjftj d(env->ctx());
    EXPECT_EQ(d.windowTitle(), "交费情况统计");
    // Printing before any query opens no preview.
    click(d, "spSkinButton3");  // nothing to print before a query
    EXPECT_TRUE(env->ui().execed.isEmpty());
    click(d, "spSkinButton1");
    // 张三's two receipts of the day make one row; the voided receipt is left out.
    ASSERT_EQ(d.statistics().rowCount(), 1);
    // 1800 = 1000 + 800; expr1001 is the summed column, shown with the header 金额.
    EXPECT_EQ(d.statistics().index(0, 3).data().toString(), "1800");
    EXPECT_EQ(d.statistics().headerData(3, Qt::Horizontal).toString(), "金额");
    const auto table = d.statistics().table();
    EXPECT_EQ(table.columns(), (QStringList{"sqr", "sfzh", "djrq", "expr1001"}));
    EXPECT_EQ(table.value(0, 2).toDate(), today());
    click(d, "spSkinButton3");
    EXPECT_EQ(env->ui().execed, QStringList{"ReportPreview"});
}

TEST_P(FeeQueryWindows, PaymentPositionRunsOnlyWhenAskedAndShowsTheFiveSums) {
    TFormxyjfqkcx w(env->ctx());
    EXPECT_EQ(w.windowTitle(), "学员缴费情况查询");
    // Nothing is queried until spSkinButton1 is pressed.
    EXPECT_FALSE(w.students().isOpen());
    EXPECT_EQ(w.recordCount(), 0);
    click(w, "spSkinButton1");
    EXPECT_EQ(w.recordCount(), 2);
    // Sums: xfje 3000 + 4000 = 7000, yfkje 1800, qkje 1200 + 4000 = 5200, bkje 200 from 李四, qtje
    // 0.
    EXPECT_EQ(w.sumTexts(), (QStringList{"7000", "1800", "5200", "200", "0"}));
    w.findChild<QRadioButton *>("rb2")->setChecked(true);
    click(w, "spSkinButton1");
    EXPECT_EQ(w.recordCount(), 0);
    EXPECT_EQ(w.sumTexts().at(0), "0");
    w.findChild<QRadioButton *>("rb3")->setChecked(true);
    w.findChild<QLineEdit *>("Edit1")->setText("李");
    click(w, "spSkinButton1");
    EXPECT_EQ(w.recordCount(), 1);
    // rb3 with '李' keeps 李四 alone: 4000 due, 0 paid, 4000 owed, 200 on bkje.
    EXPECT_EQ(w.sumTexts(), (QStringList{"4000", "0", "4000", "200", "0"}));
}

// An operator whose branch is missing from jx_dwmcb has an empty, locked branch box.
// No query window takes it for every branch, nor for the rows without a branch: each
// lists nothing and says why.
TEST_P(FeeQueryWindows, AnUnknownBranchListsNothingAndSaysWhy) {
    const QString wang = QStringLiteral("110101199205063456");
    // 王五 gets an empty branch in xjx_xyb, jx_fyb, jx_fymxb and x_qcjeb, so a window that listed
    // branchless rows would show him.
    addStudent(db(), {QStringLiteral("王五"), wang, "1000", QString()});
    Receipt loose{"CW004", "王五", wang, "100", "否", today()};
    loose.branch = QString();
    loose.lines = {{"学费", "100"}};
    addReceipt(db(), loose);
    addOpeningRow(db(), wang, QStringLiteral("王五"), "100", "否", QString());
    // strfgs names a branch that jx_dwmcb does not hold, which is what locks each branch box.
    env->settings().setValue("strfgs", "已撤销的分校");
    const QString why = QStringLiteral("当前分校“已撤销的分校”不在分校名称表中，不能查询。");

    struct Case {
        const char *window;
        // open builds a fresh window; rows reads the row count of the model that window exposes.
        std::function<std::unique_ptr<QWidget>()> open;
        std::function<int(QWidget *)> rows;
    };
    AppContext &ctx = env->ctx();
    const Case cases[] = {
        {"TFormfycx", [&ctx] { return std::make_unique<TFormfycx>(ctx); },
         [](QWidget *w) { return static_cast<TFormfycx *>(w)->receipts().rowCount(); }},
        {"TFormjfmxcx", [&ctx] { return std::make_unique<TFormjfmxcx>(ctx); },
         [](QWidget *w) { return static_cast<TFormjfmxcx *>(w)->lines().rowCount(); }},
        {"TFormxyjftj", [&ctx] { return std::make_unique<TFormxyjftj>(ctx); },
         [](QWidget *w) { return static_cast<TFormxyjftj *>(w)->statistics().rowCount(); }},
        {"TFormxyjfqkcx", [&ctx] { return std::make_unique<TFormxyjfqkcx>(ctx); },
         [](QWidget *w) { return static_cast<TFormxyjfqkcx *>(w)->students().rowCount(); }},
        {"TFormqcjegl", [&ctx] { return std::make_unique<TFormqcjegl>(ctx); },
         [](QWidget *w) { return static_cast<TFormqcjegl *>(w)->amounts().rowCount(); }},
    };
    for (const Case &c : cases) {
        auto w = c.open();
        auto *branch = w->findChild<QComboBox *>("ComboBox8");
        ASSERT_NE(branch, nullptr) << c.window;
        EXPECT_FALSE(branch->isEnabled()) << c.window;
        env->ui().messages.clear();
        click(*w, "spSkinButton1");
        EXPECT_EQ(c.rows(w.get()), 0) << c.window;
        EXPECT_EQ(env->ui().texts(), QStringList{why}) << c.window;
    }
    // The receipt list's totals are not those of every branch either.
    TFormfycx receipts(env->ctx());
    // The totals are empty strings, not 0, because no list was read.
    EXPECT_EQ(statusTexts(&receipts).mid(1), (QStringList{"0", "总金额：", "", "总返点金额", ""}));
    // Reading the empty list again, as a saved receipt does, leaves it empty.
    ASSERT_TRUE(receipts.receipts().refresh());
    EXPECT_EQ(receipts.receipts().rowCount(), 0);
}

QV_BOTH_BACKENDS(FeeQueryWindows);
