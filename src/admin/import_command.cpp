#include "admin/import_command.h"

#include <QDate>
#include <QDir>
#include <optional>

#include "admin/admin_ops.h"
#include "imports/import_kinds.h"
#include "printing/export/sheet.h"

namespace qv::admin {

namespace {

using imports::ImportKind;

std::optional<ImportKind> kindNamed(const QString &name) {
    if (name == QLatin1String("students")) return ImportKind::Students;
    if (name == QLatin1String("vehicles")) return ImportKind::Vehicles;
    if (name == QLatin1String("results")) return ImportKind::ExamResults;
    if (name == QLatin1String("classes")) return ImportKind::LicenceClasses;
    if (name == QLatin1String("hours")) return ImportKind::TrainingHours;
    return std::nullopt;
}

// Options that take a value; everything else that is not a switch is the file.
const QStringList &valueOptions() {
    static const QStringList options = {"--kind",     "--branch",  "--operator", "--home",
                                        "--backend",  "--host",    "--port",     "--user",
                                        "--password", "--database"};
    return options;
}

}  // namespace

std::vector<DemoPerson> sampleStudents() {
    std::vector<DemoPerson> people;
    QStringList seen;
    for (const auto &row : imports::sheetImport(ImportKind::ExamResults).samples) {
        const QString id = row.at(0).toString();
        if (seen.contains(id)) continue;
        seen << id;
        people.push_back({row.at(1).toString(), id});
    }
    return people;
}

int runImportCommand(const QStringList &args, const DbConfig &central, QTextStream &out,
                     QTextStream &err) {
    QString kindName, file, branch = QStringLiteral("所有分校"), operatorCode;
    bool check = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--check")) {
            check = true;
        } else if (valueOptions().contains(a)) {
            const QString value = args.value(i + 1);
            ++i;
            if (a == QLatin1String("--kind")) kindName = value;
            if (a == QLatin1String("--branch")) branch = value;
            if (a == QLatin1String("--operator")) operatorCode = value;
        } else if (file.isEmpty()) {
            file = a;
        } else {
            err << "import: one file at a time (" << file << ", " << a << ")\n";
            return kUnreadable;
        }
    }
    const auto kind = kindNamed(kindName);
    if (!kind || file.isEmpty()) {
        err << "usage: quorvel-admin import --home DIR --kind "
               "students|vehicles|results|classes|hours"
               " [--check] [--branch NAME] [--operator CODE] FILE\n";
        return kUnreadable;
    }

    auto sheet = sheets::readFirstWorksheet(file);
    if (!sheet) {
        err << sheet.message() << "\n";
        return kUnreadable;
    }
    auto db = openCentral(central, QStringLiteral("quorvel_admin_import"));
    if (!db) {
        err << db.message() << "\n";
        return kUnreadable;
    }
    sheets::ImportScope scope{branch, QDate::currentDate(), operatorCode};
    scope.checkOnly = check;
    const sheets::ImportReport report = imports::importSheet(*kind, *db, *sheet, scope);
    if (!report.failure.isEmpty()) {
        err << imports::importMessage(*kind, report) << "\n";
        return kUnreadable;
    }
    if (!report.problems.empty()) {
        // Every row and reason, not only the first lines the window has room for.
        out << QStringLiteral("以下数据有错误，没有导入任何数据：") << "\n";
        for (const sheets::ImportProblem &p : report.problems)
            out << QStringLiteral("第%1行：%2").arg(p.row).arg(p.reason) << "\n";
        return kRowsRefused;
    }
    // A file of captions only is no file to import, checked or not.
    if ((check ? report.valid : report.imported) == 0) {
        out << sheets::kNothingToImport << "\n";
        return kRowsRefused;
    }
    if (check)
        out << QStringLiteral("检查完毕：%1行数据全部正确，没有写入。").arg(report.valid) << "\n";
    else
        out << imports::importMessage(*kind, report) << "\n";
    return kImported;
}

}  // namespace qv::admin
