#include "admin/eligibility_command.h"

#include <QFile>
#include <QSaveFile>

#include "admin/admin_ops.h"
#include "exams/board.h"

namespace qv::admin {

namespace {}  // namespace

int runEligibilityCommand(const QStringList &args, const DbConfig &central, QTextStream &out,
                          QTextStream &err) {
    exams::board::Filter f;
    f.subject = commandOption(args, "--subject").toInt();
    f.branch = commandOption(args, "--branch", QStringLiteral("所有分校"));
    bool daysOk = true;
    f.days = commandOption(args, "--days", QStringLiteral("10")).toDouble(&daysOk);
    if ((f.subject != 2 && f.subject != 3) || !daysOk || f.days < 0) {
        err << "usage: quorvel-admin eligibility --subject 2|3 [--branch NAME] [--days N] "
               "[--csv FILE]\n";
        return 2;
    }
    const QString connection = QStringLiteral("quorvel_admin_eligibility");
    Result<std::vector<exams::board::Row>> rows = Status::failure(QString());
    {
        auto db = openCentral(central, connection);
        if (!db) {
            err << db.message() << "\n";
            return 2;
        }
        rows = exams::board::rows(*db, f);
    }
    Db::close(connection);
    if (!rows) {
        err << rows.message() << "\n";
        return 2;
    }
    QStringList lines{QStringLiteral("身份证号,姓名,科目,状态,原因")};
    for (const exams::board::Row &r : *rows)
        lines << QStringList{exams::csvField(r.sfzh), exams::csvField(r.name),
                             QStringLiteral("科目%1").arg(r.subject), r.status,
                             exams::csvField(exams::board::reasonText(r))}
                     .join(QLatin1Char(','));
    const QString csv = commandOption(args, "--csv");
    if (csv.isEmpty()) {
        for (const QString &l : lines) out << l << "\n";
        return 0;
    }
    QSaveFile file(csv);
    // With a byte-order mark, so a spreadsheet opens the Chinese text as UTF-8.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n") < 0 ||
        !file.commit()) {
        err << csv << ": " << file.errorString() << "\n";
        return 2;
    }
    out << QStringLiteral("%1 trainees written to %2").arg(rows->size()).arg(csv) << "\n";
    return 0;
}

}  // namespace qv::admin
