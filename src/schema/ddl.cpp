#include "schema/ddl.h"

#include "app/name_collation.h"

namespace qv::schema {

const std::vector<Table> &programTables() {
    // x_djhyl: every document number handed out, so concurrent draws stay unique; gzz is
    // the workstation holding it until its document is saved or the number given back.
    static const std::vector<Table> t = {
        {"x_djhyl",
         {{"bm", ColumnKind::Text, 30},
          {"djh", ColumnKind::Text, 30},
          {"qcrq", ColumnKind::Date},
          {"gzz", ColumnKind::Text, 64}},
         {{{"bm", "djh"}, true}, {{"gzz"}, false}}},
    };
    return t;
}

namespace {
SqlType sqlType(ColumnKind kind) {
    switch (kind) {
        case ColumnKind::Text:
            return SqlType::Text;
        case ColumnKind::YesNo:
            return SqlType::YesNo;
        case ColumnKind::Integer:
            return SqlType::Integer;
        case ColumnKind::Amount:
            return SqlType::Amount;
        case ColumnKind::Decimal:
            return SqlType::Decimal;
        case ColumnKind::Date:
            return SqlType::Date;
        case ColumnKind::DateTime:
            return SqlType::DateTime;
        case ColumnKind::Blob:
            return SqlType::Blob;
    }
    return SqlType::Text;
}
}  // namespace

QStringList createStatements(const Table &table, Backend backend) {
    const Dialect dialect(backend);
    QStringList cols;
    cols << dialect.identityColumn();
    for (const Column &c : table.columns) {
        QString def = QString::fromLatin1(c.name).toLower() + QLatin1Char(' ') +
                      dialect.columnType(sqlType(c.kind), c.length);
        if (c.defaultValue) def += QStringLiteral(" default ") + QString::fromUtf8(c.defaultValue);
        cols << def;
    }
    const QString name = QString::fromLatin1(table.name).toLower();
    QStringList out;
    out << QStringLiteral("create table %1 (\n  %2\n)")
               .arg(name, cols.join(QStringLiteral(",\n  ")));
    for (const Index &ix : table.indexes) {
        QStringList lc;
        for (const QString &c : ix.columns) lc << c.toLower();
        QStringList indexed = lc;
        QString prefix = ix.unique ? QStringLiteral("ux") : QStringLiteral("ix");
        if (ix.prefixSearch) {
            indexed.clear();
            for (const QString &c : lc) indexed << dialect.prefixSearchIndexColumn(c);
            prefix = QStringLiteral("sx");
        }
        if (ix.nameOrder) {
            indexed.first() += QStringLiteral(" collate pinyin");
            prefix = QStringLiteral("nx");
        }
        const QString ixName =
            QStringLiteral("%1_%2_%3").arg(prefix, name, lc.join(QLatin1Char('_')));
        out << QStringLiteral("create %1index %2 on %3(%4)")
                   .arg(ix.unique ? QStringLiteral("unique ") : QString(), ixName, name,
                        indexed.join(QLatin1Char(',')));
    }
    return out;
}

Status createTables(Transaction &tx, const std::vector<Table> &tables) {
    for (const QString &sql : nameCollationStatements(tx.db().dialect()))
        if (auto s = execSql(tx.db(), sql); !s) return s;
    for (const Table &t : tables)
        for (const QString &sql : createStatements(t, tx.db().backend()))
            if (auto s = execSql(tx.db(), sql); !s) return s;
    return Status::success();
}

Status createCentralSchema(const Db &db) {
    return inTransaction(db, [](Transaction &tx) {
        if (auto s = createTables(tx, centralTables()); !s) return s;
        return createTables(tx, programTables());
    });
}

Status createLocalSchema(const Db &db) {
    return inTransaction(db, [](Transaction &tx) { return createTables(tx, localTables()); });
}

const Table *findTable(const std::vector<Table> &tables, const QString &name) {
    for (const Table &t : tables)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

}  // namespace qv::schema
