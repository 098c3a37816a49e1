#include "admin/outbox_command.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "admin/admin_ops.h"
#include "exams/outbox.h"

namespace qv::admin {

namespace {
Status writeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return Status::failure(path + QStringLiteral(": ") + f.errorString());
    return Status::success();
}
}  // namespace

int runOutboxCommand(const QStringList &args, const DbConfig &central, QTextStream &out,
                     QTextStream &err) {
    exams::outbox::Options o;
    const QString day = commandOption(args, "--date");
    if (!day.isEmpty()) o.day = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    const auto owed = Money::parse(commandOption(args, "--owed-above", QStringLiteral("0")));
    bool daysOk = false;
    o.permitDays = commandOption(args, "--permit-days", QStringLiteral("30")).toInt(&daysOk);
    o.schoolName = commandOption(args, "--school");
    const QString csv = commandOption(args, "--out");
    if (!o.day.isValid() || !owed || !daysOk || o.permitDays < 0 || csv.isEmpty()) {
        err << "usage: quorvel-admin outbox [--date YYYY-MM-DD] --out FILE.csv "
               "[--owed-above AMOUNT] [--permit-days N] [--school NAME]\n";
        return 2;
    }
    o.owedAbove = *owed;
    const QString connection = QStringLiteral("quorvel_admin_outbox");
    Result<std::vector<exams::outbox::Message>> messages = Status::failure(QString());
    {
        auto db = openCentral(central, connection);
        if (!db) {
            err << db.message() << "\n";
            return 2;
        }
        messages = exams::outbox::produce(*db, o);
    }
    Db::close(connection);
    if (!messages) {
        err << messages.message() << "\n";
        return 2;
    }
    const QFileInfo info(csv);
    const QString list = info.dir().filePath(info.completeBaseName() + QStringLiteral(".txt"));
    for (const Status &s : {writeFile(csv, exams::outbox::gatewayCsv(*messages)),
                            writeFile(list, exams::outbox::plainList(*messages).toUtf8())})
        if (!s) {
            err << s.message << "\n";
            return 2;
        }
    int apart = 0;
    for (const auto &m : *messages) apart += m.mobile ? 0 : 1;
    out << QStringLiteral("%1 new messages for %2: %3 (SMS), %4 (list); %5 numbers not mobile")
               .arg(messages->size())
               .arg(o.day.toString(QStringLiteral("yyyy-MM-dd")), csv, list)
               .arg(apart)
        << "\n";
    return 0;
}

}  // namespace qv::admin
