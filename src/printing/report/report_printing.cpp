#include "printing/report/report_printing.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "app/app_context.h"
#include "printing/report/builtin_reports.h"
#include "printing/report/designer_window.h"
#include "printing/report/layout.h"
#include "printing/report/preview_window.h"
#include "printing/report/template_io.h"

namespace qv::report {

namespace {

Status shown(AppContext &ctx, QWidget *parent, Status s) {
    if (!s) ctx.ui.inform(parent, s.message);
    return s;
}

Status preview(AppContext &ctx, QWidget *parent, const QString &title, ReportTemplate tmpl,
               ReportData data) {
    auto report = layOut(ctx, parent, tmpl, data);
    if (!report) return Status::success();
    PreviewWindow w(ctx, std::move(*report), title, parent);
    w.setSource(std::move(tmpl), std::move(data));
    ctx.ui.exec(&w);
    return Status::success();
}

}  // namespace

std::optional<PreparedReport> layOut(AppContext &ctx, QWidget *parent, const ReportTemplate &tmpl,
                                     const ReportData &data) {
    const int rows = layoutRows(tmpl, data);
    if (rows < kLayoutProgressRows) return prepare(tmpl, data);
    const auto progress =
        ctx.ui.progress(parent, QStringLiteral("正在排版报表，共 %1 条……").arg(rows), rows);
    auto report = prepare(tmpl, data, [&progress](int done) { return progress->step(done); });
    if (!report) ctx.ui.inform(parent, kLayoutStopped);
    return report;
}

// A missing template that stands as an empty report is named first.
void sayIfMissing(AppContext &ctx, QWidget *parent, const TemplateReport &r) {
    if (!r.found) ctx.ui.inform(parent, templateMissing(QDir::toNativeSeparators(r.path)));
}

Status previewTemplate(AppContext &ctx, QWidget *parent, const QString &name, IfMissing ifMissing) {
    auto r = loadTemplateReport(ctx.dbhouse.homeDir(), name, ctx.local(), ifMissing);
    if (!r) return shown(ctx, parent, r.status());
    sayIfMissing(ctx, parent, *r);
    return preview(ctx, parent, name, std::move(r.value().tmpl), std::move(r.value().data));
}

Status printTemplate(AppContext &ctx, QWidget *parent, const QString &name, IfMissing ifMissing) {
    auto r = loadTemplateReport(ctx.dbhouse.homeDir(), name, ctx.local(), ifMissing);
    if (!r) return shown(ctx, parent, r.status());
    sayIfMissing(ctx, parent, *r);
    const auto report = layOut(ctx, parent, r->tmpl, r->data);
    if (!report) return Status::success();
    return shown(ctx, parent, printWithDialog(ctx, parent, *report, name));
}

Status designTemplate(AppContext &ctx, QWidget *parent, const QString &name, IfMissing ifMissing) {
    const QString path = templatePath(ctx.dbhouse.homeDir(), name);
    if (ifMissing == IfMissing::Refuse && !QFileInfo::exists(path))
        return shown(ctx, parent, Status::failure(kTemplateNotFound));
    auto model = DesignerModel::open(path, documentTable(name));
    if (!model) return shown(ctx, parent, model.status());
    DesignerWindow w(ctx, std::move(model.value()), parent);
    ctx.ui.exec(&w);
    return Status::success();
}

Status showTFormxxybb(AppContext &ctx, QWidget *parent) {
    auto r = builtin::signUpSheet(ctx.central(), ctx.settings.str("str_jxmc"));
    if (!r) return shown(ctx, parent, r.status());
    return preview(ctx, parent, QStringLiteral("驾驶员申请登记表"), std::move(r.value().layout),
                   std::move(r.value().data));
}

Status showTFormksslbb(AppContext &ctx, QWidget *parent) {
    auto r = builtin::examApplicationRoster(ctx.central());
    if (!r) return shown(ctx, parent, r.status());
    return preview(ctx, parent, QStringLiteral("申请受理驾驶员考试资格审查花名册"),
                   std::move(r.value().layout), std::move(r.value().data));
}

Status showTFormykbb(AppContext &ctx, QWidget *parent) {
    auto r = builtin::bookingRoster(ctx.central());
    if (!r) return shown(ctx, parent, r.status());
    return preview(ctx, parent, QStringLiteral("车管所约考花名册"), std::move(r.value().layout),
                   std::move(r.value().data));
}

Status showTFormgzsckbbtong1(AppContext &ctx, QWidget *parent, const DataTable &statistics) {
    auto r = builtin::paymentSummary(statistics);
    return preview(ctx, parent, QStringLiteral("交费汇总明细表"), std::move(r.layout),
                   std::move(r.data));
}

Status printWithDialog(AppContext &ctx, QWidget *parent, const PreparedReport &report,
                       const QString &documentName, const RenderOptions &options) {
    if (report.pages.empty()) return Status::success();
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(documentName);
    const Page &first = report.pages.front();
    printer.setPageLayout(QPageLayout(first.setup.pageSize(), first.setup.orientation(),
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer.setFromTo(1, report.pageCount());
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setMinMax(1, report.pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (ctx.ui.exec(&dialog) != QDialog::Accepted) return Status::success();
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    printer.setFullPage(true);
    return printPages(ctx, parent, report, printer, from, to, options);
}

Status printPages(AppContext &ctx, QWidget *parent, const PreparedReport &report, QPrinter &printer,
                  int from, int to, const RenderOptions &options) {
    const int n = report.pageCount();
    if (n == 0) return Status::success();
    const int first = std::clamp(from <= 0 ? 1 : from, 1, n);
    const int last = std::clamp(to <= 0 ? n : to, first, n);
    const int pages = last - first + 1;
    // The printer takes the job only when it is complete, and a job cut short would
    // still print what was painted: the progress has no cancel.
    const auto progress = ctx.ui.progress(parent, QStringLiteral("正在打印，共 %1 页……").arg(pages),
                                          pages, Cancel::NotOffered);
    return renderToDevice(report, printer, first, last, options, [&progress](int done) {
        progress->step(done);
        return true;
    });
}

}  // namespace qv::report
