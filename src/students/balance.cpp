/*
 * Derives a student's money columns in xjx_xyb from the receipts (jx_fyb) and opening amounts
 * (x_qcjeb) of each fee kind and writes them back. feeSum adds the sums of both tables for one
 * sfbk text, which feeKindText supplies. updateBalance stores one kind's columns and
 * refreshBalance stores all of them, both through the transaction's database. lockStudents runs
 * first in that same transaction so that concurrent recomputations of a student follow one
 * another, and refreshStudentBalance bundles begin, lock, refresh and commit.
 */
#include "students/balance.h"

namespace qv::students {

// Each kind maps to the sfbk text kept in the tables. Other is handled after the switch, so any
// value the switch does not return for also gets "其它".
QString feeKindText(FeeKind kind) {
    switch (kind) {
        case FeeKind::Tuition:
            return QStringLiteral("否");
        case FeeKind::MakeUp:
            return QStringLiteral("是");
        case FeeKind::Other:
            break;
    }
    return QStringLiteral("其它");
}

// Inverts feeKindText by trying each kind in turn; the comparison is exact, so text matching none,
// including text with surrounding blanks, gives nullopt.
std::optional<FeeKind> feeKindFromText(const QString &text) {
    for (FeeKind k : {FeeKind::Tuition, FeeKind::MakeUp, FeeKind::Other})
        if (text == feeKindText(k)) return k;
    return std::nullopt;
}

// sum() over no matching rows still returns one row holding null, so next() succeeds and the value
// goes through dbv::money. For example, receipts of 300.00 and opening amounts of 50.00 give
// 350.00. A failing query returns its status at once and drops the partial total.
Result<Money> feeSum(const Db &db, const QString &sfzh, FeeKind kind) {
    Money total;
    for (const char *sql :
         {"select sum(zje) as expr1001 from jx_fyb where sfzh= :sfzh and sfbk= :sfbk ",
          "select sum(qcje) as expr1001 from x_qcjeb where sfzh= :sfzh and sfbk= :sfbk "}) {
        Query q(db, QString::fromLatin1(sql));
        q.bind(QStringLiteral(":sfzh"), sfzh);
        q.bind(QStringLiteral(":sfbk"), feeKindText(kind));
        if (!q.exec()) return q.status();
        if (q.next()) total += dbv::money(q.value(0));
    }
    return total;
}

namespace {
// A student who is not in xjx_xyb yields an empty Money rather than a failure.
Result<Money> tuitionOf(const Db &db, const QString &sfzh) {
    Query q(db, QStringLiteral("select xfje from xjx_xyb where sfzh= :sfzh "));
    q.bind(QStringLiteral(":sfzh"), sfzh);
    if (!q.exec()) return q.status();
    return q.next() ? q.money(QStringLiteral("xfje")) : Money();
}
}  // namespace

Status updateBalance(Transaction &tx, const QString &sfzh, FeeKind kind) {
    const Db &db = tx.db();
    auto sum = feeSum(db, sfzh, kind);
    if (!sum) return sum.status();
    // Only the tuition kind needs the tuition itself, because owed is tuition minus paid. For
    // example, tuition 5000 and receipts of 3200 store yfkje 3200 and qkje 1800.
    if (kind == FeeKind::Tuition) {
        auto tuition = tuitionOf(db, sfzh);
        if (!tuition) return tuition.status();
        Query up(db,
                 QStringLiteral("update xjx_xyb set yfkje= :yfkje,qkje= :qkje where sfzh= :sfzh "));
        up.bindMoney(QStringLiteral(":yfkje"), *sum);
        up.bindMoney(QStringLiteral(":qkje"), *tuition - *sum);
        up.bind(QStringLiteral(":sfzh"), sfzh);
        return up.exec() ? Status::success() : up.status();
    }
    // Make-up writes bkje and every other kind writes qtje. The column name is put into the
    // statement text because a bound parameter cannot name a column, and it can only be one of
    // these two literals.
    const QString column =
        kind == FeeKind::MakeUp ? QStringLiteral("bkje") : QStringLiteral("qtje");
    Query up(db, QStringLiteral("update xjx_xyb set %1= :v where sfzh= :sfzh ").arg(column));
    up.bindMoney(QStringLiteral(":v"), *sum);
    up.bind(QStringLiteral(":sfzh"), sfzh);
    return up.exec() ? Status::success() : up.status();
}

Status lockStudents(Transaction &tx, const QStringList &sfzhs) {
    const QString forUpdate = tx.db().dialect().forUpdate();
    // An empty row-lock suffix ends the call with success before any statement runs.
    if (forUpdate.isEmpty()) return Status::success();
    // Sorting gives every transaction the same lock order, so two transactions locking overlapping
    // students cannot wait on each other in a cycle. Removing duplicates means each student is
    // locked once.
    QStringList ordered = sfzhs;
    ordered.sort();
    ordered.removeDuplicates();
    // The student editor replaces the row (delete and insert): a workstation waiting for
    // the old row would find it gone and go on holding nothing. The lock on the ID number
    // lasts across the replacement; the row lock then holds the new row.
    const QString named = tx.db().dialect().namedLockStatement();
    for (const QString &sfzh : ordered) {
        if (!named.isEmpty()) {
            Query lock(tx, named);
            // The named lock takes the constant 4001 as its first key and the ID number as its
            // second, so it can be taken whether or not the row exists at that moment.
            lock.bind(QStringLiteral(":key1"), 4001);
            lock.bind(QStringLiteral(":key2"), sfzh);
            if (!lock.exec()) return lock.status();
        }
        // The selected iid is never read. The statement runs only for the row lock that the
        // dialect's suffix takes, and a student with no row locks nothing here.
        Query q(tx, QStringLiteral("select iid from xjx_xyb where sfzh= :sfzh") + forUpdate);
        q.bind(QStringLiteral(":sfzh"), sfzh);
        if (!q.exec()) return q.status();
    }
    return Status::success();
}

Result<Balance> refreshBalance(Transaction &tx, const QString &sfzh) {
    const Db &db = tx.db();
    Balance b;
    auto tuition = tuitionOf(db, sfzh);
    auto paid = feeSum(db, sfzh, FeeKind::Tuition);
    auto makeUp = feeSum(db, sfzh, FeeKind::MakeUp);
    auto other = feeSum(db, sfzh, FeeKind::Other);
    // All four queries run before any status is checked. The first failure, in the order tuition,
    // paid, make-up, other, is returned and nothing is written.
    for (const Status *s : {&tuition.status(), &paid.status(), &makeUp.status(), &other.status()})
        if (!s->ok) return *s;
    b.tuition = *tuition;
    b.paid = *paid;
    b.owed = *tuition - *paid;
    b.makeUp = *makeUp;
    b.other = *other;
    Query up(db,
             QStringLiteral("update xjx_xyb set yfkje= :yfkje,qkje= :qkje,bkje= :bkje,qtje= :qtje "
                            "where sfzh= :sfzh "));
    up.bindMoney(QStringLiteral(":yfkje"), b.paid);
    up.bindMoney(QStringLiteral(":qkje"), b.owed);
    up.bindMoney(QStringLiteral(":bkje"), b.makeUp);
    up.bindMoney(QStringLiteral(":qtje"), b.other);
    up.bind(QStringLiteral(":sfzh"), sfzh);
    if (!up.exec()) return up.status();
    return b;
}

Result<Balance> refreshStudentBalance(const Db &db, const QString &sfzh) {
    auto tx = Transaction::begin(db);
    if (!tx) return tx.status();
    // Any failure returns before commit is reached.
    if (Status s = lockStudents(*tx, {sfzh}); !s) return s;
    auto balance = refreshBalance(*tx, sfzh);
    if (!balance) return balance;
    if (Status s = tx->commit(); !s) return s;
    return balance;
}

}  // namespace qv::students
