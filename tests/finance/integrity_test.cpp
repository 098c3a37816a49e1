// The integrity check: a book written through the program's own save paths checks
// clean; each kind of damage is found and named by its record; the balance repair
// recomputes only the money columns found wrong.

#include <gtest/gtest.h>

#include "coaches/commissions.h"
#include "coaches/purchases.h"
#include "fee_support.h"
#include "finance/arrears.h"
#include "finance/integrity.h"
#include "finance/opening_balances.h"

using namespace qv;
using namespace qv::test;

namespace {

QStringList findings(const Db &db) {
    auto r = finance::checkIntegrity(db);
    EXPECT_TRUE(r) << r.message().toStdString();
    QStringList out;
    if (r)
        for (const auto &f : r->findings) out << f.kind + " " + f.record;
    return out;
}

}  // namespace

class Integrity : public BackendTest {
protected:
    // Two students with receipts of every kind, an opening amount and a repaid debt.
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        const Db &db = env->db();
        addStudent(db, kStudentId, "张三", "3000");
        addStudent(db, "110101199003071111", "李四", "2500");
        ASSERT_TRUE(finance::saveFeeReceipt(db, validReceipt("CW1", "800"), newReceipt()));
        auto makeUp = validReceipt("CW2", "120.50");
        makeUp.feeKind = "是";
        ASSERT_TRUE(finance::saveFeeReceipt(db, makeUp, newReceipt()));
        ASSERT_TRUE(finance::saveFeeReceipt(db, validReceipt("CW3", "1000", "110101199003071111"),
                                            newReceipt()));
        ASSERT_TRUE(finance::addOpening(db, {kStudentId, "张三", "200", "总校区", "否"}));
        finance::Debt d;
        d.zddh = "QK1";
        d.khmc = "王五";
        d.qkje = "1000";
        d.yghrq = "2024-06-30";
        d.djrq = "2024-03-01";
        d.fxmc = "总校区";
        ASSERT_TRUE(finance::saveDebt(db, d, "admin"));
        auto r = finance::newRepayment(db, "QK1");
        ASSERT_TRUE(r);
        r->zddh = "HK1";
        r->hkje = "300";
        ASSERT_TRUE(finance::saveRepayment(db, *r, "admin"));
        // A commission settled, cancelled and settled again, another settled once.
        coaches::CommissionRow c2, c3;
        c2.sfzh = c3.sfzh = kStudentId;
        c2.kmmc = coaches::commission::kSubject2;
        c3.kmmc = coaches::commission::kSubject3;
        for (const bool settle : {true, false, true})
            ASSERT_TRUE(coaches::settleStudents(db, {c2}, settle));
        ASSERT_TRUE(coaches::settleStudents(db, {c3}, true));
        coaches::Purchase p;
        p.djh = "HK1";
        p.xyxm = "张三";
        p.jlxm = "赵教练";
        p.bzsm = "练车";
        p.kmmc = "科目二";
        p.drq = "2024-03-05";
        p.je = "150";
        p.fxmc = "总校区";
        p.fylx = "学时收费";
        ASSERT_TRUE(coaches::savePurchase(db, p, "admin"));
        p.djh = "HK2";
        ASSERT_TRUE(coaches::savePurchase(db, p, "admin"));
    }
};

TEST_P(Integrity, TheProgramsOwnWritesCheckClean) {
    EXPECT_EQ(findings(env->db()), QStringList());
}

TEST_P(Integrity, EachKindOfDamageIsFoundByItsRecord) {
    const Db &db = env->db();
    const struct {
        const char *damage;
        const char *finding;
    } cases[] = {
        {"update xjx_xyb set yfkje=900 where sfzh='110101199003071234'",
         "balance 110101199003071234"},
        {"update xjx_xyb set bkje=0 where sfzh='110101199003071234'", "balance 110101199003071234"},
        {"update jx_fymxb set je=999 where djh='CW3'", "receipt-total CW3"},
        {"delete from jx_fymxb where djh='CW2'", "receipt-without-lines CW2"},
        {"insert into jx_fymxb(djh,mc,je) values('CW9','学费',10)", "lines-without-receipt CW9"},
        {"update jx_fyb set sfzh='999' where djh='CW3'", "receipt-of-unknown-student CW3"},
        {"update x_khqkmxb set yhkje=0 where zddh='QK1'", "debt QK1"},
        {"update x_khqkmxb set whkje=1000 where zddh='QK1'", "debt QK1"},
        // The flag put back by hand and the commission settled again: paid twice.
        {"update xjx_xyb set tcjs3='否' where sfzh='110101199003071234'", nullptr},
        {"insert into jx_czjl(lx,dx,qz,hz) values('提成结算','1条','', "
         "'sfzh=110101199003071234; kmmc=科目三; jlxm=赵教练; tcje=50; tcjs3=是')",
         "commission-settled-twice 110101199003071234"},
        {"update x_gmsjb set je=null where djh='HK2'", "purchase-without-amount HK2"},
        {"insert into x_bzb(bzsm) values('练车')", "remembered-twice 练车"},
        {"insert into x_kmmcb(kmmc) values('科目二')", "remembered-twice 科目二"},
        {"drop index ux_x_gmsjb_djh", nullptr},
        {"insert into x_gmsjb(djh,je) values('HK1',10)", "duplicate-number HK1"},
        // A number used twice, as a database made before the unique index could hold it.
        {"drop index ux_jx_fybzc_djh", nullptr},
        {"insert into jx_fybzc(djh,zje) values('ZC1',10)", nullptr},
        {"insert into jx_fybzc(djh,zje) values('ZC1',20)", "duplicate-number ZC1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.damage);
        ASSERT_TRUE(execSql(db, QString::fromUtf8(c.damage)));
        if (c.finding) EXPECT_TRUE(findings(db).contains(QString::fromUtf8(c.finding)));
    }
}

// An opening amount typed for an ID number nobody registered yet, then a receipt of
// another kind that registers the student: the new student's columns count both.
TEST_P(Integrity, AReceiptThatRegistersAStudentCountsTheOpeningAmountsAlreadyThere) {
    const Db &db = env->db();
    const QString id = "110101199003075672";
    ASSERT_TRUE(finance::addOpening(db, {id, "王六", "200", "总校区", "否"}));
    auto makeUp = validReceipt("CW7", "100", id);
    makeUp.studentName = "王六";
    makeUp.feeKind = "是";
    auto saved = finance::saveFeeReceipt(db, makeUp, newReceipt());
    ASSERT_TRUE(saved) << saved.message().toStdString();
    ASSERT_TRUE(saved->studentRegistered);
    EXPECT_EQ(studentMoney(db, "yfkje", id), "200");
    EXPECT_EQ(studentMoney(db, "bkje", id), "100");
    EXPECT_EQ(findings(db), QStringList());
}

TEST_P(Integrity, RepairRecomputesOnlyTheBalancesAndSaysWhat) {
    const Db &db = env->db();
    ASSERT_TRUE(execSql(db, "update xjx_xyb set yfkje=0, qkje=0 where sfzh='110101199003071111'"));
    ASSERT_TRUE(execSql(db, "update x_khqkmxb set yhkje=0 where zddh='QK1'"));
    auto report = finance::checkIntegrity(db);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->studentsOutOfBalance, QStringList{"110101199003071111"});
    auto repaired = finance::repairBalances(db, report->studentsOutOfBalance);
    ASSERT_TRUE(repaired) << repaired.message().toStdString();
    ASSERT_EQ(repaired->size(), 1);
    EXPECT_EQ(repaired->first(), "110101199003071111\tyfkje 0 -> 1000, qkje 0 -> 1500");
    // The debt is not a balance column: still reported.
    EXPECT_EQ(findings(db), QStringList{"debt QK1"});
}

QV_BOTH_BACKENDS(Integrity);
