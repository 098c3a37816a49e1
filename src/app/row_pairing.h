#pragma once
// Every row of a table paired with each entry of a fixed list (the sixteen attempts of a
// student record, say), as a source the statement reads like a table. Made by
// dialect.cpp, the place that knows the backend: PostgreSQL unnests arrays of each
// row's entries side by side, so the table is read once whatever the planner; SQLite
// joins a constant list of entry numbers and picks each column out of the row by that
// number.

#include <QList>
#include <QStringList>

namespace qv {

class Dialect;

// A parenthesised select of `columns`, one row per row of `table` (narrowed by `where`
// when not empty) and entry of `entries`; each entry holds one expression per column,
// written over the columns of `table`.
QString pairedRows(const Dialect &dialect, const QString &table, const QString &where,
                   const QStringList &columns, const QList<QStringList> &entries);

}  // namespace qv
