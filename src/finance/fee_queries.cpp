/*
 * Builds the filters, totals and column lists of the receipt, receipt-line, payment-statistics and
 * payment-position windows, and deletes a receipt. Each window's typed filter becomes a Condition
 * (where text, binds, order) or a Statement. Each totals function reuses the list's where and
 * binds. addDates and filterDate give every window the same date handling: a blank date means no
 * bound, and unreadable text fails naming the control. deleteReceipt locks the receipt number,
 * then the header row and the student, before it deletes anything, and updates the student's
 * balance for the receipt's kind on its transaction.
 */
#include "finance/fee_queries.h"

#include <QSqlError>

#include "app/audit.h"
#include "app/dates.h"
#include "finance/fee_receipt.h"
#include "students/balance.h"

namespace qv::finance {

using students::feeKindFromText;
using students::lockStudents;
using students::updateBalance;

namespace {

using Binds = QList<QPair<QString, QVariant>>;

// "王" becomes "王%", so LIKE matches text beginning with what was typed; an empty text becomes "%".
QString prefix(const QString &text) {
    return text + QLatin1Char('%');
}

// The two date conditions every query of these windows shares.
Status addDates(QString &where, Binds &binds, const QString &column, const QString &from,
                const QString &to, const QString &fromControl, const QString &toControl) {
    // Both dates are parsed before anything is appended, so on failure where and binds are left as
    // they were. The bind names :rq0 and :rq1 are fixed, so a statement takes at most one call.
    auto d0 = filterDate(from, fromControl);
    if (!d0) return d0.status();
    auto d1 = filterDate(to, toControl);
    if (!d1) return d1.status();
    if (d0->isValid()) {
        where += QStringLiteral(" and %1>= :rq0 ").arg(column);
        binds << qMakePair(QStringLiteral(":rq0"), QVariant(*d0));
    }
    if (d1->isValid()) {
        where += QStringLiteral(" and %1<= :rq1 ").arg(column);
        binds << qMakePair(QStringLiteral(":rq1"), QVariant(*d1));
    }
    return Status::success();
}

}  // namespace

Result<QDate> filterDate(const QString &text, const QString &control) {
    // Blank or whitespace-only text gives a null QDate, which callers read as no bound. Unreadable
    // text fails with a message quoting it and the given control.
    if (text.trimmed().isEmpty()) return QDate();
    // A date-time typed or picked elsewhere counts by its date.
    if (const auto d = parseDateText(text)) return *d;
    return Status::failure(QStringLiteral("“%1”不是正确的日期").arg(text), control);
}

// ---- receipts ------------------------------------------------------------------------

Result<Condition> receiptQuery(const ReceiptFilter &f) {
    Condition q;
    // The always-true start lets every later condition begin with " and " and keeps where
    // non-empty.
    q.where = QStringLiteral("1=1  ");
    if (auto s = addDates(q.where, q.binds, QStringLiteral("djrq"), f.from, f.to,
                          QStringLiteral("Edit2"), QStringLiteral("Edit3"));
        !s)
        return s;
    // The one text box is compared exactly, not as a prefix, with sfzh, sqr and bkcx, and a match
    // in any of the three selects the receipt.
    if (!f.idNameClass.isEmpty()) {
        q.where += QStringLiteral(" and (sfzh= :sfzh or sqr= :sqr or bkcx= :bkcx) ");
        q.binds << qMakePair(QStringLiteral(":sfzh"), QVariant(f.idNameClass))
                << qMakePair(QStringLiteral(":sqr"), QVariant(f.idNameClass))
                << qMakePair(QStringLiteral(":bkcx"), QVariant(f.idNameClass));
    }
    // Each entry adds its condition and bind only when applies holds. value refers into f, which
    // outlives the loop.
    const struct {
        bool applies;
        const char *condition;
        const char *name;
        const QString &value;
    } equal[] = {
        {f.branch != kAllBranches, " and fxmc= :fxmc ", ":fxmc", f.branch},
        {f.kind != kAll, " and sfbk= :sfbk ", ":sfbk", f.kind},
        {f.service != kAll, " and fzr= :fzr ", ":fzr", f.service},
        {f.rebate != kAll, " and sffd= :sffd ", ":sffd", f.rebate},
        {!f.referrer.isEmpty(), " and tjr= :tjr ", ":tjr", f.referrer},
    };
    for (const auto &e : equal) {
        if (!e.applies) continue;
        q.where += QString::fromLatin1(e.condition);
        q.binds << qMakePair(QString::fromLatin1(e.name), QVariant(e.value));
    }
    q.orderBy = QStringLiteral("djh");
    return q;
}

Result<ReceiptTotals> receiptTotals(const Db &db, const Condition &receipts) {
    QString sql = QStringLiteral("select sum(zje) as expr1001,sum(fdje) as expr1002 from jx_fyb");
    // An empty where sums the whole table instead of leaving "where " with nothing after it.
    if (!receipts.where.trimmed().isEmpty()) sql += QStringLiteral(" where ") + receipts.where;
    Query q(db, sql);
    bindAll(q, receipts.binds);
    if (!q.exec()) return q.status();
    ReceiptTotals t;
    if (q.next()) {
        t.total = dbv::money(q.value(0));
        t.rebate = dbv::money(q.value(1));
    }
    return t;
}

Condition receiptLines(const QString &djh) {
    Condition q;
    q.where = QStringLiteral("djh= :djh ");
    q.binds << qMakePair(QStringLiteral(":djh"), QVariant(djh));
    q.orderBy = QStringLiteral("iid");
    return q;
}

// Deletes by receipt number: it locks, reads the header, captures the audit text, deletes the
// lines and then the header, updates the balance, records the audit entry and commits.
Status deleteReceipt(const Db &db, const QString &djh) {
    auto t = Transaction::begin(db);
    if (!t) return t.status();
    // The header is locked first, as the receipt save locks it before it replaces the
    // receipt: a change saved meanwhile at another workstation is either wholly deleted
    // or wholly kept, never left as a header without its lines.
    if (Status s = lockReceiptNumber(*t, djh); !s) return s;
    // The header is read with the dialect's for-update suffix, so its iid, student and kind stay
    // as read until the commit.
    Query header(*t, QStringLiteral("select iid,sfzh,sfbk from jx_fyb where djh= :djh ") +
                         db.dialect().forUpdate());
    header.bind(QStringLiteral(":djh"), djh);
    if (!header.exec()) return header.status();
    // A receipt that is already gone is not an error: the function returns success with nothing
    // written and no commit.
    if (!header.next()) return Status::success();
    const QVariant iid = header.value(QStringLiteral("iid"));
    const QString sfzh = header.text(QStringLiteral("sfzh"));
    const QString kind = header.text(QStringLiteral("sfbk"));
    // Before anything is written, so a receipt saved meanwhile for the same student is
    // either counted or waits for this delete.
    if (auto s = lockStudents(*t, {sfzh}); !s) return s;
    // The audit text is taken before any row is deleted, so the entry records the receipt as it
    // stood; its after part is empty.
    const auto before = receiptAuditText(*t, djh);
    if (!before) return before.status();

    Query lines(db, QStringLiteral("delete from jx_fymxb   where djh= :djh "));
    lines.bind(QStringLiteral(":djh"), djh);
    if (!lines.exec()) return lines.status();
    Query receipt(db, QStringLiteral("delete from  jx_fyb  where iid= :iid "));
    receipt.bind(QStringLiteral(":iid"), iid);
    if (!receipt.exec()) return receipt.status();
    // A receipt of no known kind counts toward no column.
    if (const auto k = feeKindFromText(kind)) {
        if (auto s = updateBalance(*t, sfzh, *k); !s) return s;
    }
    if (auto s = audit::record(*t, {QStringLiteral("收款单据删除"), djh, *before, {}}); !s)
        return s;
    return t->commit();
}

const QList<GridColumn> &receiptColumns() {
    static const QList<GridColumn> columns = {
        {QStringLiteral("sfbk"), QStringLiteral("是否补考费")},
        {QStringLiteral("djh"), QStringLiteral("单据号")},
        {QStringLiteral("sqr"), QStringLiteral("学员姓名")},
        {QStringLiteral("sfzh"), QStringLiteral("身份证号")},
        {QStringLiteral("lxdh"), QStringLiteral("联系电话")},
        {QStringLiteral("bkcx"), QStringLiteral("车型")},
        {QStringLiteral("zje"), QStringLiteral("合计金额")},
        {QStringLiteral("skfs"), QStringLiteral("收款方式")},
        {QStringLiteral("skbz"), QStringLiteral("收款备注")},
        {QStringLiteral("tjr"), QStringLiteral("推荐人")},
        {QStringLiteral("fdje"), QStringLiteral("返点金额")},
        {QStringLiteral("sffd"), QStringLiteral("是否返点")},
        {QStringLiteral("djrq"), QStringLiteral("日期")},
        {QStringLiteral("fxmc"), QStringLiteral("驾校名称")},
        {QStringLiteral("jsr"), QStringLiteral("经手人")},
        {QStringLiteral("fzr"), QStringLiteral("服务责任人")},
    };
    return columns;
}

// lineQueryColumns copies this list, so a change here shows in the line query too.
const QList<GridColumn> &receiptLineColumns() {
    static const QList<GridColumn> columns = {
        {QStringLiteral("djh"), QStringLiteral("单据号")},
        {QStringLiteral("xyxm"), QStringLiteral("学员姓名")},
        {QStringLiteral("cx"), QStringLiteral("车型")},
        {QStringLiteral("mc"), QStringLiteral("费用名称")},
        {QStringLiteral("dw"), QStringLiteral("单位")},
        {QStringLiteral("sl"), QStringLiteral("数量")},
        {QStringLiteral("dj"), QStringLiteral("单价")},
        {QStringLiteral("je"), QStringLiteral("金额")},
        {QStringLiteral("drq"), QStringLiteral("日期")},
        {QStringLiteral("sfzf"), QStringLiteral("是否作废")},
    };
    return columns;
}

// ---- line query ----------------------------------------------------------------------

Result<LineQuery> lineQuery(const LineFilter &f) {
    LineQuery q;
    QString where = QStringLiteral("xyxm like :xyxm ");
    Binds binds{qMakePair(QStringLiteral(":xyxm"), QVariant(prefix(f.name)))};
    if (auto s = addDates(where, binds, QStringLiteral("drq"), f.from, f.to,
                          QStringLiteral("Edit2"), QStringLiteral("Edit3"));
        !s)
        return s;
    if (f.branch != kAllBranches) {
        where += QStringLiteral(" and fxmc= :fxmc ");
        binds << qMakePair(QStringLiteral(":fxmc"), QVariant(f.branch));
    }
    if (f.item != kAll) {
        where += QStringLiteral(" and mc= :mc ");
        binds << qMakePair(QStringLiteral(":mc"), QVariant(f.item));
    }
    q.total.where = where;
    q.total.binds = binds;
    // The list shows only lines not voided (sfzf = "否"). The total keeps the where without that
    // condition, so it sums voided lines as well.
    q.list.where = where + QStringLiteral(" and sfzf= :sfzf ");
    q.list.binds = binds;
    q.list.binds << qMakePair(QStringLiteral(":sfzf"), QVariant(QStringLiteral("否")));
    // Sorted by fee name and then by student name, both in pinyin order.
    q.list.orderBy = QStringLiteral("mc collate pinyin,xyxm collate pinyin");
    return q;
}

Result<Money> lineTotal(const Db &db, const Condition &total) {
    Query q(db, QStringLiteral("select sum(je) as expr1001 from jx_fymxb where ") + total.where);
    bindAll(q, total.binds);
    if (!q.exec()) return q.status();
    return q.next() ? dbv::money(q.value(0)) : Money();
}

const QList<GridColumn> &lineQueryColumns() {
    // Built once, from receiptLineColumns plus the branch column.
    static const QList<GridColumn> columns = [] {
        QList<GridColumn> c = receiptLineColumns();
        c << GridColumn{QStringLiteral("fxmc"), QStringLiteral("驾校名称")};
        return c;
    }();
    return columns;
}

// ---- payment statistics --------------------------------------------------------------

Result<Statement> statisticsStatement(const StatisticsFilter &f) {
    Statement s;
    s.sql = QStringLiteral(
        "select sqr,sfzh,djrq,sum(zje) as expr1001 from jx_fyb where (sqr like :sqr or sfzh "
        "like :sfzh ) ");
    // The same prefix is tried on name and on ID number, so "4201" finds students whose ID begins
    // with it as well as any whose name does.
    s.binds << qMakePair(QStringLiteral(":sqr"), QVariant(prefix(f.nameOrId)))
            << qMakePair(QStringLiteral(":sfzh"), QVariant(prefix(f.nameOrId)));
    if (auto st = addDates(s.sql, s.binds, QStringLiteral("djrq"), f.from, f.to,
                           QStringLiteral("Edit2"), QStringLiteral("Edit3"));
        !st)
        return st;
    if (f.branch != kAllBranches) {
        s.sql += QStringLiteral(" and fxmc= :fxmc ");
        s.binds << qMakePair(QStringLiteral(":fxmc"), QVariant(f.branch));
    }
    if (f.kind != kAll) {
        s.sql += QStringLiteral(" and sfbk= :sfbk ");
        s.binds << qMakePair(QStringLiteral(":sfbk"), QVariant(f.kind));
    }
    // Only income receipts (收入) that are not voided are summed.
    s.sql += QStringLiteral(" and fybz= :fybz  and sfzf= :sfzf ");
    s.binds << qMakePair(QStringLiteral(":fybz"), QVariant(QStringLiteral("收入")))
            << qMakePair(QStringLiteral(":sfzf"), QVariant(QStringLiteral("否")));
    // The dates within a student are ordered too, so the list and the printout agree.
    s.sql += QStringLiteral(" group by sqr,sfzh,djrq order by sfzh,djrq ");
    // Grouping by name, ID and date gives one row per student per receipt day, with that day's zje
    // summed. Two receipts of one student on the same day make a single row.
    return s;
}

// The columns are read by position in the select's order: sqr, sfzh, djrq and the summed zje.
Result<std::vector<StatisticsRow>> paymentStatistics(const Db &db, const StatisticsFilter &filter) {
    auto s = statisticsStatement(filter);
    if (!s) return s.status();
    Query q(db, s->sql);
    bindAll(q, s->binds);
    if (!q.exec()) return q.status();
    std::vector<StatisticsRow> rows;
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toString(), dbv::dateText(q.value(2)),
                        dbv::money(q.value(3))});
    return rows;
}

// ---- payment position ----------------------------------------------------------------

Condition positionQuery(const PositionFilter &f) {
    Condition q;
    // The students any of the four searches finds, each served by its own index (the same
    // rows as "xyxm like :xyxm or sfzh like :sfzh or lxdh like :lxdh or gddh like :gddh").
    q.where = QStringLiteral(
        "iid in (select iid from xjx_xyb where xyxm like :xyxm "
        "union select iid from xjx_xyb where sfzh like :sfzh "
        "union select iid from xjx_xyb where lxdh like :lxdh "
        "union select iid from xjx_xyb where gddh like :gddh) ");
    // All four binds carry the same prefix, so "138" finds a student whose name, ID, mobile or
    // fixed phone begins with 138.
    for (const char *name : {":xyxm", ":sfzh", ":lxdh", ":gddh"})
        q.binds << qMakePair(QString::fromLatin1(name), QVariant(prefix(f.text)));
    if (f.branch != kAllBranches) {
        q.where += QStringLiteral(" and fxmc= :fxmc ");
        q.binds << qMakePair(QStringLiteral(":fxmc"), QVariant(f.branch));
    }
    // Paid means qkje at or below zero, so a negative qkje counts as paid; unpaid means above
    // zero.
    if (f.settled != Settled::All) {
        q.where += f.settled == Settled::Paid ? QStringLiteral(" and qkje<= :qkje ")
                                              : QStringLiteral(" and qkje> :qkje ");
        q.binds << qMakePair(QStringLiteral(":qkje"), QVariant(0));
    }
    q.orderBy = QStringLiteral("bmrq");
    return q;
}

// Sums five amount columns over the students the list shows by reusing its where and binds. The
// values are read by position in the select's order. A query that yields no row leaves the
// PositionSums as default-constructed.
Result<PositionSums> positionSums(const Db &db, const Condition &students) {
    Query q(db, QStringLiteral("select sum(xfje) as expr1001,sum(yfkje) as expr1002,sum(qkje) as "
                               "expr1003,sum(bkje) as expr1004,sum(qtje) as expr1005  from "
                               "xjx_xyb where ") +
                    students.where);
    bindAll(q, students.binds);
    if (!q.exec()) return q.status();
    PositionSums s;
    if (q.next()) {
        s.tuition = dbv::money(q.value(0));
        s.paid = dbv::money(q.value(1));
        s.owed = dbv::money(q.value(2));
        s.makeUp = dbv::money(q.value(3));
        s.other = dbv::money(q.value(4));
    }
    return s;
}

const QList<GridColumn> &positionColumns() {
    static const QList<GridColumn> columns = {
        {QStringLiteral("dabh"), QStringLiteral("档案编号")},
        {QStringLiteral("xyxm"), QStringLiteral("学员姓名")},
        {QStringLiteral("bkcx"), QStringLiteral("报考车型")},
        {QStringLiteral("xb"), QStringLiteral("性别")},
        {QStringLiteral("sfzh"), QStringLiteral("身份证号")},
        {QStringLiteral("lxdh"), QStringLiteral("联系电话")},
        {QStringLiteral("gddh"), QStringLiteral("固定电话")},
        {QStringLiteral("jlxm"), QStringLiteral("教练姓名(科目二)")},
        {QStringLiteral("bmrq"), QStringLiteral("报名日期")},
        {QStringLiteral("xfje"), QStringLiteral("学费金额")},
        {QStringLiteral("yfkje"), QStringLiteral("已付款金额")},
        {QStringLiteral("qkje"), QStringLiteral("欠款金额")},
        {QStringLiteral("bkje"), QStringLiteral("补考费用")},
        {QStringLiteral("qtje"), QStringLiteral("其它金额")},
        {QStringLiteral("sflq"), QStringLiteral("领取否")},
        {QStringLiteral("lqr"), QStringLiteral("领取人")},
        {QStringLiteral("fxmc"), QStringLiteral("驾校名称")},
        {QStringLiteral("bzsm"), QStringLiteral("备注")},
    };
    return columns;
}

}  // namespace qv::finance
