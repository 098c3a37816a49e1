#pragma once
// Document numbers: prefix + yyMMdd + operator number + running number, restarting
// every day for every operator. A drawn number is reserved in x_djhyl under a unique
// index, so two workstations drawing at the same moment never get the same number.
// Draw outside a transaction: a clash is retried with the next number.

#include <QDate>
#include <QString>

#include "app/db.h"
#include "app/result.h"

namespace qv {

enum class DocKind { PassRate, Expense, Receipt, TrainingHours, Repayment, Arrears, Coach };

struct DocKindInfo {
    const char *prefix;
    const char *table;
    const char *column;
    int width;
};
const DocKindInfo &docKindInfo(DocKind kind);

// The next free number of a kind for an operator on a day, reserved for this
// workstation until its document is saved or the number is given back.
Result<QString> nextDocumentNumber(const Db &db, DocKind kind, const QString &operatorId,
                                   const QDate &day = QDate::currentDate());

// Gives back a number this workstation drew and did not save (a window closed without
// saving), so the next document takes it instead of leaving a gap. A number whose
// document was stored stays taken by the document itself.
Status releaseDocumentNumber(const Db &db, DocKind kind, const QString &number);

// Running number that follows a stored maximum (the part after the stem), or a
// failure when that part is not a number.
Result<QString> followingNumber(const QString &stem, const QString &maximum, int width);

}  // namespace qv
