#include "printing/report/template_report.h"

#include <QFileInfo>
#include <QHash>

#include "printing/report/template_io.h"

namespace qv::report {

QString documentTable(const QString &name) {
    static const QHash<QString, QString> tables = {
        {QStringLiteral("bzdja4"), QStringLiteral("tb_khb")},
        {QStringLiteral("stbx"), QStringLiteral("tb_hzb")},
        {QStringLiteral("stsq"), QStringLiteral("tb_sqb")},
        {QStringLiteral("stzm"), QStringLiteral("tb_sqb")},
        {QStringLiteral("stsqfm"), QStringLiteral("tb_sqb")},
        {QStringLiteral("stzmfm"), QStringLiteral("tb_sqb")},
        {QStringLiteral("stxs"), QStringLiteral("tb_xsb")},
        {QStringLiteral("sttz"), QStringLiteral("x_txbdy")},
    };
    return tables.value(QFileInfo(name).completeBaseName().toLower());
}

Result<TemplateReport> loadTemplateReport(const QString &homeDir, const QString &name,
                                          const Db &local, IfMissing ifMissing) {
    TemplateReport r;
    r.path = templatePath(homeDir, name);
    if (!QFileInfo::exists(r.path)) {
        if (ifMissing == IfMissing::Refuse) return Status::failure(kTemplateNotFound);
        return r;  // no bands: one blank page
    }
    auto t = loadTemplateFile(r.path);
    if (!t) return t.status();
    r.found = true;
    r.tmpl = std::move(t.value());
    auto data = readTables(local, r.tmpl.tables());
    if (!data) return data.status();
    r.data = std::move(data.value());
    return r;
}

}  // namespace qv::report
