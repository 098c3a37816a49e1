#pragma once
// The table definitions of both databases, written once and turned into DDL
// for SQLite and PostgreSQL by ddl.cpp, so the two backends cannot drift apart.

#include <QString>
#include <QStringList>
#include <vector>

namespace qv::schema {

enum class ColumnKind {
    Text,      // plain text; length 0 means unbounded
    YesNo,     // "是" / "否" text
    Integer,   // whole number
    Amount,    // money, exact to the cent
    Decimal,   // other decimals (rates, percentages, hours), 4 places
    Date,      // calendar date (SQLite: "yyyy-MM-dd" text, PostgreSQL: date)
    DateTime,  // date with time (SQLite: "yyyy-MM-dd HH:mm:ss" text, PostgreSQL: timestamp)
    Blob,      // binary data (photos, pictures)
};

struct Column {
    const char *name;
    ColumnKind kind;
    int length = 0;                      // Text only
    const char *defaultValue = nullptr;  // SQL literal, e.g. "'否'" or "0"
};

struct Index {
    QStringList columns;
    bool unique = false;
    // Serves prefix searches (like 'zs%') with the backend's like semantics, beside the
    // plain index that equality and ordering use.
    bool prefixSearch = false;
    // Serves a list ordered by its first column as a name ("collate pinyin"), then the others.
    bool nameOrder = false;
    // Serves searches for a part anywhere in the text (like '%19900307%'): a trigram index
    // on PostgreSQL; a trigram table kept by triggers on SQLite, which the statement names
    // (Dialect::containsSearchCondition).
    bool containsSearch = false;
    // Serves a whole list's row identities in the order of the columns from the index
    // alone, without a visit to every row: the server's index carries iid; the embedded
    // database's indexes hold it anyway, so there the plain index serves.
    bool identityOrder = false;
};

struct Table {
    const char *name;
    std::vector<Column> columns;  // every table also gets the identity column iid, first
    std::vector<Index> indexes;
};

// Tables of the central database (embedded file or PostgreSQL server).
const std::vector<Table> &centralTables();
// Tables of the local print database kelDemo.db (always SQLite).
const std::vector<Table> &localTables();

}  // namespace qv::schema
