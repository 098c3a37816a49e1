/*
 * Tests nextDocumentNumber, releaseDocumentNumber and clearEndedWorkstations on each backend, and
 * under real threads when a PostgreSQL server is configured. A number is a two-letter prefix, the
 * yymmdd day, the operator code and a three- or five-digit sequence. The sequence continues past
 * the highest number stored in the kind's own table or reserved in x_djhyl under that table's
 * name. Reservations carry the drawing workstation's id in gzz. Releasing and clearing touch only
 * rows of this workstation or of ended ones, and leave the history tables alone.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <future>

#include "app/docnumber.h"
#include "app/workstation.h"
#include "schema/ddl.h"
#include "schema/tables.h"
#include "support/test_env.h"

using namespace qv;
using qv::test::BackendTest;

namespace {
// A fixed day, so every expected number carries 240305; kDay.addDays(1) gives 240306.
const QDate kDay(2024, 3, 5);

// Saves a receipt in jx_fyb, the table the Receipt maximum is read from, so later draws must
// continue past djh.
void storeReceipt(const Db &db, const QString &djh) {
    Query q(db, "insert into jx_fyb(djh,sfzf) values(:djh,'否')");
    q.bind(":djh", djh);
    // ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on.
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
}
}  // namespace

class DocNumbers : public BackendTest {};

TEST_P(DocNumbers, ReceiptsOfTheDayRunFromOne) {
    auto first = nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay);
    ASSERT_TRUE(first) << first.message().toStdString();
    // CW, then 240305 for the day, 001 for the operator and 001 as the first sequence value.
    EXPECT_EQ(*first, "CW240305001001");
    storeReceipt(env->db(), *first);
    auto second = nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay);
    EXPECT_EQ(*second, "CW240305001002");
    // Another operator and another day start again.
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Receipt, "002", kDay), "CW240305002001");
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay.addDays(1)),
              "CW240306001001");
}

TEST_P(DocNumbers, FiveDigitKindsContinueFromTheStoredMaximum) {
    // Repayments read their maximum from x_hkb: a stored 00009 makes the next draw 00010.
    Query q(env->db(), "insert into x_hkb(zddh) values(:z)");
    q.bind(":z", "HK24030500100009");
    ASSERT_TRUE(q.exec());
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Repayment, "001", kDay), "HK24030500100010");
    // Training-hour purchases share the prefix but not the table.
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::TrainingHours, "001", kDay),
              "HK24030500100001");
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Arrears, "001", kDay), "QK24030500100001");
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Coach, "001", kDay), "JL24030500100001");
    // Expense and PassRate use a three-digit sequence like receipts.
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Expense, "001", kDay), "ZC240305001001");
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::PassRate, "001", kDay), "HG240305001001");
}

// Nothing is saved between the draws, so the second draw only moves on because the first left a
// reservation.
TEST_P(DocNumbers, DrawnButUnsavedNumbersAreNotHandedOutTwice) {
    auto a = nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay);
    auto b = nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay);
    EXPECT_EQ(*a, "CW240305001001");
    EXPECT_EQ(*b, "CW240305001002");
}

TEST_P(DocNumbers, AMaximumThatIsNotANumberStopsTheDraw) {
    // The tail after the operator code is not numeric, so no maximum can be computed; the draw
    // fails and its message quotes the tail.
    storeReceipt(env->db(), "CW240305001x1y");
    auto r = nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.message().contains("x1y")) << r.message().toStdString();
}

TEST_P(DocNumbers, TheLastNumberOfTheDayIsReportedNotWrapped) {
    // 999 is the last three-digit value, so the next draw fails instead of yielding 000 or a
    // four-digit 1000.
    storeReceipt(env->db(), "CW240305001999");
    auto r = nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay);
    EXPECT_FALSE(r);
}

TEST_P(DocNumbers, TwoWorkstationsDrawingAtOnceGetDifferentNumbers) {
    Db second = env->secondConnection("workstation2");
    ASSERT_TRUE(second.isValid());
    QStringList got;
    for (int i = 0; i < 20; ++i) {
        // Interleave the two connections: each sees the other's reservations.
        got << *nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay);
        got << *nextDocumentNumber(second, DocKind::Receipt, "001", kDay);
    }
    got.removeDuplicates();
    // 20 rounds of 2 draws: any duplicate would leave fewer than 40 after removeDuplicates.
    EXPECT_EQ(got.size(), 40);
}

TEST_P(DocNumbers, ADrawContinuesAfterTheHighestNumberReservedElsewhere) {
    // Another workstation holds a purchase number it has not saved yet.
    Query held(env->db(),
               "insert into x_djhyl(bm,djh,qcrq,gzz) "
               "values('x_gmsjb','HK24030500100500',:q,'elsewhere#1')");
    // The reservation is filed under x_gmsjb, so TrainingHours continues at 00501. Repayment,
    // whose table is x_hkb, starts at 00001.
    held.bindDate(":q", kDay);
    ASSERT_TRUE(held.exec()) << held.error().toStdString();
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::TrainingHours, "001", kDay),
              "HK24030500100501");
    // Repayments share the prefix, not the reservations.
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Repayment, "001", kDay), "HK24030500100001");
}

TEST_P(DocNumbers, ANumberGivenBackIsTheNextOneDrawn) {
    // A fee window opened and closed without saving gives its number back.
    auto drawn = nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay);
    ASSERT_TRUE(drawn);
    ASSERT_TRUE(releaseDocumentNumber(env->db(), DocKind::Receipt, *drawn));
    // Releasing drops the reservation, so the same number is drawn again.
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay), *drawn);

    // A stored receipt keeps its number whatever happens to the reservation.
    storeReceipt(env->db(), *drawn);
    ASSERT_TRUE(releaseDocumentNumber(env->db(), DocKind::Receipt, *drawn));
    // Once the receipt is stored, the jx_fyb maximum alone decides, so the next draw is 002 even
    // after the release.
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay), "CW240305001002");
}

TEST_P(DocNumbers, ANumberHeldByAnotherWorkstationIsNotGivenBackByThisOne) {
    auto drawn = nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay);
    ASSERT_TRUE(drawn);
    // Re-labels the reservation as another workstation's. The release below still reports success
    // but keeps the row, so 001 stays taken.
    Query other(env->db(), "update x_djhyl set gzz='elsewhere#1' where djh=:d");
    other.bind(":d", *drawn);
    ASSERT_TRUE(other.exec());
    ASSERT_TRUE(releaseDocumentNumber(env->db(), DocKind::Receipt, *drawn));
    EXPECT_EQ(*nextDocumentNumber(env->db(), DocKind::Receipt, "001", kDay), "CW240305001002");
}

namespace {
// Returns -1 when the query fails or yields no row, so an error is not mistaken for a count of 0.
// The table name is spliced in with arg because a bound placeholder cannot name a table.
qlonglong rowsHeldBy(const Db &db, const QString &table, const QString &gzz) {
    Query q(db, QStringLiteral("select count(*) from %1 where gzz=:g").arg(table));
    q.bind(":g", gzz);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

// Gives a workstation one reservation in x_djhyl and one work row in xjx_dyb under the same gzz,
// so each table should hold exactly one row for it.
void hold(const Db &db, const QString &gzz, const QString &djh, const QDate &day) {
    Query r(db, "insert into x_djhyl(bm,djh,qcrq,gzz) values('jx_fyb',:d,:q,:g)");
    r.bind(":d", djh);
    r.bindDate(":q", day);
    r.bind(":g", gzz);
    ASSERT_TRUE(r.exec()) << r.error().toStdString();
    Query w(db, "insert into xjx_dyb(gzz,xh,xyxm) values(:g,1,'张三')");
    w.bind(":g", gzz);
    ASSERT_TRUE(w.exec()) << w.error().toStdString();
}
}  // namespace

TEST_P(DocNumbers, WhatEndedWorkstationsLeftBehindIsClearedAndTheLiveOnesKeepTheirs) {
    const QDate today = QDate::currentDate();
    // section('#', 0, 0) keeps the part of the id before the first '#'.
    const QString me = workstationId();
    // A process of this machine that has ended: its id is past any running process.
    const QString ended = me.section('#', 0, 0) + QStringLiteral("#2147483646");
    hold(env->db(), me, "CW-ME", today);
    hold(env->db(), ended, "CW-ENDED", today);
    hold(env->db(), "othermachine#77", "CW-OTHER", today);
    // Yesterday's reservations can never be drawn again, whoever holds them.
    Query y(env->db(), "insert into x_djhyl(bm,djh,qcrq,gzz) values('jx_fyb','CW-OLD',:q,:g)");
    y.bindDate(":q", today.addDays(-1));
    y.bind(":g", me);
    ASSERT_TRUE(y.exec());

    // On the server another workstation is connected under its own name.
    std::optional<Db> otherLive;
    // Only PostgreSQL gets a live connection named othermachine#77. The counts below are the same
    // on both backends, so a foreign machine's rows are kept either way.
    if (GetParam() == Backend::Postgres) {
        DbConfig c = env->dbhouse().centralConfig(env->server());
        c.applicationName = QStringLiteral("othermachine#77");
        auto db = Db::open(c, QStringLiteral("live_other"));
        ASSERT_TRUE(db) << db.message().toStdString();
        otherLive = *db;
    }

    auto cleared = clearEndedWorkstations(env->db(), today);
    ASSERT_TRUE(cleared) << cleared.message().toStdString();
    EXPECT_EQ(*cleared, 3);  // the ended one's reservation and work row, yesterday's number
    for (const char *table : {"x_djhyl", "xjx_dyb"}) {
        // me also held CW-OLD, but that row was yesterday's and is gone, leaving 1.
        EXPECT_EQ(rowsHeldBy(env->db(), table, me), 1) << table;
        EXPECT_EQ(rowsHeldBy(env->db(), table, ended), 0) << table;
        EXPECT_EQ(rowsHeldBy(env->db(), table, "othermachine#77"), 1) << table;
    }
    // Closes the named connection only if it was opened above.
    if (otherLive) Db::close(QStringLiteral("live_other"));
}

// The audit trail and the operator log name the workstation too, as a record of where
// something happened: clearing up after an ended workstation must never touch them.
TEST_P(DocNumbers, HistoryOfEndedWorkstationsIsNeverCleared) {
    const QString ended = workstationId().section('#', 0, 0) + QStringLiteral("#2147483646");
    Query log(env->db(),
              "insert into yhczrz(yhmc,sbsj,xbsj,drq,gzz) values('li','登录时间：08:00:00',"
              "'退出时间：09:00:00',:d,:g)");
    log.bindDate(":d", QDate::currentDate());
    log.bind(":g", ended);
    ASSERT_TRUE(log.exec()) << log.error().toStdString();
    Query trail(env->db(),
                "insert into jx_czjl(czsj,czy,gzz,lx,dx,qz,hz) "
                "values(:t,'li',:g,'收款单据删除','CW1','zje=100','')");
    trail.bind(":t", dbv::dateTime(GetParam(), QDateTime::currentDateTime()));
    trail.bind(":g", ended);
    ASSERT_TRUE(trail.exec()) << trail.error().toStdString();
    // Gives the clean-up a row it must remove, so the kept history rows show it ran and spared
    // them.
    hold(env->db(), ended, "CW-ENDED", QDate::currentDate());

    // Called without a day here, so the clean-up works from its own default.
    auto cleared = clearEndedWorkstations(env->db());
    ASSERT_TRUE(cleared) << cleared.message().toStdString();
    EXPECT_EQ(rowsHeldBy(env->db(), "x_djhyl", ended), 0);
    EXPECT_EQ(rowsHeldBy(env->db(), "yhczrz", ended), 1);
    EXPECT_EQ(rowsHeldBy(env->db(), "jx_czjl", ended), 1);
}

// Every table with a workstation column is either one the clean-up may empty or a
// record it must keep: a new table has to be put on one side or the other.
TEST(Workstations, EveryTableWithAWorkstationColumnIsWorkOrHistory) {
    const QStringList history{"yhczrz", "jx_czjl"};
    QStringList unplaced;
    for (const auto *tables : {&schema::centralTables(), &schema::programTables()})
        for (const schema::Table &t : *tables)
            for (const schema::Column &c : t.columns)
                if (QLatin1String(c.name) == QLatin1String("gzz")) {
                    const QString name = QString::fromLatin1(t.name);
                    if (!workstationWorkTables().contains(name) && !history.contains(name))
                        unplaced << name;
                    // A table listed on both sides fails as well as one listed on neither.
                    EXPECT_FALSE(workstationWorkTables().contains(name) && history.contains(name))
                        << t.name;
                }
    EXPECT_TRUE(unplaced.isEmpty()) << unplaced.join(",").toStdString();
}

QV_BOTH_BACKENDS(DocNumbers);

// Real concurrency on the server: two threads, each with its own connection,
// drawing as fast as they can.
TEST(DocNumbersOnServer, ConcurrentDrawsFromTwoConnectionsNeverCollide) {
    // Without a configured server the test is skipped rather than failed.
    if (!qv::test::postgresConfigured()) GTEST_SKIP() << "no PostgreSQL server for tests";
    qv::test::TestEnv env(Backend::Postgres);
    ASSERT_TRUE(env.ok()) << env.error().toStdString();
    const DbConfig config = env.dbhouse().centralConfig(env.server());
    // Each thread opens its own named connection from the copied config. The inner block ends the
    // handle before Db::close removes that name.
    auto draw = [config](int worker) {
        QStringList numbers;
        const QString name = QStringLiteral("draw%1").arg(worker);
        {
            auto db = Db::open(config, name);
            // An open failure returns an empty list, which the count of 200 below then catches.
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
    // 2 workers × 100 draws, sorted, running 001 to 200: none was duplicated or skipped.
    EXPECT_EQ(all.last(), "CW240305007200");
}

// Eight workstations on the server drawing 10,000 numbers between them, as fast as they
// can: every number of the series handed out once, none skipped.
TEST(DocNumbersOnServer, EightWorkersDrawTenThousandNumbersNoneTwiceNoneLost) {
    if (!qv::test::postgresConfigured()) GTEST_SKIP() << "no PostgreSQL server for tests";
    qv::test::TestEnv env(Backend::Postgres);
    ASSERT_TRUE(env.ok()) << env.error().toStdString();
    const DbConfig config = env.dbhouse().centralConfig(env.server());
    // 8 × 1250 = 10,000 draws, which still fit the five-digit sequence, ending at 10000.
    constexpr int kWorkers = 8, kEach = 1250;
    auto draw = [config](int worker) {
        QStringList numbers, errors;
        const QString name = QStringLiteral("draw8_%1").arg(worker);
        {
            auto db = Db::open(config, name);
            // An open failure comes back as the worker's one error, so the empty-errors check
            // reports it.
            if (!db) return qMakePair(numbers, QStringList{db.message()});
            for (int i = 0; i < kEach; ++i) {
                auto n = nextDocumentNumber(*db, DocKind::TrainingHours, "008", kDay);
                if (n)
                    numbers << *n;
                else
                    errors << n.message();
            }
        }
        Db::close(name);
        return qMakePair(numbers, errors);
    };
    std::vector<std::future<QPair<QStringList, QStringList>>> workers;
    for (int w = 0; w < kWorkers; ++w) workers.push_back(std::async(std::launch::async, draw, w));
    QStringList all, errors;
    for (auto &w : workers) {
        const auto [numbers, failed] = w.get();
        all += numbers;
        errors += failed;
    }
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(all.size(), kWorkers * kEach);
    const QSet<QString> drawn(all.begin(), all.end());
    EXPECT_EQ(drawn.size(), all.size()) << "a number was handed out twice";
    QStringList lost;
    for (int i = 1; i <= kWorkers * kEach; ++i) {
        // Pads i to five digits, so 42 becomes HK24030500800042.
        const QString n = QStringLiteral("HK240305008%1").arg(i, 5, 10, QLatin1Char('0'));
        if (!drawn.contains(n)) lost << n;
    }
    // Lists at most ten skipped numbers and streams the full count.
    EXPECT_EQ(lost.mid(0, 10), QStringList()) << lost.size() << " numbers skipped";
    // Every draw left a reservation filed under x_gmsjb and none was released, so the count must
    // equal the draws.
    Query reserved(env.db(), "select count(*) from x_djhyl where bm= :bm");
    reserved.bind(":bm", QStringLiteral("x_gmsjb"));
    ASSERT_TRUE(reserved.exec() && reserved.next());
    EXPECT_EQ(reserved.value(0).toInt(), kWorkers * kEach);
}
