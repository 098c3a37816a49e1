#pragma once
// The built-in list reports: layouts defined in code over the same engine as the
// templates, each reading its work table of the central database (only the rows
// this workstation filled) or, for the payment summary, the statistics query.

#include <QString>

#include "app/db.h"
#include "app/result.h"
#include "printing/report/report_data.h"
#include "printing/report/report_template.h"

namespace qv::report::builtin {

struct BuiltinReport {
    ReportTemplate layout;
    ReportData data;
};

// TFormxxybb, the sign-up sheet of the student list: A4 landscape over xjx_dyb
// ordered by xh; its headings QRLabel1 and QRLabel2 come from the school name.
ReportTemplate TFormxxybb(const QString &schoolName);
Result<BuiltinReport> signUpSheet(const Db &central, const QString &schoolName);

// TFormksslbb, "申请受理驾驶员考试资格审查花名册": B5 portrait over jx_sldyb by iid.
ReportTemplate TFormksslbb();
Result<BuiltinReport> examApplicationRoster(const Db &central);

// TFormykbb, "车管所约考花名册": B5 portrait over jx_ykdyb by iid.
ReportTemplate TFormykbb();
Result<BuiltinReport> bookingRoster(const Db &central);

// TFormgzsckbbtong1, "交费汇总明细表": A4 portrait in two columns over the payment
// statistics (sqr, sfzh, djrq, expr1001 ordered by sfzh), grouped by sfzh with the
// group's and the grand total.
inline const QString kPaymentStatistics = QStringLiteral("qmthzcx");
ReportTemplate TFormgzsckbbtong1();
BuiltinReport paymentSummary(const DataTable &statistics);

}  // namespace qv::report::builtin
