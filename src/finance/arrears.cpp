/*
 * Validates and stores customer debts (x_khqkmxb) and their repayments (x_hkb), builds the filter
 * conditions and column lists the grids use, and fills a per-workstation statistics table
 * (x_khqkb). Each save or delete runs in one transaction. The transaction reads an audit text of
 * the debt and its repayments before and after the change and records both with audit::record
 * before committing. After a repayment is added or removed, recomputeDebt rewrites the debt's
 * stored repaid and outstanding amounts from the sum of its repayments, so those columns follow
 * x_hkb. fillArrearsStatistics writes the statistics, and statisticsRows and statisticsTotal read
 * them back for the same workstation.
 */
#include "finance/arrears.h"

#include <QHash>

#include "app/audit.h"
#include "app/dates.h"

namespace qv::finance {

namespace arrears {
// Message built around the rejected text, returned when Money::parse fails for a debt or repayment
// amount.
QString amountInvalid(const QString &text) {
    return QStringLiteral("“%1”不是正确的金额").arg(text);
}
// Message built around a text that parseDateText could not read; used by optionalDate and for the
// due date in saveDebt.
QString dateInvalid(const QString &text) {
    return QStringLiteral("“%1”不是正确的日期").arg(text);
}
QString deleteQuestion(const QString &zddh) {
    return QStringLiteral("您确定要删除自动单号为：") + zddh + QStringLiteral("记录吗？");
}
}  // namespace arrears

using namespace arrears;

namespace {

const QString kRepaymentAmountEmpty = QStringLiteral("还款金额不能为空！");

// Adds inclusive bounds on djrq only for valid dates, so an invalid QDate leaves that side open
// and two invalid dates add no date test. The bind names :rq0 and :rq1 must not clash with other
// names in the same Condition.
void addDates(Condition &q, const QDate &from, const QDate &to) {
    if (from.isValid()) {
        q.where += QStringLiteral(" and djrq>= :rq0 ");
        q.binds << qMakePair(QStringLiteral(":rq0"), QVariant(from));
    }
    if (to.isValid()) {
        q.where += QStringLiteral(" and djrq<= :rq1 ");
        q.binds << qMakePair(QStringLiteral(":rq1"), QVariant(to));
    }
}

// kAllBranches adds no restriction; any other value, an empty one included, adds an equality test
// on fxmc.
void addBranch(Condition &q, const QString &branch) {
    if (branch == kAllBranches) return;
    q.where += QStringLiteral(" and fxmc= :fxmc ");
    q.binds << qMakePair(QStringLiteral(":fxmc"), QVariant(branch));
}

// The optional date of a dialog: empty is NULL, anything else must be a date.
Result<QDate> optionalDate(const QString &text, const QString &control) {
    // Whitespace-only text also counts as empty. A failure carries the control name passed in, so
    // each caller chooses which field is reported.
    if (text.trimmed().isEmpty()) return QDate();
    if (const auto d = parseDateText(text)) return *d;
    return Status::failure(dateInvalid(text), control);
}

// Remembers a summary once. Two saves storing the same new text at once take turns.
Status storeSummary(Transaction &tx, const QString &zy) {
    // An empty summary is never stored. When the dialect offers a named-lock statement, it is run
    // on a fixed key and the summary text before the count, so two saves of the same text take
    // turns. Without such a statement, the count and the insert run without that lock.
    if (zy.isEmpty()) return Status::success();
    if (const QString lock = tx.db().dialect().namedLockStatement(); !lock.isEmpty()) {
        Query q(tx, lock);
        q.bind(QStringLiteral(":key1"), 4401);
        q.bind(QStringLiteral(":key2"), zy);
        if (!q.exec()) return q.status();
    }
    Query count(tx, QStringLiteral("select count(*) as expr1001 from x_zyb where zymc= :zymc "));
    count.bind(QStringLiteral(":zymc"), zy);
    if (!count.exec()) return count.status();
    // Any existing row with the same zymc leaves the table as it is; only a count of zero inserts.
    if (count.next() && count.value(0).toLongLong() > 0) return Status::success();
    Query ins(tx, QStringLiteral("insert into x_zyb(zymc) values(:zymc)"));
    ins.bind(QStringLiteral(":zymc"), zy);
    return ins.exec() ? Status::success() : ins.status();
}

// True when at least one repayment has this debt's number as qkdh; a query failure comes back as
// its status, not as false.
Result<bool> hasRepayments(const Db &db, const QString &zddh) {
    Query q(db, QStringLiteral("select count(*) as expr1001 from x_hkb where qkdh= :qkdh  "));
    q.bind(QStringLiteral(":qkdh"), zddh);
    if (!q.exec()) return q.status();
    return q.next() && q.value(0).toLongLong() > 0;
}

// Locks the debt's row until the transaction ends, so two workstations changing its
// repayments follow one another; nothing when the debt is gone.
Result<bool> lockDebt(Transaction &tx, const QString &zddh) {
    // The dialect's forUpdate suffix turns the lookup into a row lock; the boolean result tells
    // whether a row was found.
    Query q(tx, QStringLiteral("select iid from x_khqkmxb where zddh= :zddh") +
                    tx.db().dialect().forUpdate());
    q.bind(QStringLiteral(":zddh"), zddh);
    if (!q.exec()) return q.status();
    return q.next();
}

// The debt's repaid amount is the sum of its repayments, the outstanding amount what is
// owed less that; never carried over from what a dialog showed.
Result<DebtAmounts> recomputeDebt(Transaction &tx, const QString &zddh) {
    // Reads qkje first, so a vanished debt fails with kDebtGone before anything is written.
    Query owed(tx, QStringLiteral("select qkje from x_khqkmxb where zddh= :zddh "));
    owed.bind(QStringLiteral(":zddh"), zddh);
    if (!owed.exec()) return owed.status();
    if (!owed.next()) return Status::failure(kDebtGone);
    Query sum(tx, QStringLiteral("select sum(hkje) as expr1001 from x_hkb where qkdh= :qkdh "));
    sum.bind(QStringLiteral(":qkdh"), zddh);
    if (!sum.exec()) return sum.status();
    DebtAmounts a;
    a.owed = owed.money(QStringLiteral("qkje"));
    a.repaid = sum.next() ? dbv::money(sum.value(0)) : Money();
    // Example: qkje 500 and repayments of 120 and 80 give repaid 200 and open 300. An overpayment
    // makes open negative, which the PaidOff filter (whkje <= 0) still counts as paid off.
    a.open = a.owed - a.repaid;
    // Overwrites the stored yhkje and whkje inside the same transaction, so the debt grid agrees
    // with x_hkb once the transaction commits.
    Query up(tx, QStringLiteral(
                     "update x_khqkmxb set yhkje= :yhkje,whkje= :whkje where zddh= :zddh   "));
    up.bindMoney(QStringLiteral(":yhkje"), a.repaid);
    up.bindMoney(QStringLiteral(":whkje"), a.open);
    up.bind(QStringLiteral(":zddh"), zddh);
    if (!up.exec()) return up.status();
    return a;
}

// Returns the stored amounts as they are, without recomputing them; an unknown number fails with
// kDebtGone.
Result<DebtAmounts> readAmounts(const Db &db, const QString &zddh) {
    Query q(db, QStringLiteral("select qkje,yhkje,whkje from x_khqkmxb where zddh= :zddh "));
    q.bind(QStringLiteral(":zddh"), zddh);
    if (!q.exec()) return q.status();
    if (!q.next()) return Status::failure(kDebtGone);
    return DebtAmounts{q.money(QStringLiteral("qkje")), q.money(QStringLiteral("yhkje")),
                       q.money(QStringLiteral("whkje"))};
}

}  // namespace

// Both dates are checked before any SQL is built, so a bad date fails with its control name and
// yields no Condition. The name matches as a prefix through like and a trailing %, so an empty
// name matches every customer. Example: name abc, kAllBranches and state Open give khmc like
// 'abc%' and whkje > 0, with no fxmc test.
Result<Condition> debtQuery(const DebtFilter &f) {
    auto from = filterDate(f.from, QStringLiteral("Edit2"));
    if (!from) return from.status();
    auto to = filterDate(f.to, QStringLiteral("Edit3"));
    if (!to) return to.status();
    Condition q;
    q.where = QStringLiteral("khmc like :khmc ");
    q.binds << qMakePair(QStringLiteral(":khmc"), QVariant(f.name + QLatin1Char('%')));
    addDates(q, *from, *to);
    addBranch(q, f.branch);
    // Paid off means nothing outstanding (whkje at most 0). A state other than PaidOff or Open
    // adds no amount test.
    if (f.state == DebtState::PaidOff) {
        q.where += QStringLiteral(" and whkje<= :whkje ");
        q.binds << qMakePair(QStringLiteral(":whkje"), QVariant(0));
    } else if (f.state == DebtState::Open) {
        q.where += QStringLiteral(" and whkje> :whkje ");
        q.binds << qMakePair(QStringLiteral(":whkje"), QVariant(0));
    }
    // Orders by name under the pinyin collation, then by djrq within a name.
    q.orderBy = QStringLiteral("khmc collate pinyin,djrq");
    return q;
}

// Matches repayments to their debt through qkdh. The branch test uses the repayment's own fxmc,
// which saveRepayment copies from the debt.
Condition repaymentsOf(const QString &zddh, const QString &branch) {
    Condition q;
    q.where = QStringLiteral("qkdh= :qkdh ");
    q.binds << qMakePair(QStringLiteral(":qkdh"), QVariant(zddh));
    addBranch(q, branch);
    q.orderBy = QStringLiteral("djrq");
    return q;
}

// The list of column name and header pairs is built once, on the first call, and returned by
// reference for the rest of the program; the three amount columns use GridFormat::Amount.
const QList<GridColumn> &debtColumns() {
    static const QList<GridColumn> columns = {
        {QStringLiteral("zddh"), QStringLiteral("自动单号")},
        {QStringLiteral("sddh"), QStringLiteral("手工单号")},
        {QStringLiteral("khmc"), QStringLiteral("姓名")},
        {QStringLiteral("zy"), QStringLiteral("摘要")},
        {QStringLiteral("qkje"), QStringLiteral("欠款金额"), GridFormat::Amount},
        {QStringLiteral("yhkje"), QStringLiteral("已还款金额"), GridFormat::Amount},
        {QStringLiteral("whkje"), QStringLiteral("未还款金额"), GridFormat::Amount},
        {QStringLiteral("yghrq"), QStringLiteral("应归还日期")},
        {QStringLiteral("lxdh"), QStringLiteral("客户联系电话")},
        {QStringLiteral("djrq"), QStringLiteral("登记日期")},
        {QStringLiteral("czy"), QStringLiteral("操作员")},
        {QStringLiteral("sfzh"), QStringLiteral("身份证号")},
        {QStringLiteral("fxmc"), QStringLiteral("驾校名称")},
    };
    return columns;
}

// Same pattern for repayment rows; qkdh links each row to its debt.
const QList<GridColumn> &repaymentColumns() {
    static const QList<GridColumn> columns = {
        {QStringLiteral("qkdh"), QStringLiteral("欠款单号")},
        {QStringLiteral("zddh"), QStringLiteral("自动单号")},
        {QStringLiteral("sddh"), QStringLiteral("手动单号")},
        {QStringLiteral("khmc"), QStringLiteral("姓名")},
        {QStringLiteral("zy"), QStringLiteral("摘要")},
        {QStringLiteral("hkje"), QStringLiteral("还款金额"), GridFormat::Amount},
        {QStringLiteral("lxdh"), QStringLiteral("客户联系电话")},
        {QStringLiteral("sfzh"), QStringLiteral("身份证号")},
        {QStringLiteral("djrq"), QStringLiteral("登记日期")},
        {QStringLiteral("czy"), QStringLiteral("操作员")},
    };
    return columns;
}

// Columns of x_khqkb as fillArrearsStatistics fills it; yqkje holds the outstanding amount of each
// debtor and branch group.
const QList<GridColumn> &statisticsColumns() {
    static const QList<GridColumn> columns = {
        {QStringLiteral("khmc"), QStringLiteral("姓名")},
        {QStringLiteral("lxdh"), QStringLiteral("联系电话")},
        {QStringLiteral("sfzh"), QStringLiteral("身份证号")},
        {QStringLiteral("yqkje"), QStringLiteral("总欠款金额"), GridFormat::Amount},
        {QStringLiteral("fxmc"), QStringLiteral("驾校名称")},
    };
    return columns;
}

// A missing row is a success holding an empty optional, so callers can tell an unknown number from
// a query error. qkje is turned back into text because Debt carries it as the text that saveDebt
// parses again.
Result<std::optional<Debt>> loadDebt(const Db &db, const QString &zddh) {
    Query q(db, QStringLiteral("select * from x_khqkmxb where zddh= :zddh "));
    q.bind(QStringLiteral(":zddh"), zddh);
    if (!q.exec()) return q.status();
    if (!q.next()) return std::optional<Debt>();
    Debt d;
    d.zddh = q.text(QStringLiteral("zddh"));
    d.sddh = q.text(QStringLiteral("sddh"));
    d.khmc = q.text(QStringLiteral("khmc"));
    d.lxdh = q.text(QStringLiteral("lxdh"));
    d.sfzh = q.text(QStringLiteral("sfzh"));
    d.zy = q.text(QStringLiteral("zy"));
    d.qkje = q.money(QStringLiteral("qkje")).toText();
    d.yghrq = q.date(QStringLiteral("yghrq"));
    d.djrq = q.date(QStringLiteral("djrq"));
    d.fxmc = q.text(QStringLiteral("fxmc"));
    return std::optional<Debt>(d);
}

// Public entry point to the file-local hasRepayments.
Result<bool> debtHasRepayments(const Db &db, const QString &zddh) {
    return hasRepayments(db, zddh);
}

namespace {
// A debt and its repayments (or one repayment) as text for the audit trail.
Result<QString> debtText(const Transaction &tx, const QString &qkdh, const QString &repayment) {
    // With an empty repayment number, all repayments of the debt follow the debt row in iid order;
    // otherwise only the repayment whose own zddh is given. When no repayment rows come back, the
    // debt text stands alone.
    const Binds debt{qMakePair(QStringLiteral(":zddh"), QVariant(qkdh))};
    auto head =
        audit::rowsText(tx, {QStringLiteral("select * from x_khqkmxb where zddh= :zddh"), debt});
    if (!head) return head.status();
    const Statement paid =
        repayment.isEmpty()
            ? Statement{QStringLiteral("select * from x_hkb where qkdh= :zddh order by iid"), debt}
            : Statement{QStringLiteral("select * from x_hkb where zddh= :zddh"),
                        {qMakePair(QStringLiteral(":zddh"), QVariant(repayment))}};
    auto rows = audit::rowsText(tx, paid);
    if (!rows) return rows.status();
    return rows->isEmpty() ? *head : *head + QLatin1Char('\n') + *rows;
}
}  // namespace

Result<DebtSaved> saveDebt(const Db &db, const Debt &d, const QString &operatorCode) {
    // The emptiness checks run in a fixed order, so the first missing field is the one reported;
    // each failure names the control it belongs to.
    if (d.khmc.isEmpty()) return Status::failure(kNameEmpty, QStringLiteral("Edit3"));
    if (d.qkje.isEmpty()) return Status::failure(kAmountEmpty, QStringLiteral("Edit5"));
    if (d.yghrq.isEmpty()) return Status::failure(kDueDateEmpty, QStringLiteral("Edit6"));
    const auto amount = Money::parse(d.qkje);
    // A parsed amount equal to zero is refused here; an amount that does not parse falls through
    // to the check further down.
    if (amount && *amount == Money()) return Status::failure(kAmountZero, QStringLiteral("Edit5"));
    if (d.fxmc.isEmpty()) return Status::failure(kBranchEmpty, QStringLiteral("ComboBox8"));
    if (d.fxmc == kAllBranches) return Status::failure(kBranchAll, QStringLiteral("ComboBox8"));

    if (!amount) return Status::failure(amountInvalid(d.qkje), QStringLiteral("Edit5"));
    if (*amount < Money()) return Status::failure(kAmountNegative, QStringLiteral("Edit5"));
    const auto due = parseDateText(d.yghrq);
    if (!due) return Status::failure(dateInvalid(d.yghrq), QStringLiteral("Edit6"));
    // A debt without its registration date would be missing from every list of a period.
    if (d.djrq.trimmed().isEmpty())
        return Status::failure(kRegisteredEmpty, QStringLiteral("Edit7"));
    auto registered = optionalDate(d.djrq, QStringLiteral("Edit7"));
    if (!registered) return registered.status();

    // Every value is good: only now may a stored debt of this number be replaced.
    auto tx = Transaction::begin(db);
    if (!tx) return tx.status();
    DebtSaved saved;
    // lockDebt both locks the row and tells whether the number is already stored. True makes this
    // a change and false a new registration, and saved.changed reports which one happened.
    auto stored = lockDebt(*tx, d.zddh);
    if (!stored) return stored.status();
    saved.changed = *stored;
    // Taken after the lock and before any delete, so the audit shows the debt as it stood.
    auto before = debtText(*tx, d.zddh, {});
    if (!before) return before.status();
    if (saved.changed) {
        // A repayment may have come in since the change dialog opened: replacing the
        // debt would forget it.
        auto repaid = hasRepayments(tx->db(), d.zddh);
        if (!repaid) return repaid.status();
        if (*repaid) return Status::failure(kHasRepayments);
        // A change is a delete and re-insert of the whole row under the same zddh.
        Query del(*tx, QStringLiteral("delete from x_khqkmxb where zddh= :zddh "));
        del.bind(QStringLiteral(":zddh"), d.zddh);
        if (!del.exec()) return del.status();
    }
    // whkje starts equal to the amount; yhkje is not in the column list.
    Query ins(*tx, QStringLiteral("insert into x_khqkmxb(zddh,sddh,khmc,zy,qkje,yghrq,djrq,czy,"
                                  "lxdh,sfzh,fxmc,whkje)") +
                       QStringLiteral(" values(:zddh,:sddh,:khmc,:zy,:qkje,:yghrq,:djrq,:czy,"
                                      ":lxdh,:sfzh,:fxmc,:whkje)"));
    ins.bind(QStringLiteral(":zddh"), d.zddh);
    ins.bind(QStringLiteral(":sddh"), d.sddh);
    ins.bind(QStringLiteral(":khmc"), d.khmc);
    ins.bind(QStringLiteral(":zy"), d.zy);
    ins.bindMoney(QStringLiteral(":qkje"), *amount);
    ins.bindDate(QStringLiteral(":yghrq"), *due);
    ins.bindDate(QStringLiteral(":djrq"), *registered);
    ins.bind(QStringLiteral(":czy"), operatorCode);
    ins.bind(QStringLiteral(":lxdh"), d.lxdh);
    ins.bind(QStringLiteral(":sfzh"), d.sfzh);
    ins.bind(QStringLiteral(":fxmc"), d.fxmc);
    ins.bindMoney(QStringLiteral(":whkje"), *amount);
    if (!ins.exec()) return ins.status();
    // A failure to store the summary returns before commit, so the debt is not committed either.
    if (Status s = storeSummary(*tx, d.zy); !s) return s;
    auto after = debtText(*tx, d.zddh, {});
    if (!after) return after.status();
    // The audit action is chosen by saved.changed: one text for a change, another for a new
    // registration.
    if (Status s = audit::record(
            *tx, {saved.changed ? QStringLiteral("欠款修改") : QStringLiteral("欠款登记"), d.zddh,
                  *before, *after});
        !s)
        return s;
    if (Status s = tx->commit(); !s) return s;
    return saved;
}

// Locks the debt's row, then deletes its repayments before the debt itself, and records an empty
// after text. An unknown number still runs both deletes and records the deletion.
Status deleteDebt(const Db &db, const QString &zddh) {
    return inTransaction(db, [&](Transaction &tx) -> Status {
        Query lock(tx, QStringLiteral("select iid from x_khqkmxb where zddh= :zddh") +
                           db.dialect().forUpdate());
        lock.bind(QStringLiteral(":zddh"), zddh);
        if (!lock.exec()) return lock.status();
        auto before = debtText(tx, zddh, {});
        if (!before) return before.status();
        Query repayments(tx, QStringLiteral("delete from x_hkb where qkdh= :qkdh "));
        repayments.bind(QStringLiteral(":qkdh"), zddh);
        if (!repayments.exec()) return repayments.status();
        Query debt(tx, QStringLiteral("delete from x_khqkmxb where zddh= :zddh "));
        debt.bind(QStringLiteral(":zddh"), zddh);
        if (!debt.exec()) return debt.status();
        return audit::record(tx, {QStringLiteral("欠款删除"), zddh, *before, {}});
    });
}

// Prefills a repayment from the stored debt: the debt's number becomes qkdh, and the owed and
// already repaid amounts are carried as text. repaidShown is set only when the sum is not NULL,
// that is, when the debt has at least one repayment.
Result<Repayment> newRepayment(const Db &db, const QString &debtZddh) {
    auto debt = loadDebt(db, debtZddh);
    if (!debt) return debt.status();
    if (!debt->has_value()) return Status::failure(kDebtGone);
    const Debt &d = **debt;
    Repayment r;
    r.qkdh = d.zddh;
    r.khmc = d.khmc;
    r.lxdh = d.lxdh;
    r.sfzh = d.sfzh;
    r.debtSummary = d.zy;
    r.owedShown = d.qkje;
    Query sum(db, QStringLiteral("select sum(hkje) as expr1001 from x_hkb where qkdh= :qkdh "));
    sum.bind(QStringLiteral(":qkdh"), debtZddh);
    if (!sum.exec()) return sum.status();
    if (sum.next() && !sum.value(0).isNull()) r.repaidShown = dbv::money(sum.value(0)).toText();
    return r;
}

Result<DebtAmounts> saveRepayment(const Db &db, const Repayment &r, const QString &operatorCode) {
    // These two failures carry no control name, unlike the amount and date checks below.
    if (r.qkdh.isEmpty()) return Status::failure(kDebtNumberEmpty);
    if (r.khmc.isEmpty()) return Status::failure(kRepaymentNameEmpty);
    if (r.hkje.trimmed().isEmpty())
        return Status::failure(kRepaymentAmountEmpty, QStringLiteral("Edit9"));
    const auto amount = Money::parse(r.hkje);
    if (!amount) return Status::failure(amountInvalid(r.hkje), QStringLiteral("Edit9"));
    // Zero passes; only a negative amount is refused.
    if (*amount < Money()) return Status::failure(kRepaymentNegative, QStringLiteral("Edit9"));
    auto date = optionalDate(r.djrq, QStringLiteral("Edit10"));
    if (!date) return date.status();

    auto tx = Transaction::begin(db);
    if (!tx) return tx.status();
    // The debt must exist and stays locked for the whole save, so concurrent repayments of one
    // debt follow one another and recomputeDebt counts each of them.
    auto exists = lockDebt(*tx, r.qkdh);
    if (!exists) return exists.status();
    if (!*exists) return Status::failure(kDebtGone);
    // The repayment is booked at the debt's branch, whoever types it.
    Query branch(*tx, QStringLiteral("select fxmc from x_khqkmxb where zddh= :zddh "));
    branch.bind(QStringLiteral(":zddh"), r.qkdh);
    if (!branch.exec()) return branch.status();
    // fxmc comes from the locked debt row and is stored on the repayment.
    const QString fxmc = branch.next() ? branch.text(QStringLiteral("fxmc")) : QString();
    auto before = debtText(*tx, r.qkdh, r.zddh);
    if (!before) return before.status();
    Query ins(*tx,
              QStringLiteral("insert into x_hkb(zddh,sddh,qkdh,zy,hkje,djrq,czy,lxdh,khmc,sfzh,"
                             "fxmc )") +
                  QStringLiteral(" values(:zddh,:sddh,:qkdh,:zy,:hkje,:djrq,:czy,:lxdh,:khmc,"
                                 ":sfzh,:fxmc)"));
    ins.bind(QStringLiteral(":zddh"), r.zddh);
    ins.bind(QStringLiteral(":sddh"), r.sddh);
    ins.bind(QStringLiteral(":qkdh"), r.qkdh);
    ins.bind(QStringLiteral(":zy"), r.zy);
    ins.bindMoney(QStringLiteral(":hkje"), *amount);
    ins.bindDate(QStringLiteral(":djrq"), *date);
    ins.bind(QStringLiteral(":czy"), operatorCode);
    ins.bind(QStringLiteral(":lxdh"), r.lxdh);
    ins.bind(QStringLiteral(":khmc"), r.khmc);
    ins.bind(QStringLiteral(":sfzh"), r.sfzh);
    ins.bind(QStringLiteral(":fxmc"), fxmc);
    if (!ins.exec()) return ins.status();
    // Recomputed after the insert, so the returned amounts include this repayment.
    auto amounts = recomputeDebt(*tx, r.qkdh);
    if (!amounts) return amounts.status();
    if (Status s = storeSummary(*tx, r.zy); !s) return s;
    auto after = debtText(*tx, r.qkdh, r.zddh);
    if (!after) return after.status();
    if (Status s = audit::record(*tx, {QStringLiteral("还款保存"), r.zddh, *before, *after}); !s)
        return s;
    if (Status s = tx->commit(); !s) return s;
    return amounts;
}

Result<DebtAmounts> deleteRepayment(const Db &db, const QString &repaymentZddh) {
    auto tx = Transaction::begin(db);
    if (!tx) return tx.status();
    // The repayment row gives its debt's number. A missing row is reported as already deleted
    // instead of deleting nothing.
    Query row(*tx, QStringLiteral("select qkdh from x_hkb where zddh= :zddh "));
    row.bind(QStringLiteral(":zddh"), repaymentZddh);
    if (!row.exec()) return row.status();
    if (!row.next()) return Status::failure(QStringLiteral("这条还款记录已被删除！"));
    const QString qkdh = row.text(QStringLiteral("qkdh"));
    // The debt is locked before the delete. If the debt is gone, recomputeDebt fails with
    // kDebtGone and the function returns before commit.
    if (auto locked = lockDebt(*tx, qkdh); !locked) return locked.status();
    auto before = debtText(*tx, qkdh, repaymentZddh);
    if (!before) return before.status();
    Query del(*tx, QStringLiteral("delete from x_hkb where zddh= :zddh "));
    del.bind(QStringLiteral(":zddh"), repaymentZddh);
    if (!del.exec()) return del.status();
    auto amounts = recomputeDebt(*tx, qkdh);
    if (!amounts) return amounts.status();
    // The repayment is gone by now, so the after text normally holds the debt row alone.
    auto after = debtText(*tx, qkdh, repaymentZddh);
    if (!after) return after.status();
    if (Status s = audit::record(*tx, {QStringLiteral("还款删除"), repaymentZddh, *before, *after});
        !s)
        return s;
    if (Status s = tx->commit(); !s) return s;
    return amounts;
}

Result<DebtAmounts> debtAmounts(const Db &db, const QString &zddh) {
    return readAmounts(db, zddh);
}

// ---- statistics ------------------------------------------------------------------------

Status fillArrearsStatistics(const Db &db, const StatisticsRange &range, const QString &workstation,
                             const std::function<void(int, int)> &progress) {
    // Builds the same filter as debtQuery but without the state test, and uses it for both the
    // repayment sums and the debt sums.
    auto from = filterDate(range.from, QStringLiteral("Edit2"));
    if (!from) return from.status();
    auto to = filterDate(range.to, QStringLiteral("Edit3"));
    if (!to) return to.status();
    Condition filter;
    filter.where = QStringLiteral("khmc like :khmc ");
    filter.binds << qMakePair(QStringLiteral(":khmc"), QVariant(range.name + QLatin1Char('%')));
    addDates(filter, *from, *to);
    addBranch(filter, range.branch);

    return inTransaction(db, [&](Transaction &tx) -> Status {
        // Only this workstation's rows: two operators of one branch keep their own.
        Query clear(tx, QStringLiteral("delete from x_khqkb where gzz= :gzz"));
        clear.bind(QStringLiteral(":gzz"), workstation);
        if (!clear.exec()) return clear.status();

        // What each debtor repaid in the range, by name, telephone, ID-card number and
        // branch. A repayment counts at its debt's branch, whoever typed it; one whose
        // debt is gone keeps the branch stored with it.
        auto key = [](const Query &q) {
            // The fields are joined with a separator character so that different splits cannot
            // produce one key; for example, name "ab" with phone "c" and name "a" with phone "bc"
            // stay apart.
            return q.text(QStringLiteral("khmc")) + QChar(0x1f) + q.text(QStringLiteral("lxdh")) +
                   QChar(0x1f) + q.text(QStringLiteral("sfzh")) + QChar(0x1f) +
                   q.text(QStringLiteral("fxmc"));
        };
        QHash<QString, Money> repaid;
        // The inner select exposes khmc, djrq and fxmc under the names filter.where uses, so the
        // same where clause and binds apply to repayments. fxmc comes from the debt while it
        // exists, and dates filter on the repayment's own djrq.
        Query paid(tx, QStringLiteral("select khmc,lxdh,sfzh,fxmc, sum(hkje) as expr1001 from "
                                      "(select h.khmc,h.lxdh,h.sfzh,h.hkje,h.djrq,"
                                      "coalesce(d.fxmc,h.fxmc) as fxmc from x_hkb h "
                                      "left join x_khqkmxb d on d.zddh=h.qkdh) r where ") +
                           filter.where + QStringLiteral(" group by khmc,lxdh,sfzh,fxmc "));
        bindAll(paid, filter.binds);
        if (!paid.exec()) return paid.status();
        while (paid.next()) repaid[key(paid)] += dbv::money(paid.value(4));

        // One row per debtor and branch: the administrator's statistics over every branch
        // name the branch each amount is owed to.
        Query owed(tx, QStringLiteral("select khmc,lxdh,sfzh,fxmc, sum(qkje) as expr1001 from "
                                      "x_khqkmxb where ") +
                           filter.where +
                           QStringLiteral(" group by khmc,lxdh,sfzh,fxmc order by khmc collate "
                                          "pinyin,fxmc collate pinyin "));
        bindAll(owed, filter.binds);
        if (!owed.exec()) return owed.status();
        struct Group {
            QString khmc, lxdh, sfzh, fxmc;
            Money open;
        };
        std::vector<Group> groups;
        // Each group's open amount is its summed qkje less the repaid sum with the same key; a
        // group without repayments gets QHash's default Money. Example: debts of 300 and 200 and a
        // repayment of 150 give 350. Repayments whose key matches no debt group do not appear.
        while (owed.next())
            groups.push_back({owed.text(QStringLiteral("khmc")), owed.text(QStringLiteral("lxdh")),
                              owed.text(QStringLiteral("sfzh")), owed.text(QStringLiteral("fxmc")),
                              dbv::money(owed.value(4)) - repaid.value(key(owed))});

        // The statement is prepared once and rebound for each group. progress gets the number of
        // rows written so far and the total after each insert; with no groups it is never called.
        Query ins(tx, QStringLiteral("insert into x_khqkb(gzz,khmc,lxdh,yqkje,sfzh,fxmc) "
                                     "values(:gzz,:khmc,:lxdh,:yqkje,:sfzh,:fxmc)"));
        const int total = int(groups.size());
        for (int i = 0; i < total; ++i) {
            const Group &g = groups[size_t(i)];
            ins.bind(QStringLiteral(":gzz"), workstation);
            ins.bind(QStringLiteral(":khmc"), g.khmc);
            ins.bind(QStringLiteral(":lxdh"), g.lxdh);
            ins.bindMoney(QStringLiteral(":yqkje"), g.open);
            ins.bind(QStringLiteral(":sfzh"), g.sfzh);
            ins.bind(QStringLiteral(":fxmc"), g.fxmc);
            if (!ins.exec()) return ins.status();
            if (progress) progress(i + 1, total);
        }
        return Status::success();
    });
}

// Selects only this workstation's rows, as fillArrearsStatistics wrote them, in iid order.
Condition statisticsRows(const QString &workstation) {
    Condition q;
    q.where = QStringLiteral("gzz= :gzz ");
    q.binds << qMakePair(QStringLiteral(":gzz"), QVariant(workstation));
    q.orderBy = QStringLiteral("iid");
    return q;
}

// Sums yqkje under the same condition the grid uses; when no result row comes back, the total is a
// default Money.
Result<Money> statisticsTotal(const Db &db, const QString &workstation) {
    const Condition rows = statisticsRows(workstation);
    Query q(db, QStringLiteral("select sum(yqkje) as expr1001 from x_khqkb where ") + rows.where);
    bindAll(q, rows.binds);
    if (!q.exec()) return q.status();
    return q.next() ? dbv::money(q.value(0)) : Money();
}

}  // namespace qv::finance
