#include "app/ui/windows.h"

#include "admin/ui/admin_windows.h"
#include "applications/ui/application_registry.h"
#include "coaches/ui/coach_windows.h"
#include "exams/ui/exam_windows.h"
#include "finance/ui/fee_query_windows.h"
#include "finance/ui/finance_windows.h"
#include "printing/export/printing_windows.h"
#include "printing/export/spreadsheet_export.h"
#include "students/ui/student_windows.h"
#include "training/ui/training_windows.h"
#include "vehicles/ui/vehicle_windows.h"

#include "app/ui/audit_window.h"
#include "app/ui/org_settings.h"

namespace qv {

void installServices(AppContext &context) {
    installSpreadsheetExport(context);
    vehicles::installDueReminder(context);
}

void registerWindows(WindowRegistry &registry) {
    // "分校名称设置": the main window tests for the administrator first.
    registry.add(QStringLiteral("spSkinSpeedButton6"),
                 {QStringLiteral("TFormdwmcsz"), true, false,
                  [](AppContext &context, QWidget *parent) -> QWidget * {
                      return new TFormdwmcsz(context, parent);
                  }});
    // "操作审计记录": the main window lets only the administrator in.
    registry.add(QStringLiteral("s_czjl"), {QStringLiteral("TFormczjl"), false, false,
                                            [](AppContext &context, QWidget *parent) -> QWidget * {
                                                return new TFormczjl(context, parent);
                                            }});
    students::registerStudentWindows(registry);
    registerPrintingWindows(registry);
    finance::registerFinanceWindows(registry);
    finance::registerFeeQueryWindows(registry);
    admin::registerAdminWindows(registry);
    vehicles::registerVehicleWindows(registry);
    exams::registerExamWindows(registry);
    coaches::registerCoachWindows(registry);
    training::registerTrainingWindows(registry);
    applications::registerApplicationWindows(registry);
}

}  // namespace qv
