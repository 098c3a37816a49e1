// Drop-outs: one record per ID number, the student's drop-out flag with it, the notice's
// print table; all or nothing.

#include "training/dropouts.h"

#include <chrono>
#include <thread>

#include "app/audit.h"
#include "app/helpers.h"
#include "students/balance.h"
#include "support/test_env.h"
#include "support/workstations.h"
#include "training_support.h"

namespace qv::test {
namespace {

using namespace qv::training;

const QString kId = QStringLiteral("110101199003071234");

class Dropouts : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        addCurrent(env->db(), kId, "张三", QDate(2024, 3, 1), {{"bkcx", "C1"}, {"sftx", "否"}});
    }
    Dropout dropout(const QString &amount = "300") const {
        return {"张三", kId, "2024-03-01", "C1", "搬家", amount, "2024-05-06"};
    }
    QString flag() const {
        return cell(env->db(), "select sftx from xjx_xyb where sfzh=:s", {{"s", kId}});
    }
};

TEST_P(Dropouts, ChecksNameIdAndAmountFirstAndNameTheBox) {
    const struct {
        Dropout d;
        QString message;
        QString control;
    } cases[] = {
        {{"", kId, "", "", "", "1", ""}, texts::kDropoutNameEmpty, "Edit1"},
        {{"张三", "", "", "", "", "1", ""}, texts::kDropoutIdEmpty, "Edit2"},
        {{"张三", kId, "", "", "", " ", ""}, texts::kDropoutAmountEmpty, "Edit5"},
        {{"张三", kId, "", "", "", "三百", ""}, texts::kDropoutAmountWrong, "Edit5"},
        {{"张三", kId, "", "", "", "-300", ""}, texts::kDropoutAmountNegative, "Edit5"},
        // Without its date a drop-out would be missing from every list of a period.
        {{"张三", kId, "", "", "", "300", " "}, texts::kDropoutDateEmpty, "Edit6"},
        {{"张三", kId, "", "", "", "300", "2024-02-30"}, "日期不是有效的日期！", "Edit6"},
    };
    for (const auto &k : cases) {
        auto r = saveDropout(env->db(), k.d, "admin");
        EXPECT_EQ(r.message(), k.message);
        EXPECT_EQ(r.status().control, k.control);
    }
    EXPECT_EQ(count(env->db(), "x_txb"), 0);
    EXPECT_EQ(flag(), "否");
}

TEST_P(Dropouts, SavingAgainReplacesTheRecordAndSaysItWasAChange) {
    auto first = saveDropout(env->db(), dropout("300"), "管理员");
    ASSERT_TRUE(first.ok()) << first.message().toStdString();
    EXPECT_EQ(*first, DropoutSaved::Added);
    EXPECT_EQ(flag(), "是");
    auto second = saveDropout(env->db(), dropout("450.5"), "管理员");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, DropoutSaved::Replaced);
    EXPECT_EQ(count(env->db(), "x_txb"), 1);
    Query q(env->db(), QStringLiteral("select * from x_txb where sfzh=:s"));
    q.bind(":s", kId);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.money("tkje").toText(), "450.5");
    EXPECT_EQ(q.date("drq"), "2024-05-06");
    EXPECT_EQ(q.date("bmrq"), "2024-03-01");
    EXPECT_EQ(q.text("czy"), "管理员");
    // Each save is in the audit trail.
    EXPECT_EQ(count(env->db(), "jx_czjl", "lx like :k", {{"k", "学员退学%"}}), 2);
}

TEST_P(Dropouts, DeletingClearsTheFlagSoTheDropOutConditionNoLongerFindsHim) {
    ASSERT_TRUE(saveDropout(env->db(), dropout(), "admin").ok());
    auto dropped = [&] {
        return count(env->db(), "xjx_xyb", "sftx=:t and sfzh=:s", {{"t", "是"}, {"s", kId}});
    };
    EXPECT_EQ(dropped(), 1);
    ASSERT_TRUE(deleteDropout(env->db(), kId).ok);
    EXPECT_EQ(dropped(), 0);
    EXPECT_EQ(flag(), "否");
    EXPECT_EQ(count(env->db(), "x_txb"), 0);
}

// The student editor replaces the student's row (delete, then insert) in one transaction.
// A drop-out saved or deleted meanwhile waits for the save and then changes the row it
// wrote; a delete used to find the old row gone and leave the student flagged with no
// record.
TEST_P(Dropouts, ASaveOrDeleteDuringAStudentSaveChangesTheSavedRow) {
    const struct {
        bool recorded;  // a drop-out exists before
        bool save;      // the drop-out window saves (else deletes)
        QString flag;
        qint64 records;
    } cases[] = {
        {true, false, "否", 0},
        {false, true, "是", 1},
    };
    for (const auto &c : cases) {
        run(env->db(), "delete from x_txb");
        run(env->db(), "update xjx_xyb set sftx=:t", {{"t", c.recorded ? "是" : "否"}});
        if (c.recorded) {
            ASSERT_TRUE(saveDropout(env->db(), dropout(), "admin").ok());
        }
        const QString editorFlag = c.recorded ? "是" : "否";  // what the editor's form holds
        const auto errors = runTwoWorkstations(
            env->dbhouse().centralConfig(env->server()), "dropout", 1,
            [&](const Db &db, int which, int) -> QString {
                if (which == 0) {  // the drop-out window, a moment after the save began
                    std::this_thread::sleep_for(std::chrono::milliseconds(150));
                    if (c.save) return saveDropout(db, dropout(), "admin").message();
                    return deleteDropout(db, kId).message;
                }
                auto tx = Transaction::begin(db);  // the editor's save, as it locks and writes
                if (!tx) return tx.message();
                if (Status s = students::lockStudents(*tx, {kId}); !s) return s.message;
                Query del(*tx, QStringLiteral("delete from xjx_xyb where sfzh= :s"));
                del.bind(QStringLiteral(":s"), kId);
                Query ins(*tx, QStringLiteral("insert into xjx_xyb(xyxm,sfzh,bkcx,sftx) "
                                              "values('张三',:s,'C1',:t)"));
                ins.bind(QStringLiteral(":s"), kId);
                ins.bind(QStringLiteral(":t"), editorFlag);
                if (!del.exec() || !ins.exec()) return del.error() + ins.error();
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                return tx->commit().message;
            });
        EXPECT_TRUE(errors[0].isEmpty()) << errors[0].join('\n').toStdString();
        EXPECT_TRUE(errors[1].isEmpty()) << errors[1].join('\n').toStdString();
        EXPECT_EQ(flag(), c.flag) << c.save;
        EXPECT_EQ(count(env->db(), "x_txb"), c.records) << c.save;
    }
}

TEST_P(Dropouts, AFailureHalfwayLeavesNeitherRecordNorFlag) {
    // The audit trail cannot be written: the whole drop-out must stay unrecorded.
    ASSERT_TRUE(execSql(env->db(), "drop table jx_czjl").ok);
    EXPECT_FALSE(saveDropout(env->db(), dropout(), "admin").ok());
    EXPECT_EQ(count(env->db(), "x_txb"), 0);
    EXPECT_EQ(flag(), "否");
}

TEST_P(Dropouts, AFailedDeleteKeepsRecordAndFlag) {
    ASSERT_TRUE(saveDropout(env->db(), dropout(), "admin").ok());
    ASSERT_TRUE(execSql(env->db(), "drop table jx_czjl").ok);
    EXPECT_FALSE(deleteDropout(env->db(), kId).ok);
    EXPECT_EQ(count(env->db(), "x_txb"), 1);
    EXPECT_EQ(flag(), "是");
}

TEST_P(Dropouts, ListMatchesNameOrIdFromTheStartWithinTheDatesAndTotalsExactly) {
    addCurrent(env->db(), "220101199001010022", "李四", QDate(2024, 1, 1));
    ASSERT_TRUE(saveDropout(env->db(), dropout("0.1"), "admin").ok());
    ASSERT_TRUE(saveDropout(env->db(),
                            {"李四", "220101199001010022", "", "C2", "", "0.2", "2024-06-01"},
                            "admin")
                    .ok());
    const struct {
        QString text, from, to;
        QStringList names;
        QString total;
    } cases[] = {{"", "", "", {"张三", "李四"}, "0.3"},
                 {"2201", "", "", {"李四"}, "0.2"},
                 {"张", "", "", {"张三"}, "0.1"},
                 {"", "2024-05-07", "", {"李四"}, "0.2"},
                 {"", "", "2024-05-06 23:59:59", {"张三"}, "0.1"}};
    for (const auto &k : cases) {
        auto c =
            dropoutList({k.text, {k.from, "Edit2", "退学日期从"}, {k.to, "Edit3", "退学日期到"}});
        ASSERT_TRUE(c.ok()) << c.message().toStdString();
        EXPECT_EQ(listed(env->db(), "x_txb", *c, "xyxm"), k.names) << k.text.toStdString();
        EXPECT_EQ(dropoutTotal(env->db(), *c)->toText(), k.total);
    }
}

TEST_P(Dropouts, NoticeTableHoldsThisDropOutWithTheRefundInCapitals) {
    run(env->local(), "insert into x_txbdy(sfzh,xyxm) values('old','旧的')");
    ASSERT_TRUE(fillDropoutNotice(env->local(), dropout("1200.5"), "admin").ok);
    Query q(env->local(), QStringLiteral("select * from x_txbdy"));
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.text("sfzh"), kId);
    EXPECT_EQ(q.text("tkje"), "1200.5");
    EXPECT_EQ(q.text("jedx"), amountInCapitals("1200.5"));
    EXPECT_EQ(q.text("drq"), "2024-05-06");
    EXPECT_FALSE(q.next());
    // Printing stores nothing.
    EXPECT_EQ(count(env->db(), "x_txb"), 0);
}

QV_BOTH_BACKENDS(Dropouts);

}  // namespace
}  // namespace qv::test
