// The audit trail: every change to money and to a student's record leaves one entry,
// written in the transaction of the change, with who, where and the values before and
// after; and the operator log pairs each login with its logout.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/audit.h"
#include "app/ui/audit_window.h"
#include "app/workstation.h"
#include "fee_support.h"
#include "finance/arrears.h"
#include "finance/fee_queries.h"
#include "finance/opening_balances.h"
#include "students/student_record.h"
#include "students/student_store.h"

using namespace qv;
using namespace qv::test;

namespace {

// One row of jx_czjl: trail fills the fields in the order lx, dx, qz, hz, czy, gzz, that is the
// entry's kind, its subject, the values before and after, the operator and the workstation.
struct Entry {
    QString kind, subject, before, after, who, where;
};

// Reads the whole trail in iid order, so index 0 is the earliest entry; it uses EXPECT rather than
// ASSERT because gtest's ASSERT macros need a void function, and a failed query leaves the vector
// empty, so the callers' size checks fail instead.
std::vector<Entry> trail(const Db &db) {
    std::vector<Entry> out;
    Query q(db, QStringLiteral("select lx,dx,qz,hz,czy,gzz from jx_czjl order by iid"));
    EXPECT_TRUE(q.exec()) << q.error().toStdString();
    while (q.next())
        out.push_back(
            {q.text("lx"), q.text("dx"), q.text("qz"), q.text("hz"), q.text("czy"), q.text("gzz")});
    return out;
}

// Builds a student record that differs only in the phone number; both saves in the opening-amount
// test use the same sfzh, so the second one changes the first, and lxdh is the only column that
// can differ.
students::StudentRecord student(const QString &phone) {
    students::StudentRecord r;
    r.reset(QDate(2024, 3, 6));
    r.set("xyxm", QStringLiteral("李四"));
    r.set("sfzh", QStringLiteral("110101199003071234"));
    r.set("bkcx", QStringLiteral("C1"));
    r.set("lxdh", phone);
    r.set("fxmc", QStringLiteral("总校区"));
    r.set("xfje", QStringLiteral("3000"));
    return r;
}

}  // namespace

class AuditTrail : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // The operator is set on the connection before each test, so every entry written by the
        // saves below carries wangli as its operator, which the receipt test checks entry by
        // entry; a test whose env is null skips this step.
        if (env) audit::setOperator(env->db(), QStringLiteral("wangli"));
    }
};

TEST_P(AuditTrail, ReceiptSavedChangedAndDeletedWithTheirValues) {
    const Db &db = env->db();
    ASSERT_TRUE(finance::saveFeeReceipt(db, validReceipt("CW1", "800"), newReceipt()));
    // Saving over the existing CW1 is a change, so its entry holds the 800 total before and the
    // 950 total after; the delete that follows keeps the 950 as its before and leaves after empty.
    ASSERT_TRUE(finance::saveFeeReceipt(db, validReceipt("CW1", "950"), changeOf("CW1")));
    ASSERT_TRUE(finance::deleteReceipt(db, "CW1"));

    const auto t = trail(db);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].kind, "收款单据保存");
    EXPECT_TRUE(t[0].before.isEmpty());
    EXPECT_TRUE(t[0].after.contains("zje=800")) << t[0].after.toStdString();
    EXPECT_TRUE(t[0].after.contains("mc=学费"));  // the line goes with the header

    EXPECT_EQ(t[1].kind, "收款单据修改");
    EXPECT_TRUE(t[1].before.contains("zje=800")) << t[1].before.toStdString();
    EXPECT_TRUE(t[1].after.contains("zje=950")) << t[1].after.toStdString();

    EXPECT_EQ(t[2].kind, "收款单据删除");
    EXPECT_TRUE(t[2].before.contains("zje=950"));
    EXPECT_TRUE(t[2].after.isEmpty());
    for (const Entry &e : t) {
        EXPECT_EQ(e.subject, "CW1");
        EXPECT_EQ(e.who, "wangli");
        EXPECT_EQ(e.where, workstationId());
    }
}

TEST_P(AuditTrail, OpeningAmountsAndStudentChangesKeepOnlyWhatChanged) {
    const Db &db = env->db();
    auto first = student("13800000000");
    students::StudentRecord::SaveRequest add;
    add.operatorCode = "admin";
    add.homeDir = env->home();
    ASSERT_TRUE(first.save(db, add));
    auto second = student("13911112222");
    students::StudentRecord::SaveRequest change = add;
    change.mode = students::EditMode::Change;
    change.changing = "110101199003071234";
    ASSERT_TRUE(second.save(db, change));
    // The opening amount goes from 500 to 650; only the fourth entry is checked for values, and
    // the third one only for its kind.
    ASSERT_TRUE(finance::addOpening(db, {"110101199003071234", "李四", "500", "总校区", "否"}));
    ASSERT_TRUE(finance::changeOpening(db, {"110101199003071234", "李四", "650", "总校区"}));

    const auto t = trail(db);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].kind, "学员登记");
    EXPECT_TRUE(t[0].after.contains("xyxm=李四"));
    EXPECT_EQ(t[1].kind, "学员资料修改");
    // The row was rewritten whole; the entry names only the column that changed.
    EXPECT_EQ(t[1].before, "lxdh=13800000000");
    EXPECT_EQ(t[1].after, "lxdh=13911112222");
    EXPECT_EQ(t[2].kind, "期初金额新增");
    EXPECT_TRUE(t[3].before.contains("qcje=500")) << t[3].before.toStdString();
    EXPECT_TRUE(t[3].after.contains("qcje=650")) << t[3].after.toStdString();
}

TEST_P(AuditTrail, RepaymentsShowTheDebtBeforeAndAfter) {
    const Db &db = env->db();
    finance::Debt d;
    d.zddh = "QK1";
    d.khmc = "王五";
    d.zy = "借款";
    d.qkje = "1000";
    d.yghrq = "2024-06-30";
    d.djrq = "2024-03-01";
    d.fxmc = "总校区";
    // The debt starts at 1000; repaying 300 brings whkje to 700 in the repayment entry, and
    // deleting the repayment restores 1000, so the delete entry has before and after swapped.
    ASSERT_TRUE(finance::saveDebt(db, d, "admin"));
    // newRepayment builds the repayment from debt QK1 and may return nothing, hence the check; its
    // document number is then overwritten with HK1, the subject the entry must name.
    auto r = finance::newRepayment(db, "QK1");
    ASSERT_TRUE(r);
    r->zddh = "HK1";
    r->hkje = "300";
    ASSERT_TRUE(finance::saveRepayment(db, *r, "admin"));
    ASSERT_TRUE(finance::deleteRepayment(db, "HK1"));

    const auto t = trail(db);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].kind, "欠款登记");
    EXPECT_EQ(t[1].kind, "还款保存");
    EXPECT_EQ(t[1].subject, "HK1");
    EXPECT_TRUE(t[1].before.contains("whkje=1000")) << t[1].before.toStdString();
    EXPECT_TRUE(t[1].after.contains("whkje=700")) << t[1].after.toStdString();
    EXPECT_TRUE(t[1].after.contains("hkje=300"));
    EXPECT_EQ(t[2].kind, "还款删除");
    EXPECT_TRUE(t[2].before.contains("whkje=700"));
    EXPECT_TRUE(t[2].after.contains("whkje=1000")) << t[2].after.toStdString();
}

TEST_P(AuditTrail, NoChangeWithoutItsEntry) {
    // When the entry cannot be written, the change it describes is not written either.
    const Db &db = env->db();
    // Dropping jx_czjl makes the entry insert fail; the save must report false, and a jx_fyb count
    // of 0 shows the receipt was rolled back together with its entry.
    ASSERT_TRUE(execSql(db, QStringLiteral("drop table jx_czjl")));
    EXPECT_FALSE(finance::saveFeeReceipt(db, validReceipt("CW2", "800"), newReceipt()));
    Query q(db, QStringLiteral("select count(*) from jx_fyb"));
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST_P(AuditTrail, TheWindowFiltersByKindAndText) {
    const Db &db = env->db();
    ASSERT_TRUE(finance::saveFeeReceipt(db, validReceipt("CW3", "800"), newReceipt()));
    ASSERT_TRUE(finance::saveFeeReceipt(db, validReceipt("CW4", "300"), newReceipt()));
    ASSERT_TRUE(finance::deleteReceipt(db, "CW3"));
    env->loginAs("admin");
    // The window lists all three entries when it opens; ComboBox2 filters by kind, Edit3 by text
    // and Edit1 by start date, and each filter takes effect only on runQuery.
    TFormczjl w(env->ctx());
    EXPECT_EQ(w.entries().rowCount(), 3);
    w.findChild<QComboBox *>("ComboBox2")->setCurrentText("收款单据删除");
    w.runQuery();
    ASSERT_EQ(w.entries().rowCount(), 1);
    EXPECT_EQ(w.entries().text(0, "dx"), "CW3");
    // After the kind filter the only row left is CW3's deletion, and the memo shows that entry's
    // before values, which hold the deleted receipt's total of 800.
    EXPECT_TRUE(w.findChild<QPlainTextEdit *>("Memo1")->toPlainText().contains("zje=800"));

    w.findChild<QComboBox *>("ComboBox2")->setCurrentText("所有");
    w.findChild<QLineEdit *>("Edit3")->setText("CW4");
    w.runQuery();
    EXPECT_EQ(w.entries().rowCount(), 1);

    // Month 13 cannot be parsed: runQuery shows the start-date message and leaves the previous
    // single-row result in place rather than clearing it.
    w.findChild<QLineEdit *>("Edit1")->setText("2024-13-45");
    env->ui().messages.clear();
    w.runQuery();
    EXPECT_EQ(env->ui().lastText(), "开始日期不对！");
    EXPECT_EQ(w.entries().rowCount(), 1);  // the last list stays
}

TEST_P(AuditTrail, LoginsArePairedWithTheirLogouts) {
    const Db &db = env->db();
    const QDate d(2026, 12, 14);
    ASSERT_TRUE(audit::logLogin(db, "lina", QDateTime(d, QTime(8, 1, 2))));
    ASSERT_TRUE(audit::logLogout(db, "lina", QDateTime(d, QTime(12, 0, 0))));
    ASSERT_TRUE(audit::logLogin(db, "lina", QDateTime(d, QTime(13, 30, 0))));
    // Another workstation's session of the same operator is not closed by this one.
    ASSERT_TRUE(execSql(db, QStringLiteral("update yhczrz set gzz='other#1' where sbsj like "
                                           "'%13:30:00'")));
    ASSERT_TRUE(audit::logLogout(db, "lina", QDateTime(d, QTime(17, 45, 0))));

    Query q(db, QStringLiteral("select sbsj,xbsj,drq,gzz from yhczrz order by iid"));
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text("sbsj"), "登录时间：08:01:02");
    EXPECT_EQ(q.text("xbsj"), "退出时间：12:00:00");
    EXPECT_EQ(q.date("drq"), "2026-12-14");
    EXPECT_EQ(q.text("gzz"), workstationId());
    ASSERT_TRUE(q.next());
    // That row's xbsj still holds the login text, because the logout did not close it, and no
    // third row was added either.
    EXPECT_EQ(q.text("xbsj"), "登录时间：13:30:00");  // still logged in over there
    EXPECT_FALSE(q.next());
}

QV_BOTH_BACKENDS(AuditTrail);
