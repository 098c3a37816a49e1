// A receipt deleted on one workstation while another takes money from the same student,
// and opening amounts entered meanwhile: the stored balance counts exactly what is left.
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "fee_query_support.h"
#include "finance/fee_queries.h"
#include "finance/opening_balances.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::finance;
using namespace qv::test::fees;
using qv::test::BackendTest;

namespace {

const QString kId = QStringLiteral("110101199003071234");
constexpr int kRounds = 12;

// A tuition receipt stored the way the fee window stores one: in a transaction that
// locks the student, writes the header and recomputes the balance.
QString takeMoney(const Db &db, const QString &djh) {
    Transaction t(db);
    if (auto s = lockStudents(db, {kId}); !s) return s.message;
    Query q(db,
            "insert into jx_fyb(djh,djrq,sqr,sfzh,zje,sfbk,sfzf,fybz) "
            "values(:d,:r,'张三',:s,100,'否','否','收入')");
    q.bind(":d", djh);
    q.bindDate(":r", QDate(2024, 3, 5));
    q.bind(":s", kId);
    if (!q.exec()) return q.error();
    if (auto s = updateBalance(db, kId, FeeKind::Tuition); !s) return s.message;
    return t.commit() ? QString() : QStringLiteral("commit failed");
}

void workstation(const DbConfig &config, const QString &name, bool deletes, std::barrier<> &sync,
                 QStringList &errors) {
    {
        auto db = Db::open(config, name);
        if (!db) errors << db.message();
        for (int i = 0; i < kRounds; ++i) {
            sync.arrive_and_wait();
            if (!db) continue;
            QString error;
            if (deletes) {
                if (auto s = deleteReceipt(*db, QStringLiteral("OLD%1").arg(i)); !s)
                    error = s.message;
                // Opening amounts of the other kinds arrive in the first two rounds.
                const QString kind = i % 2 ? QStringLiteral("是") : QStringLiteral("其它");
                if (error.isEmpty() && i < 2)
                    if (auto s = addOpening(*db, {kId, "张三", "10", "总校区", kind}); !s)
                        error = s.message;
            } else {
                error = takeMoney(*db, QStringLiteral("NEW%1").arg(i));
            }
            if (!error.isEmpty()) errors << error;
        }
    }
    Db::close(name);
}

}  // namespace

class FeeQueryConcurrency : public BackendTest {};

TEST_P(FeeQueryConcurrency, DeletingWhileAnotherWorkstationTakesMoneyKeepsTheBalanceRight) {
    const Db &db = env->db();
    addStudent(db, {QStringLiteral("张三"), kId, "5000"});
    for (int i = 0; i < kRounds; ++i)
        addReceipt(db, {QStringLiteral("OLD%1").arg(i), "张三", kId, "100"});
    ASSERT_TRUE(refreshBalance(db, kId));

    const DbConfig config = env->dbhouse().centralConfig(env->server());
    std::barrier<> sync(2);
    QStringList errorsA, errorsB;
    std::thread a(workstation, config, QStringLiteral("feeq_ws_a"), true, std::ref(sync),
                  std::ref(errorsA));
    std::thread b(workstation, config, QStringLiteral("feeq_ws_b"), false, std::ref(sync),
                  std::ref(errorsB));
    a.join();
    b.join();
    EXPECT_TRUE(errorsA.isEmpty()) << errorsA.join('\n').toStdString();
    EXPECT_TRUE(errorsB.isEmpty()) << errorsB.join('\n').toStdString();

    // Every old receipt gone, every new one counted; one opening amount of each other kind.
    EXPECT_EQ(count(db, "select count(*) from jx_fyb where djh like 'OLD%'"), 0);
    EXPECT_EQ(balances(db, kId),
              QStringLiteral("%1/%2/10/10").arg(100 * kRounds).arg(5000 - 100 * kRounds));
}

QV_BOTH_BACKENDS(FeeQueryConcurrency);
