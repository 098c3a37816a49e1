/*
 * Runs a spreadsheet import with progress dialogs. The workbook is read under one dialog;
 * importSheet then checks and writes the rows while a callback opens a fresh dialog for each step.
 * tellImportOutcome picks a note or a warning for the resulting message.
 */
#include "printing/export/import_progress.h"

#include <memory>

#include "app/app_context.h"
#include "printing/export/wait_cursor.h"

namespace qv {

using sheets::ImportReport;
using sheets::ImportStep;

sheets::ImportReport importWithProgress(AppContext &ctx, QWidget *owner,
                                        const sheets::SheetImport &import, const QString &file,
                                        sheets::ImportScope scope) {
    WaitCursor wait;
    ImportReport report;
    // The reading dialog is destroyed when this lambda returns, before any checking dialog is
    // made.
    const Result<sheets::Sheet> sheet = [&] {
        const std::unique_ptr<Progress> reading =
            ctx.ui.progress(owner, QStringLiteral("正在读取文件……"), 100);
        return sheets::readFirstWorksheet(file,
                                          [&](int percent) { return reading->step(percent); });
    }();
    if (!sheet) {
        // A read stopped by the operator is reported as cancelled, not as a failure.
        if (sheet.message() == sheets::kReadCancelled)
            report.cancelled = true;
        else
            report.failure = sheet.message();
        return report;
    }
    // One progress a step, made when the step starts: its total is known only then.
    std::unique_ptr<Progress> shown;
    ImportStep shownStep = ImportStep::Checking;
    scope.progress = [&](ImportStep step, int done, int total) {
        // When the step changes, the old dialog is destroyed before the new one is created with
        // the new step's total.
        if (!shown || step != shownStep) {
            shown.reset();
            const QString label = step == ImportStep::Checking
                                      ? QStringLiteral("正在检查数据，共 %1 行……")
                                      : QStringLiteral("正在写入数据，共 %1 行……");
            shown = ctx.ui.progress(owner, label.arg(total), total);
            shownStep = step;
        }
        return shown->step(done);
    };
    return sheets::importSheet(import, ctx.central(), *sheet, scope);
}

void tellImportOutcome(AppContext &ctx, QWidget *owner, const sheets::SheetImport &import,
                       const sheets::ImportReport &report) {
    const QString message = sheets::importMessage(import, report);
    // Cancelled imports and imports that wrote rows get a note; a failure, row problems or zero
    // imported rows get a warning.
    if (report.cancelled || (report.ok() && report.imported > 0))
        ctx.ui.inform(owner, message);
    else
        ctx.ui.warn(owner, message);
}

}  // namespace qv
