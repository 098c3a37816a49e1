#include "app/ui/windows.h"

#include "coaches/ui/coach_windows.h"
#include "finance/ui/fee_query_windows.h"
#include "finance/ui/finance_windows.h"
#include "printing/export/printing_windows.h"
#include "printing/export/spreadsheet_export.h"
#include "students/ui/student_windows.h"

#include "app/ui/org_settings.h"

namespace qv {

void installServices(AppContext &context) {
    installSpreadsheetExport(context);
}

void registerWindows(WindowRegistry &registry) {
    // "分校名称设置": the main window tests for the administrator first.
    registry.add(QStringLiteral("spSkinSpeedButton6"),
                 {QStringLiteral("TFormdwmcsz"), true, false,
                  [](AppContext &context, QWidget *parent) -> QWidget * {
                      return new TFormdwmcsz(context, parent);
                  }});
    students::registerStudentWindows(registry);
    registerPrintingWindows(registry);
    finance::registerFinanceWindows(registry);
    finance::registerFeeQueryWindows(registry);
    coaches::registerCoachWindows(registry);
}

}  // namespace qv
