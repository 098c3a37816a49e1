#pragma once
// The indexes of a central database made by an older program: what `check` reports of
// them, and `quorvel-admin indexes`, which adds the ones the program has gained since.

#include <QStringList>
#include <QTextStream>

#include "app/db.h"
#include "app/result.h"

namespace qv::admin {

// Lines in the form of the check's findings (kind, name, details, by tabs): each index
// the database lacks, and each problem the database reports in its indexes.
Result<QStringList> indexFindings(const Db &db);

// quorvel-admin indexes: creates the missing indexes in one transaction, naming each;
// exit 0 done (or nothing missing), 1 the database refused.
int runIndexesCommand(const DbConfig &central, QTextStream &out, QTextStream &err);

}  // namespace qv::admin
