#pragma once
// A template report ready to prepare: the template from the folder "report" and the
// rows of the local work tables it reads. Windows fill the work table first, then
// print through this (the widgets in report_printing.h show it).

#include <QString>

#include "app/db.h"
#include "app/result.h"
#include "printing/report/layout.h"
#include "printing/report/report_data.h"
#include "printing/report/report_template.h"

namespace qv::report {

// What a missing template file does: the expense voucher and the training-hour
// receipt refuse with "报表模板没有找到！"; the other documents print an empty report.
enum class IfMissing { Refuse, EmptyReport };

inline const QString kTemplateNotFound = QStringLiteral("报表模板没有找到！");
// What the operator is told before the empty report of a missing template.
inline QString templateMissing(const QString &path) {
    return QStringLiteral("报表模板“%1”没有找到，只能打印空白报表！").arg(path);
}

struct TemplateReport {
    QString path;
    bool found = false;  // false: an empty report stands in for a missing file
    ReportTemplate tmpl;
    ReportData data;

    PreparedReport prepare(const PrepareOptions &options = {}) const {
        return report::prepare(tmpl, data, options);
    }
};

// The local work table each delivered document reads ("stzm" -> "tb_sqb"); empty for
// a name the program does not know.
QString documentTable(const QString &name);

// Reads the template file afresh (a template saved by the designer a moment ago is
// used at once) and the tables it names from the local print database.
Result<TemplateReport> loadTemplateReport(const QString &homeDir, const QString &name,
                                          const Db &local, IfMissing ifMissing);

}  // namespace qv::report
