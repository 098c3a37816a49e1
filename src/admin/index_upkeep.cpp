#include "admin/index_upkeep.h"

#include "admin/admin_ops.h"
#include "schema/ddl.h"

namespace qv::admin {

Result<QStringList> indexFindings(const Db &db) {
    auto missing = schema::missingIndexes(db);
    if (!missing) return missing.status();
    auto problems = schema::indexProblems(db);
    if (!problems) return problems.status();
    QStringList lines;
    for (const QString &name : *missing)
        lines << QStringLiteral("index\t%1\tmissing; quorvel-admin indexes creates it").arg(name);
    for (const QString &problem : *problems) lines << QStringLiteral("index\t\t%1").arg(problem);
    return lines;
}

int runIndexesCommand(const DbConfig &central, QTextStream &out, QTextStream &err) {
    const QString connection = QStringLiteral("quorvel_admin_indexes");
    int code = 0;
    {
        auto db = openCentral(central, connection);
        if (!db) {
            err << db.message() << "\n";
            return 1;
        }
        const auto created = schema::addMissingIndexes(*db);
        if (!created) {
            err << "indexes not created, nothing changed: " << created.message() << "\n";
            code = 1;
        } else {
            for (const QString &name : *created) out << "created\t" << name << "\n";
            out << "indexes created: " << created->size() << "\n";
        }
    }
    Db::close(connection);
    return code;
}

}  // namespace qv::admin
