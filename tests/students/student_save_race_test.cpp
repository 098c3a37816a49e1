// Two workstations saving students at the same moment: the values the editor remembers
// for its pick lists, and a student registered by a receipt while the editor saves him.
#include <gtest/gtest.h>

#include "finance/fee_receipt.h"
#include "finance/fee_support.h"
#include "student_support.h"
#include "support/workstations.h"

using namespace qv;
using namespace qv::students;
using qv::test::BackendTest;

namespace {

QString studentNo(int which, int round) {
    return QStringLiteral("1101011990030%1%2").arg(which).arg(round, 4, 10, QLatin1Char('0'));
}

}  // namespace

class StudentSaveRace : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        test::installPlaceholder(env->home());
    }
};

// Each round both workstations register a student of their own with the same new
// school and referrer: both remember the value, neither save is refused, and the pick
// list holds it once.
TEST_P(StudentSaveRace, TwoSavesRememberingTheSameNewValueBothSucceed) {
    constexpr int kRounds = 12;
    const QString home = env->home();
    const auto errors =
        test::runTwoWorkstations(env->dbhouse().centralConfig(env->server()), "remember_ws",
                                 kRounds, [home](const Db &db, int which, int round) -> QString {
                                     StudentRecord r = test::validStudent(studentNo(which, round));
                                     r.set("xxmc", QStringLiteral("第%1中学").arg(round));
                                     r.set("tjr", QStringLiteral("推荐人%1").arg(round));
                                     StudentRecord::SaveRequest request;
                                     request.mode = EditMode::Add;
                                     request.operatorCode = QStringLiteral("admin");
                                     request.homeDir = home;
                                     const Status s = r.save(db, request);
                                     return s ? QString() : s.message;
                                 });
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].join('\n').toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].join('\n').toStdString();
    EXPECT_EQ(test::count(env->db(), "select count(*) from xjx_xyb"), 2 * kRounds);
    for (const char *kind : {"学校名称", "推荐人"}) {
        const QString bz = QString::fromUtf8(kind);
        EXPECT_EQ(test::count(env->db(), "select count(*) from xjx_bzb where bz= :bz and nr<>''",
                              {{":bz", bz}}),
                  kRounds)
            << kind;
        EXPECT_EQ(test::count(env->db(),
                              "select count(*) from (select nr from xjx_bzb where bz= :bz "
                              "group by nr having count(*)>1) d",
                              {{":bz", bz}}),
                  0)
            << kind;
    }
}

// A receipt for someone not yet registered registers him; at the same moment another
// workstation saves him in the editor. Whichever comes second waits for the first and
// builds on it: neither fails, and his paid amount counts the receipt.
TEST_P(StudentSaveRace, AnEditorSaveAndAReceiptRegisteringTheSameStudentBothSucceed) {
    constexpr int kRounds = 12;
    const QString home = env->home();
    const auto errors = test::runTwoWorkstations(
        env->dbhouse().centralConfig(env->server()), "register_ws", kRounds,
        [home](const Db &db, int which, int round) -> QString {
            const QString sfzh = studentNo(0, round);
            Status s;
            if (which == 0) {
                StudentRecord::SaveRequest request;
                request.mode = EditMode::Add;
                request.operatorCode = QStringLiteral("admin");
                request.homeDir = home;
                s = test::validStudent(sfzh).save(db, request);
            } else {
                const QString djh =
                    QStringLiteral("CW240305001%1").arg(round + 1, 3, 10, QLatin1Char('0'));
                auto saved = finance::saveFeeReceipt(db, test::validReceipt(djh, "800", sfzh),
                                                     test::newReceipt());
                if (!saved)
                    s = saved.status();
                else if (saved->outcome != finance::SaveResult::Outcome::Saved)
                    s = Status::failure(QStringLiteral("receipt not saved"));
            }
            return s ? QString() : s.message;
        });
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].join('\n').toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].join('\n').toStdString();
    for (int round = 0; round < kRounds; ++round) {
        const QString sfzh = studentNo(0, round);
        EXPECT_EQ(
            test::count(env->db(), "select count(*) from xjx_xyb where sfzh= :s", {{":s", sfzh}}),
            1)
            << sfzh.toStdString();
        EXPECT_EQ(test::studentMoney(env->db(), "yfkje", sfzh), "800") << sfzh.toStdString();
    }
}

QV_BOTH_BACKENDS(StudentSaveRace);
