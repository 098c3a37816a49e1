// The money columns of a student always follow the receipts and opening amounts: an
// editor form open while receipts are taken elsewhere never writes its stale amounts
// back, and opening a student recomputes under the student's lock.
#include <gtest/gtest.h>

#include "finance/fee_receipt.h"
#include "finance/fee_support.h"
#include "student_support.h"
#include "students/balance.h"
#include "support/workstations.h"

using namespace qv;
using namespace qv::students;
using qv::test::BackendTest;

namespace {

const QString kId = QStringLiteral("110101199003071234");

Status takeMoney(const Db &db, const QString &djh, const QString &amount,
                 const QString &kind = QStringLiteral("否")) {
    const finance::SaveRequest request = test::newReceipt();
    finance::FeeReceipt receipt = test::validReceipt(djh, amount, kId);
    receipt.feeKind = kind;
    auto saved = finance::saveFeeReceipt(db, receipt, request);
    return saved ? Status::success() : saved.status();
}

QString money(const Db &db, const char *column) {
    return dbv::money(test::storedRow(db, kId).value(QString::fromLatin1(column))).toText();
}

}  // namespace

class StudentBalance : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        test::installPlaceholder(env->home());
    }
    const Db &db() { return env->db(); }
    bool validStudentSaved() {
        const Status s = test::validStudent(kId).save(db(), test::saveRequest(*env));
        if (!s) ADD_FAILURE() << s.message.toStdString();
        return s.ok;
    }
};

TEST_P(StudentBalance, ASaveRecomputesTheMoneyColumnsInsteadOfWritingTheFormsValues) {
    ASSERT_TRUE(validStudentSaved());
    ASSERT_TRUE(takeMoney(db(), "CW240305001001", "800"));

    // The editor opens on the student and shows what was paid so far.
    auto shown = StudentRecord::load(db(), kId);
    ASSERT_TRUE(shown) << shown.message().toStdString();
    EXPECT_EQ(shown->value("yfkje"), "800");

    // Meanwhile another workstation takes a tuition, a make-up and an other fee.
    ASSERT_TRUE(takeMoney(db(), "CW240305001002", "500"));
    ASSERT_TRUE(takeMoney(db(), "CW240305001003", "60", QStringLiteral("是")));
    ASSERT_TRUE(takeMoney(db(), "CW240305001004", "40", QStringLiteral("其它")));

    // The form is saved with its old amounts (and a hand-typed "other" amount).
    StudentRecord form = *shown;
    form.set("qtje", "999");
    form.set("xfje", "3200");
    const auto request = test::saveRequest(*env, EditMode::Change, kId);
    ASSERT_TRUE(form.save(db(), request));

    EXPECT_EQ(money(db(), "xfje"), "3200");  // the tuition due is the form's to set
    EXPECT_EQ(money(db(), "yfkje"), "1300");
    EXPECT_EQ(money(db(), "qkje"), "1900");
    EXPECT_EQ(money(db(), "bkje"), "60");
    EXPECT_EQ(money(db(), "qtje"), "40");
}

TEST_P(StudentBalance, OpeningAStudentWhileReceiptsAreTakenNeverLosesOne) {
    constexpr int kRounds = 15;
    ASSERT_TRUE(validStudentSaved());
    const DbConfig config = env->dbhouse().centralConfig(env->server());
    const auto errors = test::runTwoWorkstations(
        config, "balance_ws", kRounds, [](const Db &db, int which, int i) -> QString {
            Status s;
            if (which == 0) {
                // The student editor opening on the student (the refresh before it shows).
                auto b = students::refreshStudentBalance(db, kId);
                if (!b) s = b.status();
            } else {
                s = takeMoney(db, QStringLiteral("CW240305001%1").arg(i, 3, 10, QLatin1Char('0')),
                              "100");
            }
            return s ? QString() : s.message;
        });
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].join('\n').toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].join('\n').toStdString();
    EXPECT_EQ(money(db(), "yfkje"), QString::number(100 * kRounds));
    EXPECT_EQ(money(db(), "qkje"), QString::number(3000 - 100 * kRounds));
}

QV_BOTH_BACKENDS(StudentBalance);
