#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <atomic>
#include <chrono>
#include <thread>

#include "coach_support.h"
#include "coaches/commissions.h"
#include "coaches/ui/commission_windows.h"
#include "students/balance.h"
#include "support/workstations.h"

using namespace qv;
using namespace qv::coaches;
using namespace qv::test::coaches;
using qv::test::BackendTest;

namespace {
void click(QWidget *w, const char *name) {
    auto *b = w->findChild<QPushButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}
QString sfzh(int i) {
    return QStringLiteral("1101011990%1").arg(i, 8, 10, QLatin1Char('0'));
}
}  // namespace

class Commissions : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        env->loginAs("admin");
        ASSERT_TRUE(saveCommissionAmounts(db(), "300", "200").ok);
    }
    const Db &db() { return env->db(); }
    const Db &local() { return env->local(); }
    QString list() {
        QStringList out;
        const auto rows = readCommissionList(local());
        for (const CommissionRow &r : *rows)
            out << r.xyxm + "/" + r.kmmc + "/" + r.tcje.toText() + "/" + r.tcjs;
        return out.join('|');
    }
};

TEST_P(Commissions, AmountsAreCheckedBeforeEitherIsStored) {
    EXPECT_EQ(saveCommissionAmounts(db(), "", "1").message, commission::kAmount2Empty);
    EXPECT_EQ(saveCommissionAmounts(db(), "1", "").message, commission::kAmount3Empty);
    // A bad subject-3 amount leaves the subject-2 amount as it was.
    EXPECT_FALSE(saveCommissionAmounts(db(), "500", "x").ok);
    EXPECT_EQ(saveCommissionAmounts(db(), "-500", "1").message, "科目二提成金额不能为负数！");
    EXPECT_EQ(saveCommissionAmounts(db(), "500", "-1").message, "科目三提成金额不能为负数！");
    auto a = readCommissionAmounts(db());
    EXPECT_EQ(a->subject2.toText(), "300");
    EXPECT_EQ(a->subject3.toText(), "200");
}

TEST_P(Commissions, EveryPassedSubjectGivesItsFlatAmount) {
    addPassedStudent(db(), {"张三", sfzh(1), "王教练", "km2bkksjgf1", "km3yyksjgf"});
    addPassedStudent(db(), {"李四", sfzh(2), "王教练", "km2yyksjgf", ""});
    addPassedStudent(db(), {"赵五", sfzh(3), "刘教练", "", ""});  // passed nothing
    PassedStudent unset{"钱六", sfzh(4), "刘教练", "km2bkksjgf4", ""};
    unset.tcjs2 = QString();  // no flag at all
    addPassedStudent(db(), unset);

    ASSERT_EQ(*buildCommissionList(db(), local(), {}), 4);
    // By coach in pinyin order, subject in pinyin order (二 er before 三 san), then student in
    // pinyin order (李 li before 张 zhang).
    EXPECT_EQ(list(), "钱六/科目二/300/|李四/科目二/300/否|张三/科目二/300/否|张三/科目三/200/否");
    EXPECT_EQ(commissionTotal(local())->toText(), "1100");

    const struct {
        CommissionFilter f;
        QString rows;
    } cases[] = {
        {{"", "", "科目三", "所有"}, "张三/科目三/200/否"},
        {{"", "", "所有", "否"}, "李四/科目二/300/否|张三/科目二/300/否|张三/科目三/200/否"},
        {{"刘", "", "所有", "所有"}, "钱六/科目二/300/"},
        {{"", "张", "科目二", "所有"}, "张三/科目二/300/否"},
    };
    for (const auto &c : cases) {
        buildCommissionList(db(), local(), c.f);
        EXPECT_EQ(list(), c.rows) << c.f.coach.toStdString() << c.f.subject.toStdString();
    }
}

// The subject-3 commission is earned by the subject-3 coach; a student without one was
// taught subject 3 by the subject-2 coach.
TEST_P(Commissions, TheSubject3CommissionGoesToTheSubject3Coach) {
    PassedStudent two{"张三", sfzh(1), "王教练", "km2yyksjgf", "km3yyksjgf"};
    two.coach3 = "李教练";
    addPassedStudent(db(), two);
    addPassedStudent(db(), {"赵五", sfzh(2), "刘教练", "km2yyksjgf", "km3bkksjgf2"});
    ASSERT_EQ(*buildCommissionList(db(), local(), {}), 4);
    const auto list = readCommissionList(local());
    ASSERT_TRUE(list.ok()) << list.message().toStdString();
    QStringList rows;
    for (const CommissionRow &r : *list) rows << r.jlxm + "/" + r.xyxm + "/" + r.kmmc;
    EXPECT_EQ(rows.join('|'),
              "李教练/张三/科目三|刘教练/赵五/科目二|刘教练/赵五/科目三|"
              "王教练/张三/科目二");
}

TEST_P(Commissions, SettlingTheCheckedRowsTouchesOnlyThoseStudents) {
    for (int i = 1; i <= 5; ++i)
        addPassedStudent(db(),
                         {QStringLiteral("学员%1").arg(i), sfzh(i), "王教练", "km2yyksjgf", ""});
    ASSERT_TRUE(buildCommissionList(db(), local(), {}).ok());
    TFormjltcgl w(env->ctx());
    ASSERT_EQ(w.model().rowCount(), 5);
    EXPECT_EQ(w.countText(), "5");
    EXPECT_EQ(w.totalText(), "1500");

    click(&w, "BitBtn4");
    EXPECT_EQ(env->ui().texts(), QStringList{commission::kNothingChecked});
    for (int row : {1, 3})
        ASSERT_TRUE(w.model().setData(w.model().index(row, 1), Qt::Checked, Qt::CheckStateRole));
    env->ui().answers = {true};
    click(&w, "BitBtn4");
    EXPECT_EQ(env->ui().texts().mid(1),
              (QStringList{commission::kSettleQuestion, commission::kSettled}));
    EXPECT_EQ(column(db(), "select xyxm from xjx_xyb where tcjs2='是' order by xyxm"),
              "学员2|学员4");
    EXPECT_EQ(column(local(), "select xyxm from x_jltcb where tcjs='是' order by xyxm"),
              "学员2|学员4");

    // Cancel one of them.
    ASSERT_TRUE(w.model().setData(w.model().index(1, 1), Qt::Unchecked, Qt::CheckStateRole));
    env->ui().answers = {true};
    click(&w, "BitBtn5");
    EXPECT_EQ(env->ui().lastText(), commission::kCancelled);
    EXPECT_EQ(column(db(), "select xyxm from xjx_xyb where tcjs2='是' order by xyxm"), "学员2");
    // Both steps are in the audit trail, one entry each with a line per commission.
    EXPECT_EQ(column(db(), "select lx from jx_czjl order by iid"), "提成结算|提成取消结算");
    EXPECT_EQ(column(db(), "select dx from jx_czjl order by iid"), "2条|1条");
    const QString settled = column(db(), "select hz from jx_czjl where lx='提成结算'");
    EXPECT_TRUE(settled.contains("tcjs2=是")) << settled.toStdString();
    EXPECT_TRUE(settled.contains(sfzh(2))) << settled.toStdString();

    // "全选", then the list follows a new query.
    w.findChild<QCheckBox *>("cb1")->click();
    EXPECT_EQ(*checkedCount(local()), 5);
    w.findChild<QComboBox *>("ComboBox2")->setCurrentText("否");
    click(&w, "BitBtn1");
    EXPECT_EQ(w.countText(), "4");
    EXPECT_EQ(w.totalText(), "1200");
    EXPECT_EQ(*checkedCount(local()), 0);
}

TEST_P(Commissions, AClickOnAColumnTitleSortsTheRowsShown) {
    addPassedStudent(db(), {"乙", sfzh(1), "王", "km2yyksjgf", "km3yyksjgf"});
    addPassedStudent(db(), {"甲", sfzh(2), "刘", "km2yyksjgf", ""});
    ASSERT_TRUE(buildCommissionList(db(), local(), {}).ok());
    TFormjltcgl w(env->ctx());
    auto students = [&] {
        QStringList out;
        for (const CommissionRow &r : w.model().rows()) out << r.xyxm + r.tcje.toText();
        return out.join('|');
    };
    EXPECT_EQ(students(), "甲300|乙300|乙200");              // by coach, then subject
    Q_EMIT w.grid()->horizontalHeader()->sectionClicked(5);  // 提成金额
    EXPECT_EQ(students(), "乙200|甲300|乙300");
    Q_EMIT w.grid()->horizontalHeader()->sectionClicked(5);
    EXPECT_EQ(students(), "甲300|乙300|乙200");
    // Names in pinyin order: 甲 (jia) before 乙 (yi), which code points put first.
    Q_EMIT w.grid()->horizontalHeader()->sectionClicked(3);  // 学员姓名
    EXPECT_EQ(students(), "甲300|乙300|乙200");
    Q_EMIT w.grid()->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(students(), "乙300|乙200|甲300");
}

// Two workstations settle the same rows at the same moment: every commission ends up
// settled, and exactly one of them settled each.
TEST_P(Commissions, TwoWorkstationsSettlingTheSameRowsSettleEachOnce) {
    constexpr int kRounds = 6, kPerRound = 30;
    std::vector<std::vector<CommissionRow>> rounds(kRounds);
    for (int r = 0; r < kRounds; ++r)
        for (int i = 0; i < kPerRound; ++i) {
            const int n = r * kPerRound + i;
            addPassedStudent(
                db(), {QStringLiteral("学员%1").arg(n), sfzh(n), "王", "km2yyksjgf", "km3yyksjgf"});
            CommissionRow row;
            row.sfzh = sfzh(n);
            row.kmmc = i % 2 ? commission::kSubject2 : commission::kSubject3;
            rounds[size_t(r)].push_back(row);
        }
    std::atomic<int> changed{0}, already{0};
    const auto errors =
        test::runTwoWorkstations(env->dbhouse().centralConfig(env->server()), "settle", kRounds,
                                 [&](const Db &db, int which, int round) -> QString {
                                     // The second workstation goes through the rows the other way
                                     // round.
                                     auto rows = rounds[size_t(round)];
                                     if (which == 1) std::reverse(rows.begin(), rows.end());
                                     auto done = settleStudents(db, rows, true);
                                     if (!done) return done.message();
                                     changed += done->changed;
                                     already += done->already;
                                     return {};
                                 });
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].join('\n').toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].join('\n').toStdString();
    EXPECT_EQ(changed.load(), kRounds * kPerRound);
    EXPECT_EQ(already.load(), kRounds * kPerRound);
    EXPECT_EQ(count(db(), "select count(*) from xjx_xyb where (tcjs2='是') <> (tcjs3='是')"),
              kRounds * kPerRound);
}

// The student editor replaces a student's row (delete, then insert) in one transaction.
// A settlement that comes in meanwhile waits for it and settles the new row; it used
// to find the old row gone, settle nothing and count the commission as settled already.
TEST_P(Commissions, ASettlementDuringAStudentSaveSettlesTheSavedRow) {
    addPassedStudent(db(), {QStringLiteral("学员1"), sfzh(1), "王", "km2yyksjgf", ""});
    CommissionRow row;
    row.sfzh = sfzh(1);
    row.kmmc = commission::kSubject2;
    int changed = -1;
    const auto errors = test::runTwoWorkstations(
        env->dbhouse().centralConfig(env->server()), "editor", 1,
        [&](const Db &db, int which, int) -> QString {
            if (which == 0) {  // the settlement, a moment after the save began
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                auto done = settleStudents(db, {row}, true);
                if (!done) return done.message();
                changed = done->changed;
                return {};
            }
            auto tx = Transaction::begin(db);  // the editor's save, as it locks and writes
            if (!tx) return tx.message();
            if (Status s = students::lockStudents(*tx, {row.sfzh}); !s) return s.message;
            Query del(*tx, QStringLiteral("delete from xjx_xyb where sfzh= :s"));
            del.bind(QStringLiteral(":s"), row.sfzh);
            Query ins(*tx, QStringLiteral("insert into xjx_xyb(xyxm,sfzh,jlxm,km2yyksjgf,tcjs2) "
                                          "values('学员1',:s,'王','是','否')"));
            ins.bind(QStringLiteral(":s"), row.sfzh);
            if (!del.exec() || !ins.exec()) return del.error() + ins.error();
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            return tx->commit().message;
        });
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].join('\n').toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].join('\n').toStdString();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(count(db(), "select count(*) from xjx_xyb where tcjs2='是'"), 1);
}

TEST_P(Commissions, WagesAreTheRatioOfTheValidSales) {
    auto sale = [&](const char *coach, const char *amount, const char *day, const char *voided,
                    const char *branch = "总校区") {
        exec(db(), "insert into x_gmsjb(djh,jlxm,je,drq,sfzf,fxmc) values(:d,:j,:je,:drq,:z,:f)",
             {{":d", QString("HK%1%2").arg(coach).arg(amount)},
              {":j", coach},
              {":je", QString(amount).toDouble()},
              {":drq", QDate::fromString(day, Qt::ISODate)},
              {":z", voided},
              {":f", branch}});
    };
    sale("王教练", "10000", "2024-03-01", "否");
    sale("王教练", "2000", "2024-03-20", "否");
    sale("王教练", "5000", "2024-03-21", "是");  // voided
    sale("刘教练", "333.33", "2024-03-02", "否", "东区");
    sale("刘教练", "800", "2024-01-02", "否");  // before the period
    WageFilter f;
    f.from = "2024-03-01", f.to = "2024-03-31";
    ASSERT_EQ(*buildWageList(db(), local(), f), 2);
    auto rows = readWageList(local());
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(rows->at(0).jlxm + rows->at(0).sales.toText() + "/" + rows->at(0).share,
              "刘教练333.33/16.6665");  // unrounded
    EXPECT_EQ(rows->at(1).jlxm + rows->at(1).sales.toText() + "/" + rows->at(1).share,
              "王教练12000/600");
    EXPECT_EQ(*wageTotal(local()), "616.6665");
    f.branch = "东区", f.ratio = "0.1";
    ASSERT_EQ(*buildWageList(db(), local(), f), 1);
    EXPECT_EQ(readWageList(local())->at(0).share, "33.333");
    f.ratio = "abc";
    EXPECT_FALSE(buildWageList(db(), local(), f).ok());
    f.ratio = "-0.05";
    EXPECT_EQ(buildWageList(db(), local(), f).message(), "提成比例不能为负数！");
}

// Coaches and students in the order a Chinese reader expects: 安 (an), 李 (li), 张 (zhang),
// which the order of code points puts 安, 张, 李.
TEST_P(Commissions, CommissionAndWageListsFollowThePinyinOrderOfNames) {
    addPassedStudent(db(), {"张三", sfzh(1), "张教练", "km2yyksjgf", ""});
    addPassedStudent(db(), {"李四", sfzh(2), "张教练", "km2yyksjgf", ""});
    addPassedStudent(db(), {"安娜", sfzh(3), "李教练", "km2yyksjgf", ""});
    addPassedStudent(db(), {"张五", sfzh(4), "安教练", "km2yyksjgf", ""});
    ASSERT_EQ(*buildCommissionList(db(), local(), {}), 4);
    const auto rows = readCommissionList(local());
    ASSERT_TRUE(rows.ok()) << rows.message().toStdString();
    QStringList order;
    for (const CommissionRow &r : *rows) order << r.jlxm + "/" + r.xyxm;
    EXPECT_EQ(order.join('|'), "安教练/张五|李教练/安娜|张教练/李四|张教练/张三");

    for (const char *coach : {"张教练", "李教练", "安教练"})
        exec(db(), "insert into x_gmsjb(djh,jlxm,je,drq,sfzf,fxmc) values(:d,:j,:je,:drq,:z,:f)",
             {{":d", QString("HK%1").arg(coach)},
              {":j", coach},
              {":je", 100.0},
              {":drq", QDate(2024, 3, 1)},
              {":z", "否"},
              {":f", "总校区"}});
    WageFilter f;
    f.from = "2024-03-01", f.to = "2024-03-31";
    ASSERT_EQ(*buildWageList(db(), local(), f), 3);
    const auto wages = readWageList(local());
    ASSERT_TRUE(wages.ok()) << wages.message().toStdString();
    QStringList coaches;
    for (const WageRow &r : *wages) coaches << r.jlxm;
    EXPECT_EQ(coaches.join('|'), "安教练|李教练|张教练");

    // The wage window shows them in the same order.
    env->settings().setValue("strfgs", "所有分校");
    exec(db(), "insert into jx_dwmcb(dwmc) values('总校区')");
    TFormjlgzcx w(env->ctx());
    w.findChild<QLineEdit *>("Edit2")->setText("2024-03-01");
    w.findChild<QLineEdit *>("Edit3")->setText("2024-03-31");
    click(&w, "spSkinButton1");
    QStringList shown;
    for (int r = 0; r < w.wages().rowCount(); ++r) shown << w.wages().text(r, "jlxm");
    EXPECT_EQ(shown.join('|'), "安教练|李教练|张教练");
}

TEST_P(Commissions, WageWindowKeepsTheRatioInTheSettings) {
    exec(db(), "insert into jx_dwmcb(dwmc) values('总校区')");
    env->settings().setValue("strfgs", "所有分校");
    exec(db(),
         "insert into x_gmsjb(djh,jlxm,je,drq,sfzf,fxmc) "
         "values('HK1','王教练',12000,:d,'否','总校区')",
         {{":d", QDate::currentDate()}});
    TFormjlgzcx w(env->ctx());
    EXPECT_EQ(w.findChild<QLineEdit *>("Edit1")->text(), "0.05");
    EXPECT_EQ(w.totalText(), "600");
    w.findChild<QLineEdit *>("Edit1")->setText("0.08");
    click(&w, "spSkinButton1");
    EXPECT_EQ(w.totalText(), "960");
    EXPECT_EQ(w.wages().text(0, "je"), "960");
    EXPECT_EQ(env->settings().str("strjlbl"), "0.08");
}

QV_BOTH_BACKENDS(Commissions);
