#pragma once
// quorvel-admin outbox: the day's reminders for an SMS gateway (CSV) and a plain list
// beside it (FILE with .txt), for a timer to run every morning.

#include <QStringList>
#include <QTextStream>

#include "app/dialect.h"

namespace qv::admin {

// args after "outbox": [--date YYYY-MM-DD] --out FILE.csv [--owed-above AMOUNT]
// [--permit-days N] [--school NAME]. Exit 0 written, 2 usage, the file or the database.
int runOutboxCommand(const QStringList &args, const DbConfig &central, QTextStream &out,
                     QTextStream &err);

}  // namespace qv::admin
