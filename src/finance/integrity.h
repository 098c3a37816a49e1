#pragma once
// The integrity check of the central data (quorvel-admin check): every student's money
// columns against the balance rule, every receipt against its lines, documents without
// their other half, document numbers used twice, receipts of unknown students, and
// debts against their repayments, commissions settled twice by the audit trail, and
// training-hour purchases without an amount or with a reason or subject remembered
// twice. Each finding names the record that shows it.

#include <QString>
#include <QStringList>

#include "app/db.h"
#include "app/result.h"

namespace qv::finance {

struct Finding {
    QString kind;     // e.g. "balance", "receipt-total"
    QString record;   // the document number or ID number
    QString details;  // what is stored and what it should be
    QString line() const { return kind + QLatin1Char('\t') + record + QLatin1Char('\t') + details; }
};

struct IntegrityReport {
    std::vector<Finding> findings;
    QStringList studentsOutOfBalance;  // ID numbers whose money columns break the rule
};

Result<IntegrityReport> checkIntegrity(const Db &db);

// Recomputes the money columns of the students given, in one transaction; returns one
// line per student with the columns that changed, old -> new.
Result<QStringList> repairBalances(const Db &db, const QStringList &sfzhs);

}  // namespace qv::finance
