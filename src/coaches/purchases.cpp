/*
 * Implements the training-hour purchase receipts stored in x_gmsjb. purchasesQuery builds a filter
 * Condition that both the list and purchasesTotal use. savePurchase validates a receipt, then in
 * one transaction inserts or updates it by document number and records its reason and subject in
 * the pick-list tables x_bzb and x_kmmcb through remember. Voiding only flips sfzf.
 * fillReceiptTable rewrites the local print table tb_xsb with the one receipt being printed. The
 * helpers values, run and remember are shared by the pick-list readers, the forget calls and
 * savePurchase.
 */
#include "coaches/purchases.h"

#include "app/dates.h"
#include "app/docnumber.h"
#include "app/helpers.h"
#include "app/paged_model.h"
#include "coaches/code_lock.h"

namespace qv::coaches {

namespace {

// Branch text that means "no branch filter" in purchasesQuery; checkPurchase rejects it as a
// receipt's branch when saving.
const QString kAllBranches = QStringLiteral("所有分校");

QPair<QString, QVariant> bindOf(const char *name, const QVariant &v) {
    return qMakePair(QString::fromLatin1(name), v);
}

// Collects one column from every result row; an empty result gives an empty list, and a failed
// exec returns the query's status.
Result<QStringList> values(const Db &db, const QString &sql, const QString &column) {
    Query q(db, sql);
    if (!q.exec()) return q.status();
    QStringList out;
    while (q.next()) out << q.text(column);
    return out;
}

// Runs a statement with exactly one named parameter and reports success or the query's own status.
Status run(const Db &db, const QString &sql, const QString &param, const QString &value) {
    Query q(db, sql);
    q.bind(param, value);
    return q.exec() ? Status::success() : q.status();
}

// Keeps each remembered value as a single row by deleting it and then inserting it, inside the
// caller's transaction. An empty value is skipped. The lockName call on the key "table/value"
// comes first, so two saves of the same value queue on the same key before touching the table.
Status remember(Transaction &tx, const QString &table, const QString &column,
                const QString &value) {
    if (value.isEmpty()) return Status::success();
    if (auto s = lockName(tx, LockSpace::Remembered, table + QLatin1Char('/') + value); !s)
        return s;
    // Only the value is bound. The table and column are spliced into the SQL, so for x_bzb and
    // bzsm the statement is "delete from x_bzb where bzsm= :bzsm".
    const QString param = QLatin1Char(':') + column;
    if (auto s =
            run(tx.db(), QStringLiteral("delete from %1 where %2= %3 ").arg(table, column, param),
                param, value);
        !s)
        return s;
    return run(tx.db(), QStringLiteral("insert into %1(%2) values(%3)").arg(table, column, param),
               param, value);
}

}  // namespace

QString purchase::voidQuestion(const QString &studentName) {
    return QStringLiteral("您确定要作废申请人(交款人)为：") + studentName +
           QStringLiteral("的费用记录吗？");
}

// The text is a prefix match on student number or name: "张" binds "张%" to both. Each further
// condition is added only when its filter is set. A date text that does not parse binds an invalid
// QDate.
Condition purchasesQuery(const PurchaseFilter &f) {
    Condition c;
    const QString like = f.text + QLatin1Char('%');
    c.where = QStringLiteral("(xybh like :xybh or xyxm like :xyxm ) ");
    c.binds << bindOf(":xybh", like) << bindOf(":xyxm", like);
    if (f.branch != kAllBranches) {
        c.where += QStringLiteral(" and fxmc= :fxmc ");
        c.binds << bindOf(":fxmc", f.branch);
    }
    if (!f.coach.isEmpty()) {
        c.where += QStringLiteral(" and jlxm= :jlxm ");
        c.binds << bindOf(":jlxm", f.coach);
    }
    if (!f.from.isEmpty()) {
        c.where += QStringLiteral(" and drq>= :rq0 ");
        c.binds << bindOf(":rq0", parseDateText(f.from).value_or(QDate()));
    }
    if (!f.to.isEmpty()) {
        c.where += QStringLiteral(" and drq<= :rq1 ");
        c.binds << bindOf(":rq1", parseDateText(f.to).value_or(QDate()));
    }
    if (f.feeKind != QStringLiteral("所有")) {
        c.where += QStringLiteral(" and fylx= :fylx ");
        c.binds << bindOf(":fylx", f.feeKind);
    }
    // Voided filters on "是", Valid on "否"; Any adds no condition.
    if (f.state != VoidState::Any) {
        c.where += QStringLiteral(" and sfzf= :sfzf ");
        c.binds << bindOf(
            ":sfzf", f.state == VoidState::Voided ? QStringLiteral("是") : QStringLiteral("否"));
    }
    c.orderBy = QStringLiteral("iid");
    return c;
}

// Sums je under the same where clause and binds as the list, so the total matches the rows shown.
// When no row comes back, a default Money is returned.
Result<Money> purchasesTotal(const Db &db, const Condition &rows) {
    Query q(db,
            rows.select(QStringLiteral("sum(je) as expr1001"), QStringLiteral("x_gmsjb"), false));
    if (!q.exec()) return q.status();
    return q.next() ? dbv::money(q.value(0)) : Money();
}

// Built once on first call and shared by every later call; only je gets the amount format.
const QList<GridColumn> &purchaseColumns() {
    static const QList<GridColumn> columns = {
        {"djh", "单据号"},    {"xybh", "学员编号"},
        {"xyxm", "学员姓名"}, {"jlxm", "教练姓名"},
        {"kmmc", "科目名称"}, {"bzsm", "缴款事由"},
        {"fylx", "费用类型"}, {"je", "金额", GridFormat::Amount},
        {"drq", "日期"},      {"czy", "收款人"},
        {"fxmc", "驾校名称"}, {"sfzf", "作废否"},
    };
    return columns;
}

Result<QString> newPurchaseNumber(const Db &db, const QString &operatorId, const QDate &day) {
    return nextDocumentNumber(db, DocKind::TrainingHours, operatorId, day);
}

// The checks run in a fixed order, and the first one that fails returns its message and the name
// of the widget to focus. Printing stops after coach, name, amount and kind. Saving also requires
// a branch that is neither empty nor the all-branches text.
Status checkPurchase(const Purchase &p, bool forPrint) {
    if (p.jlxm.isEmpty())
        return Status::failure(purchase::kCoachEmpty, QStringLiteral("ComboBox2"));
    if (p.xyxm.isEmpty()) return Status::failure(purchase::kNameEmpty, QStringLiteral("Edit2"));
    if (p.je.isEmpty()) return Status::failure(purchase::kAmountEmpty, QStringLiteral("Edit5"));
    if (p.fylx.isEmpty()) return Status::failure(purchase::kKindEmpty, QStringLiteral("ComboBox4"));
    if (forPrint) return Status::success();
    if (p.fxmc.isEmpty())
        return Status::failure(purchase::kBranchEmpty, QStringLiteral("ComboBox8"));
    if (p.fxmc == kAllBranches)
        return Status::failure(purchase::kBranchAll, QStringLiteral("ComboBox8"));
    return Status::success();
}

// All validation happens before the transaction opens: the required fields, then amount parsing,
// then date parsing, then the document number.
Result<Saved> savePurchase(const Db &db, const Purchase &p, const QString &cashier) {
    if (auto s = checkPurchase(p); !s) return s;
    const auto amount = Money::parse(p.je);
    if (!amount)
        return Status::failure(QStringLiteral("“%1”不是正确的金额").arg(p.je),
                               QStringLiteral("Edit5"));
    const auto day = parseDateText(p.drq);
    if (!day)
        return Status::failure(QStringLiteral("“%1”不是正确的日期").arg(p.drq),
                               QStringLiteral("Edit3"));
    if (p.djh.isEmpty()) return Status::failure(QStringLiteral("没有单据号，不能保存！"));

    Saved saved = Saved::Inserted;
    Status s = inTransaction(db, [&](Transaction &tx) -> Status {
        Query existing(tx,
                       QStringLiteral("select count(*) as expr1001 from x_gmsjb where djh= :djh "));
        existing.bind(QStringLiteral(":djh"), p.djh);
        if (!existing.exec()) return existing.status();
        // An existing row with this djh makes this an update: a count of 1 gives Updated, a count
        // of 0 gives Inserted. The result is also what the caller gets back.
        saved = existing.next() && existing.value(0).toLongLong() > 0 ? Saved::Updated
                                                                      : Saved::Inserted;
        Query w(tx,
                saved == Saved::Updated
                    ? QStringLiteral("update x_gmsjb set  xybh= :xybh,xyxm= :xyxm,jlxm= :jlxm,"
                                     "bzsm= :bzsm,kmmc= :kmmc,drq= :drq,je= :je,qtsm= :qtsm,"
                                     "fxmc= :fxmc,fylx= :fylx where djh= :djh ")
                    : QStringLiteral("insert into x_gmsjb(djh,xybh,xyxm,jlxm,bzsm,kmmc,drq,je,czy,"
                                     "fxmc,qtsm,fylx) values(:djh,:xybh,:xyxm,:jlxm,:bzsm,:kmmc,"
                                     ":drq,:je,:czy,:fxmc,:qtsm,:fylx )"));
        w.bind(QStringLiteral(":djh"), p.djh);
        w.bind(QStringLiteral(":xybh"), p.xybh);
        w.bind(QStringLiteral(":xyxm"), p.xyxm);
        w.bind(QStringLiteral(":jlxm"), p.jlxm);
        w.bind(QStringLiteral(":bzsm"), p.bzsm);
        w.bind(QStringLiteral(":kmmc"), p.kmmc);
        w.bindDate(QStringLiteral(":drq"), *day);
        w.bindMoney(QStringLiteral(":je"), *amount);
        w.bind(QStringLiteral(":qtsm"), p.qtsm);
        w.bind(QStringLiteral(":fxmc"), p.fxmc);
        w.bind(QStringLiteral(":fylx"), p.fylx);
        // Only the insert statement has :czy, so an update keeps the cashier who first saved the
        // receipt.
        if (saved == Saved::Inserted) w.bind(QStringLiteral(":czy"), cashier);
        if (!w.exec()) return w.status();
        // The reason and subject are recorded in the same transaction as the receipt; the first
        // failure is returned from the lambda.
        if (auto r = remember(tx, QStringLiteral("x_bzb"), QStringLiteral("bzsm"), p.bzsm); !r)
            return r;
        return remember(tx, QStringLiteral("x_kmmcb"), QStringLiteral("kmmc"), p.kmmc);
    });
    if (!s) return s;
    return saved;
}

// Only the exec result is checked, so an iid matching no row still returns success.
Status voidPurchase(const Db &db, qint64 iid) {
    Query q(db, QStringLiteral("update x_gmsjb set sfzf= :sfzf where iid= :iid "));
    q.bind(QStringLiteral(":sfzf"), QStringLiteral("是"));
    q.bind(QStringLiteral(":iid"), iid);
    return q.exec() ? Status::success() : q.status();
}

// Reads the row back into the form's text fields. je goes through Money::toText, and a missing iid
// gives the "not found" failure.
Result<Purchase> readPurchase(const Db &db, qint64 iid) {
    Query q(db, QStringLiteral("select * from x_gmsjb where iid= :iid "));
    q.bind(QStringLiteral(":iid"), iid);
    if (!q.exec()) return q.status();
    if (!q.next()) return Status::failure(QStringLiteral("没有找到这张单据！"));
    auto t = [&](const char *c) { return q.text(QString::fromLatin1(c)); };
    Purchase p;
    p.djh = t("djh"), p.xybh = t("xybh"), p.xyxm = t("xyxm"), p.jlxm = t("jlxm");
    p.bzsm = t("bzsm"), p.kmmc = t("kmmc"), p.drq = q.date(QStringLiteral("drq"));
    p.je = q.money(QStringLiteral("je")).toText(), p.fxmc = t("fxmc"), p.qtsm = t("qtsm");
    p.fylx = t("fylx");
    return p;
}

// Reasons are sorted with the pinyin collation; subjects use the plain order.
Result<QStringList> purchaseReasons(const Db &db) {
    return values(db, QStringLiteral("select * from x_bzb order by bzsm collate pinyin "),
                  QStringLiteral("bzsm"));
}

Result<QStringList> purchaseSubjects(const Db &db) {
    return values(db, QStringLiteral("select * from x_kmmcb order by kmmc "),
                  QStringLiteral("kmmc"));
}

// An empty name returns success without running a query, as forgetSubject also does.
Status forgetReason(const Db &db, const QString &bzsm) {
    if (bzsm.isEmpty()) return Status::success();
    return run(db, QStringLiteral("delete from x_bzb where bzsm= :bzsm "), QStringLiteral(":bzsm"),
               bzsm);
}

Status forgetSubject(const Db &db, const QString &kmmc) {
    if (kmmc.isEmpty()) return Status::success();
    return run(db, QStringLiteral("delete from x_kmmcb where kmmc= :kmmc "),
               QStringLiteral(":kmmc"), kmmc);
}

// Uses the print checks, so no branch is needed. Only the amount is parsed: drq is stored as
// typed.
Status fillReceiptTable(const Db &local, const Purchase &p, const QString &cashier) {
    if (auto s = checkPurchase(p, true); !s) return s;
    const auto amount = Money::parse(p.je);
    if (!amount)
        return Status::failure(QStringLiteral("“%1”不是正确的金额").arg(p.je),
                               QStringLiteral("Edit5"));
    // tb_xsb is emptied and refilled in one local transaction, so it holds only this receipt.
    return inTransaction(local, [&](Transaction &tx) -> Status {
        Query del(tx, QStringLiteral("delete from tb_xsb"));
        if (!del.exec()) return del.status();
        Query ins(tx,
                  QStringLiteral("insert into tb_xsb(djh,xybh,xyxm,jlxm,bzsm,kmmc,drq,je,czy,qtsm,"
                                 "jedx) values(:djh,:xybh,:xyxm,:jlxm,:bzsm,:kmmc,:drq,:je,:czy,"
                                 ":qtsm,:jedx)"));
        ins.bind(QStringLiteral(":djh"), p.djh);
        ins.bind(QStringLiteral(":xybh"), p.xybh);
        ins.bind(QStringLiteral(":xyxm"), p.xyxm);
        ins.bind(QStringLiteral(":jlxm"), p.jlxm);
        ins.bind(QStringLiteral(":bzsm"), p.bzsm);
        ins.bind(QStringLiteral(":kmmc"), p.kmmc);
        ins.bind(QStringLiteral(":drq"), p.drq);
        ins.bind(QStringLiteral(":je"), amount->toFixed2());
        ins.bind(QStringLiteral(":czy"), cashier);
        ins.bind(QStringLiteral(":qtsm"), p.qtsm);
        // The amount in capitals comes from the same two-decimal text stored in je, so the two
        // print fields agree.
        ins.bind(QStringLiteral(":jedx"), amountInCapitals(amount->toFixed2()));
        return ins.exec() ? Status::success() : ins.status();
    });
}

}  // namespace qv::coaches
