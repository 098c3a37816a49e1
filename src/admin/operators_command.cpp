#include "admin/operators_command.h"

#include <QRegularExpression>

#include "admin/admin_ops.h"
#include "admin/operators.h"
#include "app/audit.h"

namespace qv::admin {

namespace {
int usage(QTextStream &err) {
    err << "usage: quorvel-admin operators add CODE --name NAME --number NNN [--branch B]\n"
           "                                 [--words 新增保存,修改] [--password P]\n"
           "       quorvel-admin operators passwd CODE [--password P]\n"
           "       quorvel-admin operators disable CODE\n"
           "       quorvel-admin operators grant CODE ENTRY|--all\n";
    return 2;
}

Status grantEntry(const Db &db, const QString &code, const QString &entry) {
    for (const Function &main : mainFunctions(db)) {
        if (main.ename == entry) return grantFunctions(db, code, main, nullptr, true);
        for (const Function &sub : subFunctions(db, main.ename))
            if (sub.ename == entry) return grantFunctions(db, code, main, &sub, true);
    }
    return Status::failure(QStringLiteral("没有这个功能：") + entry);
}
}  // namespace

int runOperatorsCommand(const QStringList &args, const DbConfig &central, QTextStream &out,
                        QTextStream &err) {
    if (args.size() < 2 || args.at(1).startsWith(QLatin1String("--"))) return usage(err);
    const QString verb = args.at(0), code = args.at(1).trimmed();
    if (!QStringList{"add", "passwd", "disable", "grant"}.contains(verb)) return usage(err);

    const QString connection = QStringLiteral("quorvel_admin_operators");
    int exit = 0;
    {
        auto db = openCentral(central, connection);
        if (!db) {
            err << db.message() << "\n";
            return 2;
        }
        // The trail names who did it: the database login of this run.
        audit::setOperator(*db, central.user.isEmpty() ? QStringLiteral("owner") : central.user);
        Status done;
        if (verb == QLatin1String("add")) {
            QStringList words = commandOption(args, "--words", QStringLiteral("新增保存,修改"))
                                    .split(QLatin1Char(','));
            for (QString &w : words) w = w.trimmed();
            const OperatorDraft draft{
                code, commandOption(args, "--name"), commandOption(args, "--number"),
                commandOption(args, "--branch", QStringLiteral("所有分校")), words};
            done = saveOperator(*db, draft, commandOption(args, "--password"), 0);
        } else if (verb == QLatin1String("passwd")) {
            QString password = commandOption(args, "--password");
            if (password.isEmpty()) password = QTextStream(stdin).readLine().trimmed();
            static const QRegularExpression digits(QStringLiteral("^[0-9]{1,7}$"));
            done = digits.match(password).hasMatch()
                       ? setPassword(*db, code, password)
                       : Status::failure(QStringLiteral("密码为数字且最大长度为7位"));
        } else if (verb == QLatin1String("disable")) {
            done = disableOperator(*db, code);
        } else {
            const QString entry = args.value(2);
            if (entry.isEmpty()) return usage(err);
            done = entry == QLatin1String("--all") ? grantAll(*db, code)
                                                   : grantEntry(*db, code, entry);
        }
        if (done) {
            out << verb << " " << code << ": done\n";
        } else {
            err << done.message << "\n";
            exit = 1;
        }
    }
    Db::close(connection);
    return exit;
}

}  // namespace qv::admin
