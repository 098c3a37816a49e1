/*
 * Backs the fee-item and expense-voucher windows: it turns their typed values into checked
 * statements against jx_fymcb and jx_fybzc. Fee-item writes and voucher deletes go through
 * audited, which runs the write and its audit-trail entry in one transaction. saveVoucher does the
 * same steps inline so it can count and replace a stored voucher of the same number first. A
 * voucher save and its print both run checkVoucherFields and then convert, so a voucher that
 * prints would also pass a save's checks. Every failure carries the name of the dialog control to
 * focus.
 */
#include "finance/expenses.h"

#include <functional>

#include "app/audit.h"
#include "app/dates.h"
#include "app/helpers.h"
#include "finance/fee_receipt.h"

namespace qv::finance {

namespace expenses {
// Quotes the typed text in the message, so "12x" gives “12x”不是正确的金额.
QString amountInvalid(const QString &text) {
    return QStringLiteral("“%1”不是正确的金额").arg(text);
}
QString dateInvalid(const QString &text) {
    return QStringLiteral("“%1”不是正确的日期").arg(text);
}
}  // namespace expenses

using namespace expenses;

// ---- fee items -------------------------------------------------------------------------

Result<QStringList> feeItemUnits(const Db &db) {
    // Grouped, not distinct: a server database orders a distinct list only by the very
    // expressions it selects.
    Query q(db, QStringLiteral("select dw  from jx_fymcb group by dw order by dw collate pinyin "));
    if (!q.exec()) return q.status();
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

// Only an order is set and the where clause stays empty, so the list holds every fee item, sorted
// by name in pinyin order.
Condition feeItemList() {
    Condition q;
    q.orderBy = QStringLiteral("mc collate pinyin");
    return q;
}

// Built on the first call and then returned by reference; only the price column is formatted as an
// amount.
const QList<GridColumn> &feeItemColumns() {
    static const QList<GridColumn> columns = {
        {QStringLiteral("mc"), QStringLiteral("费用名称")},
        {QStringLiteral("dw"), QStringLiteral("单位")},
        {QStringLiteral("dj"), QStringLiteral("单价"), GridFormat::Amount},
    };
    return columns;
}

namespace {
// Blank or whitespace-only text gives a zero amount, so an item may be stored without a price.
// Text that Money::parse rejects fails with the message quoting it and Edit3 as the control to
// focus.
Result<Money> price(const QString &text) {
    if (text.trimmed().isEmpty()) return Money();
    if (const auto m = Money::parse(text)) return *m;
    return Status::failure(amountInvalid(text), QStringLiteral("Edit3"));
}
}  // namespace

namespace {
// Prices of the catalogue and expense vouchers are money: each change leaves its entry in
// the audit trail, in the transaction of the change.
Status audited(const Db &db, const QString &kind, const QString &subject, const Statement &rows,
               const std::function<Status(Transaction &)> &change) {
    // The trail's begin runs before the change and its finish after it, all on the same
    // transaction. The first step that fails ends the body with its status, so finish is not
    // reached.
    return inTransaction(db, [&](Transaction &tx) -> Status {
        audit::Change trail(kind, subject, rows);
        if (Status s = trail.begin(tx); !s) return s;
        if (Status s = change(tx); !s) return s;
        return trail.finish(tx);
    });
}
// The column is spliced into the text, while the value is bound; the only columns passed are "mc"
// and "iid".
Statement feeItemRows(const QString &column, const QVariant &value) {
    return {QStringLiteral("select mc,dw,dj from jx_fymcb where %1= :v").arg(column),
            {{QStringLiteral(":v"), value}}};
}
// As feeItemRows, for the voucher table; the only columns passed are "djh" and "iid".
Statement voucherRows(const QString &column, const QVariant &value) {
    return {QStringLiteral("select * from jx_fybzc where %1= :v").arg(column),
            {{QStringLiteral(":v"), value}}};
}
}  // namespace

// The name is the only required field. The price is parsed before the transaction opens, so an
// unreadable price fails with no write and no audit entry. The trail's statement selects by name,
// so with duplicate names it matches every item of that name.
Status addFeeItem(const Db &db, const FeeItem &item) {
    if (item.mc.isEmpty()) return Status::failure(kItemNameEmpty, QStringLiteral("Edit1"));
    auto dj = price(item.dj);
    if (!dj) return dj.status();
    return audited(db, QStringLiteral("收费项目新增"), item.mc,
                   feeItemRows(QStringLiteral("mc"), item.mc), [&](Transaction &tx) -> Status {
                       Query q(tx, QStringLiteral("insert into jx_fymcb(mc,dw,dj)") +
                                       QStringLiteral(" values(:mc,:dw,:dj)"));
                       q.bind(QStringLiteral(":mc"), item.mc);
                       q.bind(QStringLiteral(":dw"), item.dw);
                       q.bindMoney(QStringLiteral(":dj"), *dj);
                       return q.exec() ? Status::success() : q.status();
                   });
}

// All three columns of the row with this iid are replaced, and a blank price stores zero. The
// trail's statement selects by iid, so it names this one row whatever its name was or becomes.
Status changeFeeItem(const Db &db, qint64 iid, const FeeItem &item) {
    auto dj = price(item.dj);
    if (!dj) return dj.status();
    return audited(db, QStringLiteral("收费项目修改"), item.mc,
                   feeItemRows(QStringLiteral("iid"), iid), [&](Transaction &tx) -> Status {
                       Query q(tx, QStringLiteral("update jx_fymcb set mc= :mc,dw= :dw,dj= :dj "
                                                  "where iid= :iid "));
                       q.bind(QStringLiteral(":mc"), item.mc);
                       q.bind(QStringLiteral(":dw"), item.dw);
                       q.bindMoney(QStringLiteral(":dj"), *dj);
                       q.bind(QStringLiteral(":iid"), iid);
                       return q.exec() ? Status::success() : q.status();
                   });
}

// The trail gets an empty subject and identifies the row only through its iid statement.
Status deleteFeeItem(const Db &db, qint64 iid) {
    return audited(db, QStringLiteral("收费项目删除"), QString(),
                   feeItemRows(QStringLiteral("iid"), iid), [&](Transaction &tx) -> Status {
                       Query q(tx, QStringLiteral("delete from jx_fymcb where iid= :iid "));
                       q.bind(QStringLiteral(":iid"), iid);
                       return q.exec() ? Status::success() : q.status();
                   });
}

// ---- expense vouchers ------------------------------------------------------------------

Result<Condition> expenseQuery(const ExpenseFilter &f) {
    // Both dates are checked before any condition is built. A blank date adds no bound, and an
    // unreadable "to" date fails with Edit3 even when "from" is fine.
    auto from = filterDate(f.from, QStringLiteral("Edit2"));
    if (!from) return from.status();
    auto to = filterDate(f.to, QStringLiteral("Edit3"));
    if (!to) return to.status();
    Condition q;
    q.where = QStringLiteral("sqr like :sqr ");
    // The applicant is matched as a prefix, so "张" becomes "张%" and an empty applicant becomes
    // "%", which any non-null sqr matches. This clause also keeps where non-empty, which
    // expenseTotal needs because it appends where directly after "where ".
    q.binds << qMakePair(QStringLiteral(":sqr"), QVariant(f.applicant + QLatin1Char('%')));
    if (from->isValid()) {
        q.where += QStringLiteral(" and djrq>= :rq0 ");
        q.binds << qMakePair(QStringLiteral(":rq0"), QVariant(*from));
    }
    if (to->isValid()) {
        q.where += QStringLiteral(" and djrq<= :rq1 ");
        q.binds << qMakePair(QStringLiteral(":rq1"), QVariant(*to));
    }
    // A branch or kind equal to its "all" value adds no condition.
    if (f.branch != kAllBranches) {
        q.where += QStringLiteral(" and fxmc= :fxmc ");
        q.binds << qMakePair(QStringLiteral(":fxmc"), QVariant(f.branch));
    }
    if (f.kind != kAll) {
        q.where += QStringLiteral(" and fylx= :fylx ");
        q.binds << qMakePair(QStringLiteral(":fylx"), QVariant(f.kind));
    }
    q.orderBy = QStringLiteral("djh");
    return q;
}

// Sums je over the rows of the list's own condition, reusing its where and binds, so the caption
// matches the list. A query that yields no row gives zero.
Result<Money> expenseTotal(const Db &db, const Condition &vouchers) {
    Query q(db, QStringLiteral("select sum(je) as expr1001 from jx_fybzc where ") + vouchers.where);
    bindAll(q, vouchers.binds);
    if (!q.exec()) return q.status();
    return q.next() ? dbv::money(q.value(0)) : Money();
}

// Built once; je and the eight fee columns from pxfy to qtfy are formatted as amounts.
const QList<GridColumn> &expenseColumns() {
    static const QList<GridColumn> columns = {
        {QStringLiteral("djh"), QStringLiteral("单据号")},
        {QStringLiteral("sqr"), QStringLiteral("支出申请人")},
        {QStringLiteral("sfzh"), QStringLiteral("身份证号")},
        {QStringLiteral("lxdh"), QStringLiteral("联系电话")},
        {QStringLiteral("fylx"), QStringLiteral("费用类别")},
        {QStringLiteral("je"), QStringLiteral("支出金额"), GridFormat::Amount},
        {QStringLiteral("djrq"), QStringLiteral("单据日期")},
        {QStringLiteral("jsr"), QStringLiteral("经手人")},
        {QStringLiteral("sfzf"), QStringLiteral("是否作废")},
        {QStringLiteral("pxfy"), QStringLiteral("培训费用"), GridFormat::Amount},
        {QStringLiteral("ksfy"), QStringLiteral("考试费用"), GridFormat::Amount},
        {QStringLiteral("bkfy"), QStringLiteral("补考费"), GridFormat::Amount},
        {QStringLiteral("yzfwf"), QStringLiteral("优质服务费"), GridFormat::Amount},
        {QStringLiteral("zlf"), QStringLiteral("资料费"), GridFormat::Amount},
        {QStringLiteral("zxfy"), QStringLiteral("照像费"), GridFormat::Amount},
        {QStringLiteral("zwfy"), QStringLiteral("采指纹费"), GridFormat::Amount},
        {QStringLiteral("qtfy"), QStringLiteral("其它费用"), GridFormat::Amount},
        {QStringLiteral("fybz"), QStringLiteral("费用标志")},
        {QStringLiteral("fxmc"), QStringLiteral("驾校名称")},
        {QStringLiteral("bzsm"), QStringLiteral("备注说明")},
    };
    return columns;
}

Result<QStringList> expenseKinds(const Db &db) {
    Query q(db, QStringLiteral("select fylx from jx_fylxb order by fylx collate pinyin "));
    if (!q.exec()) return q.status();
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

namespace {

// The amount and date that convert parsed from the dialog's text, ready for binding.
struct CheckedVoucher {
    QDate date;
    Money amount;
};

// The dialog's checks in order, each naming the control to focus.
Status checkVoucherFields(const Voucher &v) {
    // The first failing check wins, so a voucher missing both date and applicant reports only the
    // date, with Edit1.
    if (v.date.isEmpty()) return Status::failure(kDateEmpty, QStringLiteral("Edit1"));
    if (v.applicant.isEmpty()) return Status::failure(kApplicantEmpty, QStringLiteral("ComboBox1"));
    if (v.kind.isEmpty()) return Status::failure(kKindEmpty, QStringLiteral("ComboBox2"));
    if (v.amount.isEmpty()) return Status::failure(kAmountEmpty, QStringLiteral("Edit3"));
    // Only an amount that parses and equals zero fails here: "0.00" gives kAmountZero, while "12x"
    // passes and is refused later by convert with amountInvalid.
    if (const auto m = Money::parse(v.amount); m && *m == Money())
        return Status::failure(kAmountZero, QStringLiteral("Edit3"));
    if (v.branch.isEmpty()) return Status::failure(kBranchEmpty, QStringLiteral("ComboBox8"));
    // The branch must be a real one; the combo box's "all branches" entry is refused.
    if (v.branch == kAllBranches) return Status::failure(kBranchAll, QStringLiteral("ComboBox8"));
    return Status::success();
}

// The amount is parsed before the date, so when both are unreadable the amount's message and Edit3
// are reported.
Result<CheckedVoucher> convert(const Voucher &v) {
    const auto amount = Money::parse(v.amount);
    if (!amount) return Status::failure(amountInvalid(v.amount), QStringLiteral("Edit3"));
    const auto date = parseDateText(v.date);
    if (!date) return Status::failure(dateInvalid(v.date), QStringLiteral("Edit1"));
    return CheckedVoucher{*date, *amount};
}

}  // namespace

Result<VoucherSaved> saveVoucher(const Db &db, const Voucher &v) {
    if (Status s = checkVoucherFields(v); !s) return s;
    // Every value is good: only now may a stored voucher of this number be replaced.
    auto c = convert(v);
    if (!c) return c.status();
    // Checks and conversion are already done, so a refused voucher never opens a transaction or
    // touches the stored one.
    auto tx = Transaction::begin(db);
    if (!tx) return tx.status();
    VoucherSaved saved;
    audit::Change trail(QStringLiteral("支出单据保存"), v.djh,
                        voucherRows(QStringLiteral("djh"), v.djh));
    // The trail is begun before the count and the delete, while any earlier voucher of this number
    // still exists.
    if (Status s = trail.begin(*tx); !s) return s;
    Query count(*tx, QStringLiteral("select count(*) as expr1001 from jx_fybzc where djh= :djh "));
    count.bind(QStringLiteral(":djh"), v.djh);
    if (!count.exec()) return count.status();
    // Any number of stored rows with this djh makes the save a change: all of them are deleted,
    // and one new row takes their place.
    saved.changed = count.next() && count.value(0).toLongLong() > 0;
    if (saved.changed) {
        Query del(*tx, QStringLiteral("delete from jx_fybzc where djh= :djh "));
        del.bind(QStringLiteral(":djh"), v.djh);
        if (!del.exec()) return del.status();
    }
    Query ins(*tx, QStringLiteral("insert into jx_fybzc(djrq,jsr,sqr,fylx,je,bzsm,sfzf,djh,fybz,"
                                  "sfzh,bkcx,zje,fxmc) values(:djrq,:jsr,:sqr,:fylx,:je,:bzsm,"
                                  ":sfzf,:djh,:fybz,:sfzh,:bkcx,:zje,:fxmc)"));
    ins.bindDate(QStringLiteral(":djrq"), c->date);
    ins.bind(QStringLiteral(":jsr"), v.handler);
    ins.bind(QStringLiteral(":sqr"), v.applicant);
    ins.bind(QStringLiteral(":fylx"), v.kind);
    ins.bindMoney(QStringLiteral(":je"), c->amount);
    ins.bind(QStringLiteral(":bzsm"), v.remark);
    // A saved voucher is always stored as not voided and as an outlay (支出), with zje equal to je.
    ins.bind(QStringLiteral(":sfzf"), QStringLiteral("否"));
    ins.bind(QStringLiteral(":djh"), v.djh);
    ins.bind(QStringLiteral(":fybz"), QStringLiteral("支出"));
    ins.bind(QStringLiteral(":sfzh"), v.idNumber);
    ins.bind(QStringLiteral(":bkcx"), QString(QLatin1String("")));
    ins.bindMoney(QStringLiteral(":zje"), c->amount);
    ins.bind(QStringLiteral(":fxmc"), v.branch);
    if (!ins.exec()) return ins.status();
    // The kind switches to a change only after the insert succeeded and only when an old voucher
    // was replaced.
    if (saved.changed) trail.setKind(QStringLiteral("支出单据修改"));
    if (Status s = trail.finish(*tx); !s) return s;
    if (Status s = tx->commit(); !s) return s;
    return saved;
}

Status deleteVoucher(const Db &db, qint64 iid) {
    return audited(db, QStringLiteral("支出单据删除"), QString(),
                   voucherRows(QStringLiteral("iid"), iid), [&](Transaction &tx) -> Status {
                       Query q(tx, QStringLiteral("delete from jx_fybzc where iid= :iid "));
                       q.bind(QStringLiteral(":iid"), iid);
                       return q.exec() ? Status::success() : q.status();
                   });
}

// A row deleted since the list was loaded fails with a message. The amount comes back as Money
// text and the date through q.date, so the dialog shows them in the form it edits.
Result<Voucher> loadVoucher(const Db &db, qint64 iid) {
    Query q(db, QStringLiteral("select * from jx_fybzc where iid= :iid "));
    q.bind(QStringLiteral(":iid"), iid);
    if (!q.exec()) return q.status();
    if (!q.next()) return Status::failure(QStringLiteral("这张单据已被删除！"));
    Voucher v;
    v.djh = q.text(QStringLiteral("djh"));
    v.date = q.date(QStringLiteral("djrq"));
    v.handler = q.text(QStringLiteral("jsr"));
    v.applicant = q.text(QStringLiteral("sqr"));
    v.kind = q.text(QStringLiteral("fylx"));
    v.amount = q.money(QStringLiteral("je")).toText();
    v.idNumber = q.text(QStringLiteral("sfzh"));
    v.remark = q.text(QStringLiteral("bzsm"));
    v.branch = q.text(QStringLiteral("fxmc"));
    return v;
}

// Runs the save's checks and conversion on the voucher as typed, so the print shows the dialog's
// values, not a stored row, and never a voucher a save would refuse.
Status fillVoucherPrint(const Db &local, const Voucher &v) {
    if (Status s = checkVoucherFields(v); !s) return s;
    auto c = convert(v);
    if (!c) return c.status();
    return inTransaction(local, [&](Transaction &tx) -> Status {
        // The table is emptied first, in the same transaction, so it holds only this voucher when
        // the print runs.
        Query clear(tx, QStringLiteral("delete from tb_hzb"));
        if (!clear.exec()) return clear.status();
        Query ins(tx, QStringLiteral("insert into tb_hzb(dwmc,drq,djh,jedx,je,bzsm,kpr,bkcx) "
                                     "values(:dwmc,:drq,:djh,:jedx,:je,:bzsm,:kpr,:bkcx)"));
        ins.bind(QStringLiteral(":dwmc"), v.branch);
        ins.bind(QStringLiteral(":drq"), printedDate(c->date));
        ins.bind(QStringLiteral(":djh"), v.djh);
        // The capitals and the figures come from the same two-decimal text, so they round alike.
        ins.bind(QStringLiteral(":jedx"), amountInCapitals(c->amount.toFixed2()));
        ins.bind(QStringLiteral(":je"), c->amount.toFixed2());
        // The purpose printed: the kind, then the remark.
        ins.bind(QStringLiteral(":bzsm"),
                 v.remark.isEmpty() ? v.kind : v.kind + QStringLiteral("：") + v.remark);
        ins.bind(QStringLiteral(":kpr"), v.handler);
        ins.bind(QStringLiteral(":bkcx"), QString(QLatin1String("")));
        return ins.exec() ? Status::success() : ins.status();
    });
}

}  // namespace qv::finance
