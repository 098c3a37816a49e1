/*
 * Maintains students' opening amounts in x_qcjeb and keeps their balance columns in step with
 * them. The query helpers build bound conditions and statements for the window's grid, its total
 * and its student lookup. addOpening, deleteOpening and changeOpening each check their input,
 * begin a transaction, lock the student, wrap the write in an audit::Change, then update the
 * balance and commit. Any failed step returns before the commit.
 */
#include "finance/opening_balances.h"

#include <QSqlError>

#include "app/audit.h"
#include "students/balance.h"

namespace qv::finance {

using students::feeKindFromText;
using students::lockStudents;
using students::refreshBalance;
using students::updateBalance;

namespace {

// The failure carries the offending text in its message and names the control to focus.
Result<Money> parseAmount(const QString &text, const QString &control) {
    const auto m = Money::parse(text);
    if (!m) return Status::failure(QStringLiteral("“%1”不是正确的金额").arg(text), control);
    return *m;
}

}  // namespace

// The search text is a prefix of either the ID number or the name; for example, "张" binds "张%".
// Branch and kind narrow the rows only when they are not the all-values choice.
Condition openingQuery(const OpeningFilter &f) {
    Condition q;
    const QString like = f.text + QLatin1Char('%');
    q.where = QStringLiteral("(sfzh like :sfzh or xm like :xm ) ");
    q.binds << qMakePair(QStringLiteral(":sfzh"), QVariant(like))
            << qMakePair(QStringLiteral(":xm"), QVariant(like));
    if (f.branch != kAllBranches) {
        q.where += QStringLiteral(" and fdmc= :fdmc ");
        q.binds << qMakePair(QStringLiteral(":fdmc"), QVariant(f.branch));
    }
    if (f.kind != kAll) {
        q.where += QStringLiteral(" and sfbk= :sfbk ");
        q.binds << qMakePair(QStringLiteral(":sfbk"), QVariant(f.kind));
    }
    q.orderBy = QStringLiteral("iid");
    return q;
}

// The condition is appended after "where" and its binds are applied with it, so the total covers
// exactly the rows the grid shows. No result row gives a default Money.
Result<Money> openingTotal(const Db &db, const Condition &rows) {
    Query q(db, QStringLiteral("select sum(qcje) as expr1001 from x_qcjeb where ") + rows.where);
    bindAll(q, rows.binds);
    if (!q.exec()) return q.status();
    return q.next() ? dbv::money(q.value(0)) : Money();
}

const QList<GridColumn> &openingColumns() {
    static const QList<GridColumn> columns = {
        {QStringLiteral("sfzh"), QStringLiteral("身份证号")},
        {QStringLiteral("xm"), QStringLiteral("姓名")},
        {QStringLiteral("qcje"), QStringLiteral("期初金额")},
        {QStringLiteral("fdmc"), QStringLiteral("学员所在驾校")},
        {QStringLiteral("sfbk"), QStringLiteral("是否补考费(费用类型)")},
    };
    return columns;
}

// Prefix search on name, pinyin initials or ID number, oldest registration first.
Statement openingStudentSearch(const QString &text) {
    Statement s;
    s.sql = QStringLiteral(
        "select * from xjx_xyb where xyxm like :xyxm or pyzjh like :pyzjh or sfzh like :sfzh "
        "order by bmrq  ");
    const QString like = text + QLatin1Char('%');
    // Pinyin initials are stored in lower case, so both backends match alike.
    s.binds << qMakePair(QStringLiteral(":xyxm"), QVariant(like))
            << qMakePair(QStringLiteral(":pyzjh"), QVariant(like.toLower()))
            << qMakePair(QStringLiteral(":sfzh"), QVariant(like));
    return s;
}

namespace {
// A student's opening amounts (of one kind, or of every kind) for the audit trail.
Statement openingRows(const QString &sfzh, const QString &kind) {
    // An empty kind selects the student's rows of every kind, which changeOpening relies on.
    Statement s{QStringLiteral("select * from x_qcjeb where sfzh= :sfzh"),
                {qMakePair(QStringLiteral(":sfzh"), QVariant(sfzh))}};
    if (!kind.isEmpty()) {
        s.sql += QStringLiteral(" and sfbk= :sfbk");
        s.binds << qMakePair(QStringLiteral(":sfbk"), QVariant(kind));
    }
    s.sql += QStringLiteral(" order by iid");
    return s;
}
}  // namespace

// Fields are checked in the order ID, name, amount text, kind, and each failure names the control
// to focus. The kind must be a known fee-kind text; otherwise it is refused as empty.
Status addOpening(const Db &db, const OpeningEntry &e) {
    if (e.sfzh.trimmed().isEmpty())
        return Status::failure(opening::kIdEmpty, QStringLiteral("Edit1"));
    if (e.xm.trimmed().isEmpty())
        return Status::failure(opening::kNameEmpty, QStringLiteral("Edit2"));
    if (e.amount.trimmed().isEmpty())
        return Status::failure(opening::kAmountEmpty, QStringLiteral("Edit3"));
    const auto kind = feeKindFromText(e.kind);
    if (!kind) return Status::failure(opening::kKindEmpty, QStringLiteral("ComboBox1"));

    auto t = Transaction::begin(db);
    if (!t) return t.status();
    // The student is locked before the duplicate count, so writers of the same student's balance
    // queue behind this entry.
    if (auto s = lockStudents(*t, {e.sfzh}); !s) return s;
    audit::Change trail(QStringLiteral("期初金额新增"), e.sfzh, openingRows(e.sfzh, e.kind));
    Query count(db,
                QStringLiteral(
                    "select count(*) as expr1001 from x_qcjeb where sfzh= :sfzh and sfbk= :sfbk "));
    count.bind(QStringLiteral(":sfzh"), e.sfzh);
    count.bind(QStringLiteral(":sfbk"), e.kind);
    if (!count.exec()) return count.status();
    // Only one opening amount is allowed per student and kind; any existing row refuses the entry.
    if (count.next() && count.value(0).toLongLong() > 0)
        return Status::failure(opening::kAlreadyEntered, QStringLiteral("Edit1"));
    // The amount is parsed after the duplicate check, so an already entered pair is reported first
    // even when its amount is malformed.
    auto amount = parseAmount(e.amount, QStringLiteral("Edit3"));
    if (!amount) return amount.status();

    Query insert(db, QStringLiteral("insert into x_qcjeb(sfzh,xm,qcje,fdmc,sfbk)") +
                         QStringLiteral(" values(:sfzh,:xm,:qcje,:fdmc,:sfbk)"));
    insert.bind(QStringLiteral(":sfzh"), e.sfzh);
    insert.bind(QStringLiteral(":xm"), e.xm);
    insert.bindMoney(QStringLiteral(":qcje"), *amount);
    insert.bind(QStringLiteral(":fdmc"), e.fdmc);
    insert.bind(QStringLiteral(":sfbk"), e.kind);
    if (!insert.exec()) {
        // Another workstation stored the same pair since the count: the unique index says so.
        if (insert.isUniqueViolation())
            return Status::failure(opening::kAlreadyEntered, QStringLiteral("Edit1"));
        return insert.status();
    }
    // Only the column of the entered kind is recomputed.
    if (auto s = updateBalance(*t, e.sfzh, *kind); !s) return s;
    if (auto s = trail.finish(*t); !s) return s;
    return t->commit();
}

Status deleteOpening(const Db &db, qint64 iid) {
    auto t = Transaction::begin(db);
    if (!t) return t.status();
    // The row's sfzh and kind are read first so that the right student is locked and audited.
    Query row(db, QStringLiteral("select sfzh,sfbk from x_qcjeb where iid= :iid "));
    row.bind(QStringLiteral(":iid"), iid);
    if (!row.exec()) return row.status();
    // An iid that no longer exists returns success without writing anything.
    if (!row.next()) return Status::success();
    const QString sfzh = row.text(QStringLiteral("sfzh"));
    const QString kind = row.text(QStringLiteral("sfbk"));
    if (auto s = lockStudents(*t, {sfzh}); !s) return s;
    audit::Change trail(QStringLiteral("期初金额删除"), sfzh, openingRows(sfzh, kind));
    if (auto s = trail.begin(*t); !s) return s;
    Query del(db, QStringLiteral("delete from x_qcjeb where iid= :iid "));
    del.bind(QStringLiteral(":iid"), iid);
    if (!del.exec()) return del.status();
    // A stored kind that is not a known fee kind skips the balance update, but the row is still
    // deleted.
    if (const auto k = feeKindFromText(kind)) {
        if (auto s = updateBalance(*t, sfzh, *k); !s) return s;
    }
    if (auto s = trail.finish(*t); !s) return s;
    return t->commit();
}

// The amount is parsed before the transaction begins, so a malformed amount never takes the lock.
Status changeOpening(const Db &db, const OpeningChange &c) {
    if (c.sfzh.trimmed().isEmpty())
        return Status::failure(opening::kIdEmpty, QStringLiteral("Edit1"));
    if (c.xm.trimmed().isEmpty())
        return Status::failure(opening::kNameEmpty, QStringLiteral("Edit2"));
    if (c.amount.trimmed().isEmpty())
        return Status::failure(opening::kAmountEmpty, QStringLiteral("Edit3"));
    auto amount = parseAmount(c.amount, QStringLiteral("Edit3"));
    if (!amount) return amount.status();

    auto t = Transaction::begin(db);
    if (!t) return t.status();
    if (auto s = lockStudents(*t, {c.sfzh}); !s) return s;
    audit::Change trail(QStringLiteral("期初金额修改"), c.sfzh, openingRows(c.sfzh, {}));
    if (auto s = trail.begin(*t); !s) return s;
    // Every opening row of the student, of any kind, gets the same name, amount and branch; sfbk
    // itself is never changed.
    Query up(db, QStringLiteral(
                     "update x_qcjeb set xm= :xm,qcje= :qcje,fdmc= :fdmc where sfzh= :sfzh "));
    up.bind(QStringLiteral(":xm"), c.xm);
    up.bindMoney(QStringLiteral(":qcje"), *amount);
    up.bind(QStringLiteral(":fdmc"), c.fdmc);
    up.bind(QStringLiteral(":sfzh"), c.sfzh);
    if (!up.exec()) return up.status();
    // Every kind may have changed: the rows of all kinds got the new amount. Each
    // column counts only its own kind, never the receipts of the others.
    if (auto b = refreshBalance(*t, c.sfzh); !b) return b.status();
    if (auto s = trail.finish(*t); !s) return s;
    return t->commit();
}

}  // namespace qv::finance
