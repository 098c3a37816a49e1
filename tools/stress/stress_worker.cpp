/*
 * Runs one worker process of the stress storm. runWorker names the audit operator, then
 * Worker::run loops forever, choosing a weighted random save operation against the shared database
 * and telling the parent its outcome on standard output: "S kind" on success, "F kind message" on
 * failure. Students come from studentId over a small range, and other rows are picked at random
 * from their tables, so workers keep colliding on the same records and document number series.
 * Saves that need a document number go through withNumber, which gives the number back when the
 * save fails. The worker stops only when it is killed or its output pipe is gone.
 */
#include "stress_worker.h"

#include <unistd.h>

#include <QDate>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "app/audit.h"
#include "app/docnumber.h"
#include "coaches/commissions.h"
#include "coaches/purchases.h"
#include "finance/arrears.h"
#include "finance/fee_queries.h"
#include "finance/fee_receipt.h"
#include "finance/opening_balances.h"
#include "students/student_record.h"

namespace qv::stress {

namespace {

const QString kOperator = QStringLiteral("stress");
const QString kBranch = QStringLiteral("总校区");
const QStringList kFeeKinds = {QStringLiteral("否"), QStringLiteral("是"), QStringLiteral("其它")};

// One line to the storm; a closed pipe means the storm is over.
void tell(const QByteArray &line) {
    // Writes in a loop because a pipe write may take only part of the text; a short write advances
    // p and left, and the rest is sent on the next pass.
    const QByteArray text = line + '\n';
    const char *p = text.constData();
    qsizetype left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, size_t(left));
        // A signal arriving before anything is written is not an error, so the same write is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        // Any other failure, or a write of nothing, ends the process at once with exit status 0;
        // _exit skips destructors, so no later save begins.
        if (n <= 0) ::_exit(0);
        p += n;
        left -= n;
    }
}

// Holds the database handle, the worker's own random generator and the home folder; every
// operation draws its randomness from rng_, so one seed gives one sequence of choices.
class Worker {
public:
    Worker(const Db &db, std::uint64_t seed, QString home)
        : db_(db), rng_(seed), home_(std::move(home)) {}

    // Never returns. Each operation returns a Status, and only its truth and its message are used
    // here.
    [[noreturn]] void run() {
        struct Op {
            const char *kind;
            int weight;
            std::function<Status()> run;
        };
        const std::vector<Op> ops = {
            {"student", 10, [&] { return saveStudent(); }},
            {"receipt-new", 20, [&] { return newReceipt(); }},
            {"receipt-change", 12, [&] { return changeReceipt(); }},
            {"receipt-delete", 6, [&] { return deleteReceipt(); }},
            {"opening-new", 6, [&] { return newOpening(); }},
            {"opening-change", 4, [&] { return changeOpening(); }},
            {"opening-delete", 3, [&] { return deleteOpening(); }},
            {"debt-new", 4, [&] { return newDebt(); }},
            {"repayment-new", 8, [&] { return newRepayment(); }},
            {"repayment-delete", 3, [&] { return deleteRepayment(); }},
            {"debt-delete", 1, [&] { return deleteDebt(); }},
            {"commission", 8, [&] { return settle(); }},
            {"purchase-new", 6, [&] { return newPurchase(); }},
            {"purchase-change", 3, [&] { return changePurchase(); }},
            {"purchase-void", 2, [&] { return voidPurchase(); }},
        };
        // The weights add up to 96. A draw of 35 passes student (35-10=25) and receipt-new
        // (25-20=5), then stops at receipt-change because 5 is below its weight of 12.
        int total = 0;
        for (const Op &op : ops) total += op.weight;
        for (;;) {
            int pick = below(total);
            // The front entry is only a starting value; since pick is always below total, the loop
            // always finds an entry.
            const Op *chosen = &ops.front();
            for (const Op &op : ops) {
                if (pick < op.weight) {
                    chosen = &op;
                    break;
                }
                pick -= op.weight;
            }
            const Status s = chosen->run();
            QByteArray line = (s ? QByteArray("S ") : QByteArray("F ")) + chosen->kind;
            // Keeps only the first line of the message, cut to 160 characters before it is turned
            // into UTF-8, so the storm can group equal failures by their text.
            if (!s) line += ' ' + s.message.section(QLatin1Char('\n'), 0, 0).left(160).toUtf8();
            tell(line);
        }
    }

private:
    // Uniform over 0..n-1; n must be at least 1.
    int below(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng_)); }
    QString anyStudent() { return studentId(below(kStudents)); }
    // An amount between from and to inclusive, with ".5" added half the time; amount(10, 900)
    // gives whole numbers 10 to 900, for example "437" or "437.5".
    QString amount(int from, int to) {
        return QString::number(from + below(to - from + 1)) +
               (below(2) ? QStringLiteral(".5") : QString());
    }
    QString today() const { return QDate::currentDate().toString(Qt::ISODate); }
    // Few operator numbers for many workers: they draw from the same series all the
    // time, and a series (999 receipts a day) lasts a long storm.
    QString operatorId() { return QString::number(100 + below(20)); }

    // A value of a random row of a table; empty when the table has none.
    Result<QString> randomValue(const QString &table, const QString &column) {
        // Counts the rows first so that a random offset can be chosen; another worker may delete
        // rows in between, in which case the offset query finds nothing and the result is empty,
        // as for an empty table.
        Query n(db_, QStringLiteral("select count(*) from %1").arg(table));
        if (!n.exec()) return n.status();
        const qint64 rows = n.next() ? n.value(0).toLongLong() : 0;
        if (rows == 0) return QString();
        Query q(
            db_,
            QStringLiteral("select %2 from %1 order by iid limit 1 offset :o").arg(table, column));
        // The count is capped at 2^30 so that it fits the int range of below.
        q.bind(QStringLiteral(":o"), qint64(below(int(std::min<qint64>(rows, 1 << 30)))));
        if (!q.exec()) return q.status();
        return q.next() ? q.value(0).toString() : QString();
    }

    // A drawn number given back when its document was not stored, as the windows do.
    template <typename Save>
    Status withNumber(DocKind kind, Save save) {
        // If the process is killed between this draw and the release below, the number stays
        // drawn; the storm relies on this to exercise interrupted draws.
        auto number = nextDocumentNumber(db_, kind, operatorId());
        if (!number) return number.status();
        const Status s = save(*number);
        if (!s) releaseDocumentNumber(db_, kind, *number);
        return s;
    }

    // Changes the student when a record loads for the id, and adds one otherwise; two workers may
    // both find no record and both try to add the same id.
    Status saveStudent() {
        const QString sfzh = anyStudent();
        auto shown = students::StudentRecord::load(db_, sfzh);
        students::StudentRecord::SaveRequest request;
        request.operatorCode = kOperator;
        request.homeDir = home_;
        if (shown) {
            students::StudentRecord r = *shown;
            r.set(QStringLiteral("lxdh"),
                  QStringLiteral("1390000%1").arg(below(10000), 4, 10, QLatin1Char('0')));
            r.set(QStringLiteral("xfje"), amount(2000, 4000));
            request.mode = students::EditMode::Change;
            request.changing = sfzh;
            return r.save(db_, request);
        }
        students::StudentRecord r;
        r.reset(QDate::currentDate());
        r.set(QStringLiteral("xyxm"), QStringLiteral("学员%1").arg(sfzh.right(4)));
        r.set(QStringLiteral("sfzh"), sfzh);
        r.set(QStringLiteral("bkcx"), QStringLiteral("C1"));
        r.set(QStringLiteral("lxdh"), QStringLiteral("13800000000"));
        r.set(QStringLiteral("fxmc"), kBranch);
        r.set(QStringLiteral("xfje"), amount(2000, 4000));
        request.mode = students::EditMode::Add;
        return r.save(db_, request);
    }

    // A receipt with one to three lines, each with a quantity of 1 to 3 and a price of 10 to 900;
    // recompute is called after the lines are filled so the totals reflect them.
    finance::FeeReceipt receiptFor(const QString &sfzh) {
        finance::FeeReceipt r;
        r.date = today();
        r.issuer = kOperator;
        r.studentName = QStringLiteral("学员%1").arg(sfzh.right(4));
        r.idNumber = sfzh;
        r.sex = QStringLiteral("男");
        r.phone = QStringLiteral("13800000000");
        r.address = QStringLiteral("北京市东城区");
        r.licenceClass = QStringLiteral("C1");
        r.paymentMethod = QStringLiteral("现金");
        r.feeKind = kFeeKinds.at(below(3));
        r.branch = kBranch;
        r.rebateFlag = QStringLiteral("否");
        r.rebate = QStringLiteral("0");
        const int lines = 1 + below(3);
        for (int i = 0; i < lines; ++i)
            r.lines[size_t(i)] = {QStringLiteral("费用%1").arg(i + 1),
                                  QStringLiteral("次"),
                                  QString::number(1 + below(3)),
                                  amount(10, 900),
                                  QString(),
                                  QString()};
        r.recompute();
        return r;
    }

    finance::SaveRequest saveRequest(const QString &changing = {}) {
        finance::SaveRequest s;
        s.operatorCode = kOperator;
        s.operatorId = operatorId();
        s.changing = changing;
        return s;
    }

    // Turns a NumberTaken outcome into a failure, so withNumber gives the number back and the
    // storm counts it under "number taken".
    static Status outcome(const Result<finance::SaveResult> &r) {
        if (!r) return r.status();
        if (r->outcome == finance::SaveResult::Outcome::NumberTaken)
            return Status::failure(QStringLiteral("number taken"));
        return Status::success();
    }

    Status newReceipt() {
        return withNumber(DocKind::Receipt, [&](const QString &djh) {
            finance::FeeReceipt r = receiptFor(anyStudent());
            r.djh = djh;
            return outcome(finance::saveFeeReceipt(db_, r, saveRequest()));
        });
    }

    // Reloads a random stored receipt and saves it again under its own number as the one being
    // changed; the first line's quantity becomes 1 to 4.
    Status changeReceipt() {
        auto djh = randomValue(QStringLiteral("jx_fyb"), QStringLiteral("djh"));
        if (!djh) return djh.status();
        if (djh->isEmpty()) return Status::failure(QStringLiteral("no receipt"));
        auto r = finance::loadFeeReceipt(db_, *djh);
        if (!r) return r.status();
        r->lines[0].quantity = QString::number(1 + below(4));
        r->feeKind = kFeeKinds.at(below(3));
        if (below(3) == 0) {  // the receipt moves to another student
            const QString other = anyStudent();
            r->idNumber = other;
            r->studentName = QStringLiteral("学员%1").arg(other.right(4));
        }
        r->recompute();
        return outcome(finance::saveFeeReceipt(db_, *r, saveRequest(*djh)));
    }

    Status deleteReceipt() {
        auto djh = randomValue(QStringLiteral("jx_fyb"), QStringLiteral("djh"));
        if (!djh) return djh.status();
        if (djh->isEmpty()) return Status::failure(QStringLiteral("no receipt"));
        return finance::deleteReceipt(db_, *djh);
    }

    // Any student may get an opening amount, whether or not one already exists for them.
    Status newOpening() {
        const QString sfzh = anyStudent();
        return finance::addOpening(db_, {sfzh, QStringLiteral("学员%1").arg(sfzh.right(4)),
                                         amount(50, 500), kBranch, kFeeKinds.at(below(3))});
    }

    Status changeOpening() {
        // Picks the id from an existing opening row so the change has a row to act on.
        auto sfzh = randomValue(QStringLiteral("x_qcjeb"), QStringLiteral("sfzh"));
        if (!sfzh) return sfzh.status();
        if (sfzh->isEmpty()) return Status::failure(QStringLiteral("no opening amount"));
        return finance::changeOpening(
            db_, {*sfzh, QStringLiteral("学员%1").arg(sfzh->right(4)), amount(50, 500), kBranch});
    }

    Status deleteOpening() {
        auto iid = randomValue(QStringLiteral("x_qcjeb"), QStringLiteral("iid"));
        if (!iid) return iid.status();
        if (iid->isEmpty()) return Status::failure(QStringLiteral("no opening amount"));
        return finance::deleteOpening(db_, iid->toLongLong());
    }

    // Customers are drawn from 20 names, and repayment is due 30 days after today.
    Status newDebt() {
        return withNumber(DocKind::Arrears, [&](const QString &zddh) -> Status {
            finance::Debt d;
            d.zddh = zddh;
            d.khmc = QStringLiteral("客户%1").arg(below(20));
            d.qkje = amount(100, 2000);
            d.yghrq = QDate::currentDate().addDays(30).toString(Qt::ISODate);
            d.djrq = today();
            d.fxmc = kBranch;
            auto saved = finance::saveDebt(db_, d, kOperator);
            return saved ? Status::success() : saved.status();
        });
    }

    // The debt is picked before a number is drawn, so an empty table costs no number; a debt
    // deleted by another worker before newRepayment runs makes the save fail, and the number is
    // released.
    Status newRepayment() {
        auto debt = randomValue(QStringLiteral("x_khqkmxb"), QStringLiteral("zddh"));
        if (!debt) return debt.status();
        if (debt->isEmpty()) return Status::failure(QStringLiteral("no debt"));
        return withNumber(DocKind::Repayment, [&](const QString &zddh) -> Status {
            auto r = finance::newRepayment(db_, *debt);
            if (!r) return r.status();
            r->zddh = zddh;
            r->hkje = amount(10, 300);
            r->djrq = today();
            auto saved = finance::saveRepayment(db_, *r, kOperator);
            return saved ? Status::success() : saved.status();
        });
    }

    Status deleteRepayment() {
        auto zddh = randomValue(QStringLiteral("x_hkb"), QStringLiteral("zddh"));
        if (!zddh) return zddh.status();
        if (zddh->isEmpty()) return Status::failure(QStringLiteral("no repayment"));
        auto r = finance::deleteRepayment(db_, *zddh);
        return r ? Status::success() : r.status();
    }

    Status deleteDebt() {
        auto zddh = randomValue(QStringLiteral("x_khqkmxb"), QStringLiteral("zddh"));
        if (!zddh) return zddh.status();
        if (zddh->isEmpty()) return Status::failure(QStringLiteral("no debt"));
        return finance::deleteDebt(db_, *zddh);
    }

    // One to four rows, each with a fixed commission of 50; the last argument is true two times in
    // three.
    Status settle() {
        std::vector<coaches::CommissionRow> rows;
        const int n = 1 + below(4);
        for (int i = 0; i < n; ++i) {
            coaches::CommissionRow r;
            r.sfzh = anyStudent();
            r.kmmc = below(2) ? coaches::commission::kSubject2 : coaches::commission::kSubject3;
            r.jlxm = QStringLiteral("教练%1").arg(below(5));
            r.tcje = *Money::parse(QStringLiteral("50"));
            rows.push_back(r);
        }
        auto done = coaches::settleStudents(db_, rows, below(3) != 0);
        return done ? Status::success() : done.status();
    }

    // Builds a purchase for a random student, with the last six characters of the id as xybh and
    // one of five coaches.
    coaches::Purchase purchase() {
        coaches::Purchase p;
        const QString sfzh = anyStudent();
        p.xybh = sfzh.right(6);
        p.xyxm = QStringLiteral("学员%1").arg(sfzh.right(4));
        p.jlxm = QStringLiteral("教练%1").arg(below(5));
        p.bzsm = QStringLiteral("练车%1").arg(below(4));
        p.kmmc = below(2) ? coaches::commission::kSubject2 : coaches::commission::kSubject3;
        p.drq = today();
        p.je = amount(50, 600);
        p.fxmc = kBranch;
        p.fylx = coaches::purchase::kFeeKinds.at(below(2));
        return p;
    }

    Status newPurchase() {
        return withNumber(DocKind::TrainingHours, [&](const QString &djh) -> Status {
            coaches::Purchase p = purchase();
            p.djh = djh;
            auto saved = coaches::savePurchase(db_, p, kOperator);
            return saved ? Status::success() : saved.status();
        });
    }

    // Keeps the stored purchase's student, coach, date and number, and takes only the amount, note
    // and subject from a freshly drawn purchase; the rest of that draw is discarded.
    Status changePurchase() {
        auto iid = randomValue(QStringLiteral("x_gmsjb"), QStringLiteral("iid"));
        if (!iid) return iid.status();
        if (iid->isEmpty()) return Status::failure(QStringLiteral("no purchase"));
        auto p = coaches::readPurchase(db_, iid->toLongLong());
        if (!p) return p.status();
        const coaches::Purchase fresh = purchase();
        p->je = fresh.je;
        p->bzsm = fresh.bzsm;
        p->kmmc = fresh.kmmc;
        auto saved = coaches::savePurchase(db_, *p, kOperator);
        return saved ? Status::success() : saved.status();
    }

    Status voidPurchase() {
        auto iid = randomValue(QStringLiteral("x_gmsjb"), QStringLiteral("iid"));
        if (!iid) return iid.status();
        if (iid->isEmpty()) return Status::failure(QStringLiteral("no purchase"));
        return coaches::voidPurchase(db_, iid->toLongLong());
    }

    // Only a reference is kept, so the Db must outlive the Worker; runWorker gets it from main,
    // where it lives until the process ends.
    const Db &db_;
    std::mt19937_64 rng_;
    QString home_;
};

}  // namespace

// Builds an 18-character id for student n: "110101", the date n days after 1990-01-01, a
// three-digit sequence 100 + n % 900, and a check character. For n = 0 the body is
// "11010119900101100", the weighted sum is 112, 112 % 11 = 2, and checks[2] gives "X". Each n
// gives a different date, so different n never give the same id.
QString studentId(int n) {
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    const QString body = QStringLiteral("110101") +
                         QDate(1990, 1, 1).addDays(n).toString(QStringLiteral("yyyyMMdd")) +
                         QStringLiteral("%1").arg(100 + n % 900, 3, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 17; ++i) sum += body.at(i).digitValue() * weights[i];
    return body + QLatin1Char(checks[sum % 11]);
}

// Mixes the worker slot into the high 32 bits of the seed, so slot 3 runs with seed ^ 0x300000000.
// Since run never returns, this function never returns to its caller.
void runWorker(const Db &db, int worker, std::uint64_t seed, const QString &home) {
    audit::setOperator(db, kOperator);
    Worker(db, seed ^ (std::uint64_t(worker) << 32), home).run();
}

}  // namespace qv::stress
