#pragma once
// What windows call to print. Template documents: the window has filled its local
// work table (delete, then one insert per printed record); these read the template
// afresh from the folder "report" and preview, print or design it. Built-in list
// reports: the window has filled its central work table; these show the modal preview.
//
// Every dialog goes through ctx.ui. A failure is shown to the operator here (title
// "提示") and also returned, so the caller only decides what happens next.

#include <QString>

#include "app/result.h"
#include "printing/report/prepared_report.h"
#include "printing/report/render.h"
#include "printing/report/report_data.h"
#include "printing/report/template_report.h"

class QWidget;

namespace qv {
struct AppContext;
}

namespace qv::report {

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

}  // namespace qv::report
