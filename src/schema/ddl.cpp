#include "schema/ddl.h"

#include <QSet>

#include "app/index_catalog.h"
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

namespace {
struct IndexDefinition {
    QString name;
    QStringList sql;
};

// The index statements of one table, by index name.
std::vector<IndexDefinition> indexDefinitions(const Table &table, Backend backend) {
    const Dialect dialect(backend);
    const QString name = QString::fromLatin1(table.name).toLower();
    std::vector<IndexDefinition> out;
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
        if (ix.containsSearch) prefix = QStringLiteral("tx");
        if (ix.identityOrder) prefix = QStringLiteral("ox");
        const QString ixName =
            QStringLiteral("%1_%2_%3").arg(prefix, name, lc.join(QLatin1Char('_')));
        if (ix.identityOrder) {
            const QString sql = identityOrderIndexStatement(dialect, ixName, name, lc);
            if (!sql.isEmpty()) out.push_back({ixName, {sql}});
            continue;
        }
        if (ix.containsSearch) {
            out.push_back({containsSearchIndexName(name, lc.first()),
                           containsSearchIndexStatements(dialect, name, lc.first())});
            continue;
        }
        out.push_back({ixName,
                       {QStringLiteral("create %1index if not exists %2 on %3(%4)")
                            .arg(ix.unique ? QStringLiteral("unique ") : QString(), ixName, name,
                                 indexed.join(QLatin1Char(',')))}});
    }
    return out;
}
}  // namespace

namespace {
// Two lessons that overlap for one coach, car or trainee cannot both be in jx_ycb,
// whichever program writes them: on the server exclusion constraints over the lesson's
// time range (btree_gist, a trusted extension the database's owner may create), in the
// embedded file a trigger before each insert and update (its writers already queue).
QStringList lessonOverlapStatements(const Dialect &dialect) {
    if (!dialect.embedded()) {
        QStringList s{QStringLiteral("create extension if not exists btree_gist")};
        for (const char *who : {"jlxm", "cphm", "sfzh"})
            s << QStringLiteral(
                     "alter table jx_ycb add constraint qv_ycb_%1 exclude using gist "
                     "(%1 with =, tsrange(kssj, jssj) with &&) where (zt <> '已取消')")
                     .arg(QLatin1String(who));
        return s;
    }
    QStringList s;
    for (const char *when : {"insert", "update"})
        s << QStringLiteral(
                 "create trigger qv_ycb_overlap_%1 before %1 on jx_ycb "
                 "when new.zt <> '已取消' begin "
                 "select raise(abort, 'qv_ycb_overlap') where exists (select 1 from jx_ycb o "
                 "where o.iid <> coalesce(new.iid, -1) and o.zt <> '已取消' "
                 "and o.kssj < new.jssj and o.jssj > new.kssj "
                 "and (o.jlxm = new.jlxm or o.cphm = new.cphm or o.sfzh = new.sfzh)); end")
                 .arg(QLatin1String(when));
    return s;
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
    for (const IndexDefinition &ix : indexDefinitions(table, backend)) out << ix.sql;
    if (name == QLatin1String("jx_ycb")) out << lessonOverlapStatements(dialect);
    return out;
}

namespace {
// Every index of the central database, as the program creates it.
std::vector<IndexDefinition> centralIndexes(Backend backend) {
    std::vector<IndexDefinition> out;
    for (const auto *tables : {&centralTables(), &programTables()})
        for (const Table &t : *tables)
            for (IndexDefinition &ix : indexDefinitions(t, backend)) out.push_back(std::move(ix));
    return out;
}

Result<std::vector<IndexDefinition>> absentIndexes(const Db &db) {
    Query q(db, indexNamesStatement(db.dialect()));
    if (!q.exec()) return q.status();
    QSet<QString> present;
    while (q.next()) present.insert(q.value(0).toString().toLower());
    std::vector<IndexDefinition> out;
    for (IndexDefinition &ix : centralIndexes(db.backend()))
        if (!present.contains(ix.name)) out.push_back(std::move(ix));
    return out;
}
}  // namespace

Status createTables(Transaction &tx, const std::vector<Table> &tables) {
    for (const QString &sql :
         nameCollationStatements(tx.db().dialect()) + containsSearchStatements(tx.db().dialect()))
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

Result<QStringList> addMissingTables(const Db &db) {
    QStringList made;
    const Status s = inTransaction(db, [&](Transaction &tx) -> Status {
        std::vector<Table> missing;
        for (const auto *tables : {&centralTables(), &programTables()})
            for (const Table &t : *tables)
                if (!db.hasTable(QString::fromLatin1(t.name))) {
                    missing.push_back(t);
                    made << QString::fromLatin1(t.name);
                }
        if (missing.empty()) return Status::success();
        return createTables(tx, missing);
    });
    if (!s) return s;
    return made;
}

Status createLocalSchema(const Db &db) {
    return inTransaction(db, [](Transaction &tx) { return createTables(tx, localTables()); });
}

Result<QStringList> missingIndexes(const Db &db) {
    auto absent = absentIndexes(db);
    if (!absent) return absent.status();
    QStringList names;
    for (const IndexDefinition &ix : *absent) names << ix.name;
    return names;
}

Result<QStringList> addMissingIndexes(const Db &db) {
    auto absent = absentIndexes(db);
    if (!absent) return absent.status();
    QStringList names;
    if (absent->empty()) return names;
    const Status s = inTransaction(db, [&](Transaction &tx) {
        for (const QString &sql :
             nameCollationStatements(db.dialect()) + containsSearchStatements(db.dialect()))
            if (auto s = execSql(tx.db(), sql); !s) return s;
        for (const IndexDefinition &ix : *absent) {
            for (const QString &sql : ix.sql)
                if (auto s = execSql(tx.db(), sql); !s) return s;
            names << ix.name;
        }
        return Status::success();
    });
    if (!s) return s;
    return names;
}

Result<QStringList> indexProblems(const Db &db) {
    QStringList problems;
    const QString sql = indexCheckStatement(db.dialect());
    if (sql.isEmpty()) return problems;
    Query q(db, sql);
    if (!q.exec()) return q.status();
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line != QLatin1String("ok")) problems << line;
    }
    return problems;
}

const Table *findTable(const std::vector<Table> &tables, const QString &name) {
    for (const Table &t : tables)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

}  // namespace qv::schema
