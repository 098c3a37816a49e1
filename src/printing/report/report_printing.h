#pragma once
// What windows call to print. Template documents: the window has filled its local
// work table (delete, then one insert per printed record); these read the template
// afresh from the folder "report" and preview, print or design it. Built-in list
// reports: the window has filled its central work table; these show the modal preview.
//
// Every dialog goes through ctx.ui. A failure is shown to the operator here (title
// "提示") and also returned, so the caller only decides what happens next.

#include <QString>
#include <optional>

#include "app/result.h"
#include "printing/report/prepared_report.h"
#include "printing/report/render.h"
#include "printing/report/report_data.h"
#include "printing/report/template_report.h"

class QPrinter;
class QWidget;

namespace qv {
struct AppContext;
}

namespace qv::report {

// Lays a report out. A long one (kLayoutProgressRows rows or more) shows its progress and
// can be stopped; then the operator is told kLayoutStopped and nullopt is returned.
inline constexpr int kLayoutProgressRows = 2000;
inline const QString kLayoutStopped = QStringLiteral("已取消排版报表。");
std::optional<PreparedReport> layOut(AppContext &ctx, QWidget *parent, const ReportTemplate &tmpl,
                                     const ReportData &data);

// Prepares the template over the local print database and shows the modal preview.
Status previewTemplate(AppContext &ctx, QWidget *parent, const QString &name,
                       IfMissing ifMissing = IfMissing::EmptyReport);
// Prepares it and prints through the print dialog, without preview.
Status printTemplate(AppContext &ctx, QWidget *parent, const QString &name,
                     IfMissing ifMissing = IfMissing::EmptyReport);
// Opens the template in the modal designer; saving there overwrites the file.
// A missing file opens an empty template (saving creates it) unless refused.
Status designTemplate(AppContext &ctx, QWidget *parent, const QString &name,
                      IfMissing ifMissing = IfMissing::EmptyReport);

// The built-in list reports over this workstation's rows, each as a modal preview.
Status showTFormxxybb(AppContext &ctx, QWidget *parent);   // xjx_dyb, headings from str_jxmc
Status showTFormksslbb(AppContext &ctx, QWidget *parent);  // jx_sldyb
Status showTFormykbb(AppContext &ctx, QWidget *parent);    // jx_ykdyb
// The payment statistics rows (sqr, sfzh, djrq, expr1001) as the statistics window holds them.
Status showTFormgzsckbbtong1(AppContext &ctx, QWidget *parent, const DataTable &statistics);

// The print dialog (through ctx.ui), then the chosen pages to the chosen printer.
// Cancelling is not a failure.
Status printWithDialog(AppContext &ctx, QWidget *parent, const PreparedReport &report,
                       const QString &documentName, const RenderOptions &options = {});
// Pages from..to (1-based, 0 for first/last) onto a printer in full-page mode, with a
// progress of the pages painted. It offers no cancel: the print engine cannot withdraw a
// job, so stopping would still print the pages already painted.
Status printPages(AppContext &ctx, QWidget *parent, const PreparedReport &report, QPrinter &printer,
                  int from = 0, int to = 0, const RenderOptions &options = {});

}  // namespace qv::report
