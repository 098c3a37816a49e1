#pragma once
// The one form in which the rules layer hands a query to whoever runs it (a list, a
// pick list, a total): the SQL text and the values bound to its placeholders. Values
// are never pasted into the text.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace qv {

using Binds = QList<QPair<QString, QVariant>>;  // QDate values are bound as dates

struct Statement {
    QString sql;
    Binds binds;
};

// The conditions of a list over one table: what follows "where" and "order by". The
// list model selects the rows' identities with it; totals over the same rows reuse it.
struct Condition {
    QString where;  // may be empty
    Binds binds;
    QString orderBy;  // e.g. "xyxm,bmrq"

    // "select <what> from <table> [where …] [order by …]" with these values.
    Statement select(const QString &what, const QString &table, bool ordered = true) const {
        QString sql = QStringLiteral("select %1 from %2").arg(what, table);
        if (!where.trimmed().isEmpty()) sql += QStringLiteral(" where ") + where;
        if (ordered && !orderBy.trimmed().isEmpty()) sql += QStringLiteral(" order by ") + orderBy;
        return {sql, binds};
    }
};

}  // namespace qv
