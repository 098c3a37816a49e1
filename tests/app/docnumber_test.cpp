#include <gtest/gtest.h>

#include <future>

#include "app/docnumber.h"
#include "support/test_env.h"

using namespace qv;
using qv::test::BackendTest;

namespace {
const QDate kDay(2024, 3, 5);

void storeReceipt(const Db &db, const QString &djh)
{
    Query q(db, "insert into jx_fyb(djh,sfzf) values(:djh,'否')");
    q.bind(":djh", djh);
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}
}  // namespace

class DocNumbers : public BackendTest {};

TEST_P(DocNumbers, ReceiptsOfTheDayRunFromOne)
{
    auto first = nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay);
    ASSERT_TRUE(first) << first.message().toStdString();
    EXPECT_EQ(*first, "CW240305001001");
    storeReceipt(env->db(), *first);
    auto second = nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay);
    EXPECT_EQ(*second, "CW240305001002");
    // Another operator and another day start again.
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Receipt, "002", kDay), "CW240305002001");
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay.addDays(1)),
              "CW240306001001");
}

TEST_P(DocNumbers, FiveDigitKindsContinueFromTheStoredMaximum)
{
    Query q(env->db(), "insert into x_hkb(zddh) values(:z)");
    q.bind(":z", "HK24030500100009");
    ASSERT_TRUE(q.exec());
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Repayment, "001", kDay), "HK24030500100010");
    // Training-hour purchases share the prefix but not the table.
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::TrainingHours, "001", kDay),
              "HK24030500100001");
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Arrears, "001", kDay), "QK24030500100001");
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Coach, "001", kDay), "JL24030500100001");
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Expense, "001", kDay), "ZC240305001001");
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::PassRate, "001", kDay), "HG240305001001");
}

TEST_P(DocNumbers, DrawnButUnsavedNumbersAreNotHandedOutTwice)
{
    auto a = nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay);
    auto b = nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay);
    EXPECT_EQ(*a, "CW240305001001");
    EXPECT_EQ(*b, "CW240305001002");
}

TEST_P(DocNumbers, AMaximumThatIsNotANumberStopsTheDraw)
{
    storeReceipt(env->db(), "CW240305001x1y");
    auto r = nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.message().contains("x1y")) << r.message().toStdString();
}

TEST_P(DocNumbers, TheLastNumberOfTheDayIsReportedNotWrapped)
{
    storeReceipt(env->db(), "CW240305001999");
    auto r = nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay);
    EXPECT_FALSE(r);
}

TEST_P(DocNumbers, TwoWorkstationsDrawingAtOnceGetDifferentNumbers)
{
    Db second = env->secondConnection("workstation2");
    ASSERT_TRUE(second.isValid());
    QStringList got;
    for (int i = 0; i < 20; ++i) {
        // Interleave the two connections: each sees the other's reservations.
        got << *nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay);
        got << *nextDocumentNumber(second, DocKind::Receipt, "001", kDay);
    }
    got.removeDuplicates();
    EXPECT_EQ(got.size(), 40);
}

QV_BOTH_BACKENDS(DocNumbers);

// Real concurrency on the server: two threads, each with its own connection,
// drawing as fast as they can.
TEST(DocNumbersOnServer, ConcurrentDrawsFromTwoConnectionsNeverCollide)
{
    if (!qv::test::postgresConfigured()) GTEST_SKIP() << "no PostgreSQL server for tests";
    qv::test::TestEnv env(Backend::Postgres);
    ASSERT_TRUE(env.ok()) << env.error().toStdString();
    const DbConfig config = env.dbhouse().centralConfig(env.server());
    auto draw = [config](int worker) {
        QStringList numbers;
        const QString name = QStringLiteral("draw%1").arg(worker);
        {
            auto db = Db::open(config, name);
            if (!db) return numbers;
            for (int i = 0; i < 100; ++i)
                if (auto n = nextDocumentNumber(*db, DocKind::Receipt, "007", kDay)) numbers << *n;
        }
        Db::close(name);
        return numbers;
    };
    auto a = std::async(std::launch::async, draw, 1);
    auto b = std::async(std::launch::async, draw, 2);
    QStringList all = a.get() + b.get();
    EXPECT_EQ(all.size(), 200);
    all.removeDuplicates();
    EXPECT_EQ(all.size(), 200);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all.first(), "CW240305007001");
    EXPECT_EQ(all.last(), "CW240305007200");
}
