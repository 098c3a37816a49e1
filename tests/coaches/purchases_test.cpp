#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "app/docnumber.h"
#include "app/helpers.h"
#include "coach_support.h"
#include "coaches/purchases.h"
#include "coaches/ui/purchase_windows.h"
#include "printing/report/render.h"
#include "printing/report/template_report.h"

using namespace qv;
using namespace qv::coaches;
using namespace qv::test::coaches;
using qv::test::BackendTest;

namespace {

Purchase sale(const QString &djh, const QString &name = QStringLiteral("张三"),
              const QString &amount = QStringLiteral("1200")) {
    Purchase p;
    p.djh = djh;
    p.xybh = QStringLiteral("DA001");
    p.xyxm = name;
    p.jlxm = QStringLiteral("王教练");
    p.bzsm = QStringLiteral("加练学时");
    p.kmmc = QStringLiteral("科目二");
    p.drq = QStringLiteral("2024-03-05");
    p.je = amount;
    p.fxmc = QStringLiteral("总校区");
    p.fylx = QStringLiteral("学时收费");
    return p;
}

QLineEdit *edit(QWidget *w, const char *name) {
    return w->findChild<QLineEdit *>(name);
}
QComboBox *box(QWidget *w, const char *name) {
    return w->findChild<QComboBox *>(name);
}
void click(QWidget *w, const char *name) {
    auto *b = w->findChild<QPushButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

}  // namespace

class Purchases : public BackendTest {
protected:
    const Db &db() { return env->db(); }
    Money total(const PurchaseFilter &f) { return *purchasesTotal(db(), purchasesQuery(f)); }
    int rows(const PurchaseFilter &f) {
        return int(count(db(), purchasesQuery(f).select("count(*)", "x_gmsjb", false).sql,
                         purchasesQuery(f).binds));
    }
};

TEST_P(Purchases, NumbersRunPerOperatorAndDayAndNeverRepeat) {
    const QDate day(2024, 3, 5);
    for (const char *expected : {"HK24030500100001", "HK24030500100002"}) {
        auto n = newPurchaseNumber(db(), "001", day);
        ASSERT_TRUE(n.ok());
        EXPECT_EQ(*n, expected);
        ASSERT_TRUE(savePurchase(db(), sale(*n), "收款员").ok());
    }
    // A number drawn and given back is drawn again; a stored one never is.
    auto third = newPurchaseNumber(db(), "001", day);
    ASSERT_TRUE(releaseDocumentNumber(db(), DocKind::TrainingHours, *third).ok);
    EXPECT_EQ(*newPurchaseNumber(db(), "001", day), "HK24030500100003");
}

TEST_P(Purchases, ChecksInOrder) {
    const struct {
        void (*blank)(Purchase &);
        QString message;
    } cases[] = {
        {[](Purchase &p) { p.jlxm.clear(), p.xyxm.clear(); }, purchase::kCoachEmpty},
        {[](Purchase &p) { p.xyxm.clear(), p.je.clear(); }, purchase::kNameEmpty},
        {[](Purchase &p) { p.je.clear(); }, purchase::kAmountEmpty},
        {[](Purchase &p) { p.fylx.clear(); }, purchase::kKindEmpty},
        {[](Purchase &p) { p.fxmc.clear(); }, purchase::kBranchEmpty},
        {[](Purchase &p) { p.fxmc = "所有分校"; }, purchase::kBranchAll},
        {[](Purchase &p) { p.je = "12a"; }, "“12a”不是正确的金额"},
    };
    for (const auto &c : cases) {
        Purchase p = sale("HK1");
        c.blank(p);
        EXPECT_EQ(savePurchase(db(), p, "x").message(), c.message);
    }
    EXPECT_EQ(count(db(), "select count(*) from x_gmsjb"), 0);
}

TEST_P(Purchases, AChangeKeepsNumberAndCashierAndReasonsAreRememberedOnce) {
    ASSERT_EQ(*savePurchase(db(), sale("HK1"), "李会计"), Saved::Inserted);
    ASSERT_EQ(*savePurchase(db(), sale("HK2"), "李会计"), Saved::Inserted);
    Purchase changed = sale("HK1", "张三", "1500");
    changed.bzsm = QStringLiteral("补考练车");
    ASSERT_EQ(*savePurchase(db(), changed, "王出纳"), Saved::Updated);
    EXPECT_EQ(column(db(), "select czy from x_gmsjb order by djh"), "李会计|李会计");
    EXPECT_EQ(column(db(), "select je from x_gmsjb where djh='HK1'").toDouble(), 1500.0);
    // By pinyin: 补 bǔ before 加 jiā.
    EXPECT_EQ(purchaseReasons(db())->join('|'), "补考练车|加练学时");
    EXPECT_EQ(purchaseSubjects(db())->join('|'), "科目二");
    ASSERT_TRUE(forgetReason(db(), "加练学时").ok);
    EXPECT_EQ(purchaseReasons(db())->join('|'), "补考练车");
}

TEST_P(Purchases, TotalsFollowTheListsConditionsAndVoidedSalesDropOut) {
    ASSERT_TRUE(savePurchase(db(), sale("HK1", "张三", "1000"), "x").ok());
    Purchase east = sale("HK2", "李四", "300.5");
    east.fxmc = "东区", east.fylx = "次数收费", east.drq = "2024-02-01";
    ASSERT_TRUE(savePurchase(db(), east, "x").ok());
    ASSERT_TRUE(savePurchase(db(), sale("HK3", "张小", "200"), "x").ok());
    ASSERT_TRUE(voidPurchase(db(), count(db(), "select iid from x_gmsjb where djh='HK3'")).ok);

    PurchaseFilter all;
    PurchaseFilter valid;
    valid.state = VoidState::Valid;
    PurchaseFilter voided;
    voided.state = VoidState::Voided;
    PurchaseFilter zhang;
    zhang.text = "张";
    PurchaseFilter eastOnly;
    eastOnly.branch = "东区";
    PurchaseFilter perLesson;
    perLesson.feeKind = "次数收费";
    PurchaseFilter march;
    march.from = "2024-03-01", march.to = "2024-03-31";
    const struct {
        const char *what;
        PurchaseFilter f;
        int rows;
        QString total;
    } cases[] = {{"all", all, 3, "1500.5"},        {"valid", valid, 2, "1300.5"},
                 {"voided", voided, 1, "200"},     {"name", zhang, 2, "1200"},
                 {"branch", eastOnly, 1, "300.5"}, {"kind", perLesson, 1, "300.5"},
                 {"dates", march, 2, "1200"}};
    for (const auto &c : cases) {
        EXPECT_EQ(rows(c.f), c.rows) << c.what;
        EXPECT_EQ(total(c.f).toText(), c.total) << c.what;
    }
}

TEST_P(Purchases, ListWindowVoidsAfterAskingAndDrawsTheTotal) {
    env->loginAs("admin");
    exec(db(), "insert into jx_dwmcb(dwmc) values('总校区')");
    env->settings().setValue("strfgs", "所有分校");
    Purchase today = sale("HK1");
    today.drq = QDate::currentDate().toString(Qt::ISODate);
    ASSERT_TRUE(savePurchase(db(), today, "x").ok());
    TFormgmjscx w(env->ctx());
    EXPECT_EQ(w.purchases().rowCount(), 1);
    EXPECT_EQ(w.totalText(), "1200");
    w.setCurrentRow(0);
    env->ui().answers = {true};
    click(&w, "spSkinButton5");
    EXPECT_EQ(env->ui().texts(), QStringList{"您确定要作废申请人(交款人)为：张三的费用记录吗？"});
    EXPECT_EQ(w.purchases().text(0, "sfzf"), "是");
    EXPECT_EQ(
        w.purchases().data(w.purchases().index(0, 0), Qt::ForegroundRole).value<QBrush>().color(),
        QColor(Qt::red));
    w.findChild<QRadioButton *>("RadioButton1")->setChecked(true);
    click(&w, "spSkinButton1");
    EXPECT_EQ(w.purchases().rowCount(), 0);
    EXPECT_EQ(w.totalText(), "0");
}

TEST_P(Purchases, DialogSellsTwiceInARowAndPrintsTheReceipt) {
    env->loginAs("admin");
    exec(db(), "insert into jx_dwmcb(dwmc) values('总校区')");
    exec(db(), "insert into jx_jlb(jlxm) values('王教练')");
    env->settings().setValue("strfgs", "总校区");
    TFormxzjs d(env->ctx(), {});
    d.ini();
    const QString first = edit(&d, "Edit4")->text();
    auto fill = [&] {
        edit(&d, "Edit2")->setText("张三");
        box(&d, "ComboBox2")->setCurrentText("王教练");
        box(&d, "ComboBox1")->setCurrentText("加练学时");
        box(&d, "ComboBox4")->setCurrentText("学时收费");
        edit(&d, "Edit5")->setText("1234.5");
    };
    fill();
    click(&d, "BitBtn2");
    EXPECT_TRUE(env->ui().texts().isEmpty()) << env->ui().lastText().toStdString();
    EXPECT_NE(edit(&d, "Edit4")->text(), first);  // the next receipt
    EXPECT_TRUE(edit(&d, "Edit2")->text().isEmpty());
    EXPECT_EQ(box(&d, "ComboBox1")->findText("加练学时"), 0);  // remembered
    EXPECT_EQ(column(db(), "select czy from x_gmsjb"), env->ctx().login().operatorName);

    QDir(env->home()).mkpath("report");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEL_SOURCE_DIR "/resources/home/report/stxs.qvr"),
                            QDir(env->home()).filePath("report/stxs.qvr")));
    fill();
    click(&d, "BitBtn3");  // preview
    EXPECT_EQ(column(env->local(), "select je||'/'||jedx||'/'||xyxm from tb_xsb"),
              "1234.50/" + amountInCapitals("1234.50") + "/张三");
    // The delivered template renders the receipt to a PDF.
    auto report = report::loadTemplateReport(env->home(), purchase::kTemplate, env->local(),
                                             report::IfMissing::Refuse);
    ASSERT_TRUE(report.ok()) << report.message().toStdString();
    const QString pdf = QDir(env->home()).filePath("stxs.pdf");
    ASSERT_TRUE(report::writePdf(report->prepare(), pdf).ok);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);

    // Without the template the preview refuses.
    ASSERT_TRUE(QFile::remove(QDir(env->home()).filePath("report/stxs.qvr")));
    env->ui().messages.clear();
    click(&d, "BitBtn3");
    EXPECT_EQ(env->ui().texts(), QStringList{"报表模板没有找到！"});
}

// A list that cannot be filled is told, not left empty without a word.
TEST_P(Purchases, ACoachListThatCannotBeFilledIsTold) {
    exec(db(), "insert into jx_dwmcb(dwmc) values('总校区')");
    env->settings().setValue("strfgs", "所有分校");
    ASSERT_TRUE(execSql(db(), "drop table jx_jlb").ok);
    TFormgmjscx w(env->ctx());
    EXPECT_EQ(env->ui().messages.size(), 1u) << env->ui().texts().join('|').toStdString();
    env->ui().messages.clear();
    TFormxzjs dialog(env->ctx(), [] {});
    dialog.ini();
    EXPECT_EQ(env->ui().messages.size(), 1u) << env->ui().texts().join('|').toStdString();
}

QV_BOTH_BACKENDS(Purchases);
