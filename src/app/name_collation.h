#pragma once
// The collation "pinyin" that lists ordered by a name use ("order by xyxm collate
// pinyin"): the order of comparePinyin on the embedded database, an ICU collation of
// the Chinese order on PostgreSQL. Made by dialect.cpp, the place that knows the backend.

#include <QStringList>

struct sqlite3;

namespace qv {

class Dialect;

// Statements that give a new server database the collation, run before its tables are
// created; none on the embedded database, whose connections register it when they open.
QStringList nameCollationStatements(const Dialect &dialect);
// Registers the collation on an SQLite connection opened without Qt (backups, checks);
// the program's own connections have it from Dialect::afterOpen.
bool addPinyinCollation(sqlite3 *connection);

}  // namespace qv
