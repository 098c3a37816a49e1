// Two workstations taking money at the same moment, each on its own connection and
// thread: every receipt gets its own number and every balance counts every receipt.
#include <gtest/gtest.h>

#include <QSet>
#include <QThread>
#include <barrier>
#include <future>
#include <mutex>
#include <thread>

#include "app/docnumber.h"
#include "fee_support.h"
#include "students/student_record.h"

using namespace qv;
using namespace qv::finance;
using namespace qv::students;
using namespace qv::test;
using qv::test::BackendTest;

namespace {

struct Workstation {
    QStringList numbers;
    QStringList errors;
    QStringList wrongBalances;  // rounds after which the stored balance missed a receipt
    Money paidToOld, paidToNew;
};

QString balanceAfterRound(const Db &db, const QString &sfzh) {
    Query paid(db, "select sum(zje) from jx_fyb where sfzh=:s and sfbk='否'");
    paid.bind(":s", sfzh);
    Query stored(db, "select yfkje from xjx_xyb where sfzh=:s");
    stored.bind(":s", sfzh);
    if (!paid.exec() || !paid.next() || !stored.exec() || !stored.next()) return "?";
    const Money sum = dbv::money(paid.value(0));
    const Money kept = dbv::money(stored.value(0));
    return sum == kept ? QString() : kept.toText() + " instead of " + sum.toText();
}

// One workstation: its own connection, opened and closed in its own thread. Both save
// one receipt a round, starting together; the checker then compares the stored balance
// with the receipts while the other waits.
void takeMoney(const DbConfig &config, const QString &name, int rounds, std::barrier<> &sync,
               bool checker, const QString &oldStudent, const QString &newStudent,
               const QString &ownStudent, Workstation &out) {
    {
        auto db = Db::open(config, name);
        if (!db) out.errors << db.message();
        for (int i = 0; i < rounds + 2; ++i) {
            sync.arrive_and_wait();
            if (db) {
                auto number = nextDocumentNumber(*db, DocKind::Receipt, "001");
                if (!number) {
                    out.errors << number.message();
                } else {
                    // First both pay for a student neither has registered yet, with the
                    // same item; then both for one student without lines, so only his row
                    // is shared; last each for his own student with the same new item.
                    const bool first = i == 0;
                    const bool last = i == rounds + 1;
                    const QString amount = QString::number(100 + i) + (first ? "" : ".5");
                    const QString student = first ? newStudent : last ? ownStudent : oldStudent;
                    FeeReceipt r = validReceipt(*number, amount, student);
                    if (last) {
                        r.lines[0].name = QStringLiteral("资料费");
                    } else if (!first) {
                        r.lines[0] = {};
                        r.recompute();
                        r.total = amount;
                    }
                    const auto saved = saveFeeReceipt(*db, r, newReceipt());
                    if (!saved) {
                        out.errors << saved.message();
                    } else if (saved->outcome != SaveResult::Outcome::Saved) {
                        out.errors << "number taken: " + *number;
                    } else {
                        out.numbers << *number;
                        if (first) out.paidToNew += *Money::parse(amount);
                        if (student == oldStudent) out.paidToOld += *Money::parse(amount);
                    }
                }
            }
            sync.arrive_and_wait();
            if (checker && db) {
                const QString wrong = balanceAfterRound(*db, i == 0 ? newStudent : oldStudent);
                if (!wrong.isEmpty()) out.wrongBalances << QString::number(i) + ": " + wrong;
            }
            sync.arrive_and_wait();
        }
    }
    Db::close(name);
}

}  // namespace

class FeeConcurrency : public BackendTest {};

TEST_P(FeeConcurrency, TwoWorkstationsSavingAtOnceGetTheirOwnNumbersAndRightBalances) {
    const QString oldStudent = kStudentId;
    const QString newStudent = QStringLiteral("110101200001010015");
    addStudent(env->db(), oldStudent, "张三", "100000");
    const QString thirdStudent = QStringLiteral("110101198808080028");
    addStudent(env->db(), thirdStudent, "李四", "3000");
    const DbConfig config = env->dbhouse().centralConfig(env->server());

    constexpr int kReceipts = 20;
    std::barrier<> sync(2);
    Workstation a, b;
    std::thread ta(takeMoney, config, QStringLiteral("fee_ws_a"), kReceipts, std::ref(sync), true,
                   oldStudent, newStudent, oldStudent, std::ref(a));
    std::thread tb(takeMoney, config, QStringLiteral("fee_ws_b"), kReceipts, std::ref(sync), false,
                   oldStudent, newStudent, thirdStudent, std::ref(b));
    ta.join();
    tb.join();

    EXPECT_EQ(a.errors, QStringList());
    EXPECT_EQ(b.errors, QStringList());
    EXPECT_EQ(a.wrongBalances, QStringList());
    const QStringList all = a.numbers + b.numbers;
    EXPECT_EQ(all.size(), 2 * (kReceipts + 2));
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size())
        << "a number was used twice";
    EXPECT_EQ(count(env->db(), "select count(*) from jx_fyb"), all.size());
    EXPECT_EQ(count(env->db(), "select count(*) from jx_fymxb"), 4);

    const Money paidOld = a.paidToOld + b.paidToOld;
    EXPECT_EQ(studentMoney(env->db(), "yfkje", oldStudent), paidOld.toText());
    EXPECT_EQ(studentMoney(env->db(), "qkje", oldStudent),
              (Money::fromCents(10000000) - paidOld).toText());

    // The new student was registered once, by whichever saved first, and counts both receipts.
    EXPECT_EQ(count(env->db(), "select count(*) from xjx_xyb where sfzh=:s", {{":s", newStudent}}),
              1);
    const Money paidNew = a.paidToNew + b.paidToNew;
    EXPECT_EQ(studentMoney(env->db(), "yfkje", newStudent), paidNew.toText());
    const Money tuition = *Money::parse(studentMoney(env->db(), "xfje", newStudent));
    EXPECT_EQ(studentMoney(env->db(), "qkje", newStudent), (tuition - paidNew).toText());
    // One catalogue row per item, however the two saves met.
    EXPECT_EQ(count(env->db(), "select count(*) from jx_fymcb where mc='学费'"), 1);
    EXPECT_EQ(count(env->db(), "select count(*) from jx_fymcb where mc='资料费'"), 1);
    EXPECT_EQ(studentMoney(env->db(), "yfkje", thirdStudent),
              QString::number(100 + kReceipts + 1) + ".5");
}

QV_BOTH_BACKENDS(FeeConcurrency);

// The student editor replaces a student's row (delete and insert). A workstation that
// was waiting for the student's lock meanwhile must still hold the student once it gets
// through, or two such workstations recompute the balance at once and one receipt is
// lost from it. On the embedded database the write transaction excludes every other
// writer anyway; the server is where rows are locked one by one.
TEST(StudentLockOnServer, AWorkstationThatWaitedThroughAStudentSaveHoldsTheStudent) {
    if (!postgresConfigured()) GTEST_SKIP() << "no PostgreSQL server for tests";
    TestEnv env(Backend::Postgres);
    ASSERT_TRUE(env.ok()) << env.error().toStdString();
    {
        students::StudentRecord r;  // registered through the editor, as the save below expects
        r.reset(QDate(2024, 3, 6));
        for (const auto &[column, value] : {std::pair{"xyxm", "张三"},
                                            {"sfzh", "110101199003071234"},
                                            {"bkcx", "C1"},
                                            {"lxdh", "13800000000"},
                                            {"fxmc", "总校区"},
                                            {"xfje", "3000"}})
            r.set(column, value);
        students::StudentRecord::SaveRequest req;
        req.operatorCode = "admin";
        req.homeDir = env.home();
        const Status s = r.save(env.db(), req);
        ASSERT_TRUE(s) << s.message.toStdString();
    }
    const DbConfig config = env.dbhouse().centralConfig(env.server());
    const Db probe = env.secondConnection("probe");
    auto waiting = [&] {
        return count(probe,
                     "select count(*) from pg_locks l join pg_stat_activity a on "
                     "a.pid=l.pid where not l.granted and a.datname=current_database()");
    };
    std::future<QString> editor;
    auto untilWaiting = [&](qlonglong n) {
        for (int i = 0; i < 3000 && waiting() < n; ++i) {
            if (editor.valid() &&
                editor.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                break;  // the editor did not wait: its error is reported below
            QThread::msleep(10);
        }
        return waiting();
    };

    // The editor's save stops right after replacing the row: another connection holds
    // the table of remembered values it writes next.
    const Db holder = env.secondConnection("holder");
    auto hold = Transaction::begin(holder);
    ASSERT_TRUE(hold);
    ASSERT_TRUE(execSql(holder, "lock table xjx_bzb in exclusive mode"));
    editor = std::async(std::launch::async, [&]() -> QString {
        QString error;
        {
            auto db = Db::open(config, "editor");
            if (!db) return db.message();
            auto r = students::StudentRecord::load(*db, kStudentId);
            if (!r) return r.message();
            r->set("lxdh", "13911112222");
            students::StudentRecord::SaveRequest req;
            req.mode = students::EditMode::Change;
            req.operatorCode = "admin";
            req.homeDir = env.home();
            req.changing = kStudentId;
            if (Status s = r->save(*db, req); !s) error = s.message;
        }
        Db::close("editor");
        return error;
    });
    ASSERT_EQ(untilWaiting(1), 1) << editor.get().toStdString();

    // Another workstation asks for the student and waits for the editor.
    std::promise<QString> locked;
    std::promise<void> release;
    auto other = std::async(std::launch::async, [&] {
        {
            auto db = Db::open(config, "other");
            if (!db) {
                locked.set_value(db.message());
                return;
            }
            auto tx = Transaction::begin(*db);
            if (!tx) {
                locked.set_value(tx.message());
                return;
            }
            const Status s = lockStudents(*tx, {kStudentId});
            locked.set_value(s ? QString() : s.message);
            release.get_future().wait();
        }
        Db::close("other");
    });
    ASSERT_EQ(untilWaiting(2), 2);

    ASSERT_TRUE(hold->commit());
    EXPECT_EQ(editor.get(), QString());
    EXPECT_EQ(locked.get_future().get(), QString());
    // The student is held: a third workstation cannot take it.
    {
        auto tx = Transaction::begin(probe);
        ASSERT_TRUE(tx);
        Query q(probe, "select iid from xjx_xyb where sfzh= :s for update nowait");
        q.bind(":s", kStudentId);
        EXPECT_FALSE(q.exec()) << "the student's row was not locked";
    }
    release.set_value();
    other.get();
}
