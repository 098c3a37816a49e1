// The training windows driven by their controls, offscreen.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include "coaches/ui/picture_board.h"
#include "printing/report/preview_window.h"
#include "quorvel/windows.h"
#include "support/test_env.h"
#include "training/refunds.h"
#include "training/ui/card_windows.h"
#include "training/ui/dropout_windows.h"
#include "training/ui/progress_windows.h"
#include "training/ui/refund_windows.h"
#include "training_support.h"

namespace qv::test {
namespace {

using namespace qv::training;

template <typename T = QLineEdit>
T *child(QWidget *w, const char *name) {
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void click(QWidget *w, const char *name) {
    QPushButton *b = child<QPushButton>(w, name);
    if (b) b->click();
}

std::unique_ptr<QWidget> openEntry(AppContext &ctx, const char *entry) {
    WindowRegistry registry;
    registerWindows(registry);
    const WindowEntry *e = registry.find(QString::fromLatin1(entry));
    EXPECT_NE(e, nullptr) << entry;
    if (!e) return nullptr;
    return std::unique_ptr<QWidget>(e->create(ctx, nullptr));
}

class TrainingWindows : public BackendTest {};

TEST_P(TrainingWindows, EachMenuEntryOpensItsWindow) {
    const struct {
        const char *entry;
        const char *className;
        const char *title;
    } cases[] = {{"N27", "TFormxytj", "学员人数统计"},
                 {"N26", "TFormtxgl", "退学管理"},
                 {"s_xygl", "TFormxyzhglcx", "学员综合管理信息"},
                 {"s_xyjdgl", "TFormxyjdcx", "学员进度查询"},
                 {"s_tkgl", "TFormxytkglcx", "学员退款信息管理"},
                 {"s_xyzlhzcx", "TFormxyhzcx", "学员汇总查询信息"},
                 {"s_fkgl", "TFormxsfkcx", "学习卡信息查询"},
                 {"s_xskjdgl", "TFormxskgl", "学时卡管理"},
                 {"TFormxyjdcx2", "TFormxyjdcx2", "学员进度查询信息"}};
    for (const auto &k : cases) {
        auto w = openEntry(env->ctx(), k.entry);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), k.className);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(k.title));
    }
    EXPECT_TRUE(env->ui().messages.empty()) << env->ui().lastText().toStdString();
}

TEST_P(TrainingWindows, TheMenuEntryLetsTheCoachBeTypedTheBoardDoesNot) {
    auto fromMenu = openEntry(env->ctx(), "s_xyjdgl");
    EXPECT_FALSE(child(fromMenu.get(), "Edit5")->isReadOnly());
    TFormxyjdcx fromBoard(env->ctx(), nullptr, false, "王教练");
    EXPECT_TRUE(child(&fromBoard, "Edit5")->isReadOnly());
    EXPECT_EQ(child(&fromBoard, "Edit5")->text(), "王教练");
}

TEST_P(TrainingWindows, DoubleClickOnACoachThumbnailOpensHisStudentsProgress) {
    env->loginAs("admin");  // a coach's students open under the student register's grant
    run(env->db(), "insert into jx_dwmcb(dwmc) values('总校区')");
    env->settings().setValue("strfgs", "所有分校");
    insertRow(env->db(), "jx_jlb",
              {{"jlxm", "王教练"},
               {"cphm", "京A1234"},
               {"zzzt", "在职"},
               {"jzbh", "J1"},
               {"fxmc", "总校区"}});
    addCurrent(env->db(), "110101199001010011", "学员甲", daysAgo(3), {{"jlxm", "王教练"}});
    addCurrent(env->db(), "110101199001010022", "学员乙", daysAgo(3), {{"jlxm", "李教练"}});
    auto board = openEntry(env->ctx(), "spSkinSpeedButton1");
    auto *view = board->findChild<QListWidget *>();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->count(), 1);
    QString coach;
    int rows = -1;
    env->ui().onExec = [&](QDialog *d) {
        coach = child(d, "Edit4")->text();
        rows = child<QTableView>(d, "DBGrid1")->model()->rowCount();
        return int(QDialog::Rejected);
    };
    Q_EMIT view->itemDoubleClicked(view->item(0));
    EXPECT_EQ(env->ui().execed, QStringList{"TFormxyjdcx2"});
    EXPECT_EQ(coach, "王教练");
    EXPECT_EQ(rows, 1);
}

TEST_P(TrainingWindows, DropOutIsRecordedListedAndItsNoticePrintedToPdf) {
    addCurrent(env->db(), "110101199003071234", "张三", QDate(2024, 3, 1),
               {{"bkcx", "C1"}, {"pyzjh", "zs"}});
    TFormtxgl list(env->ctx());
    const QString pdf = env->home() + "/notice.pdf";
    int pages = -1;
    env->ui().onExec = [&](QDialog *d) {
        if (d->objectName() == "ReportPreview") {
            auto *preview = qobject_cast<report::PreviewWindow *>(d);
            pages = preview->report().pageCount();
            env->ui().files.push_back(pdf);
            preview->exportPdf();
            return int(QDialog::Rejected);
        }
        child(d, "Edit1")->setText("张");
        click(d, "BitBtn4");  // one student found: the boxes fill
        EXPECT_EQ(child(d, "Edit2")->text(), "110101199003071234");
        EXPECT_EQ(child(d, "Edit4")->text(), "C1");
        child<QPlainTextEdit>(d, "Memo1")->setPlainText("家中有事");
        child(d, "Edit5")->setText("1200.5");
        click(d, "spSkinButton4");                         // 打印预览
        click(d, "spSkinButton2");                         // 保存
        EXPECT_TRUE(child(d, "Edit1")->text().isEmpty());  // reset for the next one
        return int(QDialog::Rejected);
    };
    click(&list, "spSkinButton2");  // 新增
    EXPECT_EQ(pages, 1);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    EXPECT_EQ(env->ui().lastText(), texts::kDropoutAdded);
    EXPECT_EQ(list.dropouts().rowCount(), 1);
    EXPECT_EQ(list.totalText(), "1200.5");

    // "删除" after Yes removes it again.
    env->ui().answers = {true};
    click(&list, "spSkinButton4");
    EXPECT_EQ(env->ui().messages.back().text, texts::kDropoutDeleteQuestion);
    EXPECT_EQ(list.dropouts().rowCount(), 0);
}

TEST_P(TrainingWindows, RefundDialogRecordsTheRefundAndTheListShowsIt) {
    addOlder(env->db(), "X1", "张三", daysAgo(5), "否", {{"sfbz", 3000}, {"ssje", 3000}});
    TFormxytkglcx list(env->ctx());
    ASSERT_EQ(list.students().rowCount(), 1);
    env->ui().onExec = [&](QDialog *d) {
        EXPECT_EQ(child(d, "Edit1")->text(), "X1");
        child(d, "Edit3")->setText("0");
        click(d, "BitBtn1");
        EXPECT_EQ(env->ui().lastText(), texts::kRefundZero);
        child(d, "Edit3")->setText("300");
        click(d, "BitBtn1");
        return d->result();
    };
    click(&list, "spSkinButton2");  // 退款
    EXPECT_EQ(env->ui().lastText(), texts::kRefundDone);
    EXPECT_EQ(list.students().text(0, "ssje"), "2700");
    child<QRadioButton>(&list, "RadioButton1")->setChecked(true);  // 已退费学员
    click(&list, "spSkinButton1");
    EXPECT_EQ(list.students().rowCount(), 1);
    EXPECT_EQ(list.totalText(), "300");
}

// "考试状况" shows the current student's results, "补考查询" the make-up list.
TEST_P(TrainingWindows, TheOverviewOpensTheStudentsResultsAndTheMakeUpList) {
    addOlder(env->db(), "X1", "张三", daysAgo(5), "否");
    auto w = openEntry(env->ctx(), "s_xygl");
    auto *overview = qobject_cast<TFormxyzhglcx *>(w.get());
    ASSERT_NE(overview, nullptr);
    ASSERT_EQ(overview->students().rowCount(), 1);
    QString shownNumber;
    env->ui().onExec = [&](QDialog *d) {
        auto *number = d->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        if (number && d->objectName() == QStringLiteral("TFormxykscj"))
            shownNumber = number->text();
        return int(QDialog::Rejected);
    };
    click(overview, "spSkinButton2");  // 考试状况
    click(overview, "spSkinButton4");  // 补考查询
    EXPECT_EQ(env->ui().execed, QStringList({"TFormxykscj", "TFormbkcx"}));
    EXPECT_EQ(shownNumber, "X1");
}

TEST_P(TrainingWindows, TheOverviewShowsTheResultsJustSavedOnTheSameStudent) {
    addOlder(env->db(), "X1", "张三", daysAgo(6), "在训");
    addOlder(env->db(), "X2", "李四", daysAgo(5), "在训");
    auto w = openEntry(env->ctx(), "s_xygl");
    auto *overview = qobject_cast<TFormxyzhglcx *>(w.get());
    ASSERT_NE(overview, nullptr);
    ASSERT_EQ(overview->students().rowCount(), 2);
    overview->grid()->setCurrentIndex(overview->grid()->model()->index(1, 1));
    env->ui().onExec = [&](QDialog *d) {
        child<QComboBox>(d, "ComboBox1")->setCurrentText("不及格");
        child(d, "Edit3")->setText(daysAgo(1).toString("yyyy-MM-dd"));
        click(d, "spSkinButton2");  // 确定
        return d->result();
    };
    click(overview, "spSkinButton2");  // 考试状况
    ASSERT_EQ(env->ui().execed, QStringList{"TFormxykscj"});
    EXPECT_EQ(overview->grid()->currentIndex().row(), 1);
    EXPECT_EQ(overview->students().text(1, "xybh"), "X2");
    EXPECT_EQ(overview->students().text(1, "Ykkscj"), "不及格");
}

// A list that cannot be filled is told, not left empty without a word.
TEST_P(TrainingWindows, ListsThatCannotBeFilledAreTold) {
    addOlder(env->db(), "X1", "张三", daysAgo(5), "否");
    const struct {
        const char *table;  // what the window's lists read, gone
        std::function<void()> open;
    } cases[] = {
        {"jx_jlb",
         [this] {
             TFormxzfk dialog(env->ctx(), 1, {{"xybh", "X1"}, {"xyxm", "张三"}});
         }},
        {"jx_fwlxb", [this] { TFormxyhzcx summary(env->ctx()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        ASSERT_TRUE(execSql(env->db(), QStringLiteral("drop table %1").arg(c.table)).ok);
        env->ui().messages.clear();
        c.open();
        EXPECT_EQ(env->ui().messages.size(), 1u) << env->ui().texts().join('|').toStdString();
    }
}

TEST_P(TrainingWindows, ARefundedStudentIsRefusedLicenceAndCard) {
    addOlder(env->db(), "X1", "张三", daysAgo(5), "否", {{"sftf", "是"}});
    insertRow(env->db(), "jx_fkb",
              {{"xybh", "X1"}, {"xyxm", "张三"}, {"sfby", "否"}, {"bmrq", daysAgo(5)}});
    TFormxyzhglcx overview(env->ctx());
    ASSERT_EQ(overview.students().rowCount(), 1);
    click(&overview, "spSkinButton3");  // 领取驾照
    EXPECT_EQ(env->ui().lastText(), texts::kRefunded);
    TFormxsfkcx cards(env->ctx());
    ASSERT_EQ(cards.cards().rowCount(), 1);
    click(&cards, "spSkinButton2");  // 发卡
    EXPECT_EQ(env->ui().lastText(), texts::kCardRefunded);
    EXPECT_TRUE(env->ui().execed.isEmpty());
}

TEST_P(TrainingWindows, StatusDialogTicksNameTheOperatorAndSaveTheBookings) {
    env->loginAs("admin");
    addOlder(env->db(), "X1", "张三", daysAgo(5), "否");
    insertRow(
        env->db(), "jx_fkb",
        {{"xybh", "X1"}, {"xyxm", "张三"}, {"sfby", "否"}, {"bmrq", daysAgo(5)}, {"xskh", "K1"}});
    TFormxskgl list(env->ctx());
    child<QRadioButton>(&list, "rbb3")->setChecked(true);
    click(&list, "spSkinButton1");
    ASSERT_EQ(list.cards().rowCount(), 1);
    env->ui().onExec = [&](QDialog *d) {
        child<QCheckBox>(d, "cbb1")->setChecked(true);
        child<QCheckBox>(d, "cbb3")->setChecked(true);
        EXPECT_EQ(child(d, "Edit3")->text(), env->ctx().login().operatorCode);
        EXPECT_FALSE(child(d, "Edit3")->text().isEmpty());
        child<QCheckBox>(d, "cbb3")->setChecked(false);
        EXPECT_TRUE(child(d, "Edit5")->text().isEmpty());
        child<QCheckBox>(d, "cbb3")->setChecked(true);
        click(d, "BitBtn1");
        return d->result();
    };
    click(&list, "spSkinButton3");  // 学员状态管理
    EXPECT_EQ(env->ui().lastText(), texts::kCardSaved);
    EXPECT_EQ(count(env->db(), "jx_ykb", "xybh='X1' and bz='2'"), 1);
    EXPECT_EQ(count(env->db(), "jx_ykb"), 1);
}

QV_BOTH_BACKENDS(TrainingWindows);

}  // namespace
}  // namespace qv::test
