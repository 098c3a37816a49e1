#pragma once
// The balance rule of a student's money columns: what was paid toward tuition, what
// is still owed, and the make-up and other fees, derived from the receipts and the
// opening amounts of one student. Every window that changes receipts or opening
// amounts recomputes through here, inside its own transaction.

#include <QString>
#include <QStringList>
#include <optional>

#include "app/db.h"
#include "app/money.h"
#include "app/result.h"

namespace qv::students {

// Fee kinds of receipts and opening amounts (column sfbk).
enum class FeeKind { Tuition, MakeUp, Other };
QString feeKindText(FeeKind kind);  // "否", "是", "其它"
std::optional<FeeKind> feeKindFromText(const QString &text);

struct Balance {
    Money tuition;  // xfje
    Money paid;     // yfkje
    Money owed;     // qkje = tuition - paid
    Money makeUp;   // bkje
    Money other;    // qtje
};

// Receipts plus opening amounts of one kind for a student; no rows count as 0.
Result<Money> feeSum(const Db &db, const QString &sfzh, FeeKind kind);

// Recomputes and stores the column(s) of one kind: tuition writes yfkje and qkje,
// make-up writes bkje, other writes qtje. A student not in the table changes nothing.
// Call it with the student locked (lockStudents) in the transaction that changed the
// receipts or opening amounts.
Status updateBalance(Transaction &tx, const QString &sfzh, FeeKind kind);

// Locks the rows of the students whose balance a transaction is about to recompute, in
// one order, so two workstations recomputing the same student follow one another and
// each sums with the other's receipt. (A write transaction on the embedded database
// already excludes every other writer.)
Status lockStudents(Transaction &tx, const QStringList &sfzhs);

// Recomputes every money column of the student, stores them and returns them.
Result<Balance> refreshBalance(Transaction &tx, const QString &sfzh);

// The same in a transaction of its own with the student locked (the refresh before the
// student editor opens on a student).
Result<Balance> refreshStudentBalance(const Db &db, const QString &sfzh);

}  // namespace qv::students
