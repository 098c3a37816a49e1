#pragma once
// What the database itself says about its indexes, for the set-up tool: the names of
// the indexes it holds and the check that every index agrees with its table. Made by
// dialect.cpp, the place that knows the backend.

#include <QString>
#include <QStringList>

namespace qv {

class Dialect;

// One column "name": every index of the program's schema (on the embedded database also
// its trigram tables).
QString indexNamesStatement(const Dialect &dialect);
// A statement whose rows are the problems found in the indexes, one text per row, the
// single row "ok" when there are none; empty where the server keeps its indexes sound
// itself. On the embedded database the connection needs the collation "pinyin" the
// name indexes are ordered by.
QString indexCheckStatement(const Dialect &dialect);

// The index for searches of a part anywhere in a column, and the statements that give a
// database what it needs for one. On the server one trigram index; on the embedded
// database a trigram table of its own over the column, the triggers that keep it in step
// with the table, and the filling of it from the rows already there.
QString containsSearchIndexName(const QString &table, const QString &column);
QStringList containsSearchIndexStatements(const Dialect &dialect, const QString &table,
                                          const QString &column);
QStringList containsSearchStatements(const Dialect &dialect);

// The index that yields the identities of a whole list in the order of the columns by
// itself; empty where every index of the backend already holds the row's identity.
QString identityOrderIndexStatement(const Dialect &dialect, const QString &index,
                                    const QString &table, const QStringList &columns);

}  // namespace qv
