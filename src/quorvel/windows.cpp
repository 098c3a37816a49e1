#include "quorvel/windows.h"

#include "admin/ui/admin_windows.h"
#include "coaches/ui/coach_windows.h"
#include "exams/ui/exam_windows.h"
#include "finance/ui/fee_query_windows.h"
#include "finance/ui/finance_windows.h"
#include "imports/import_windows.h"
#include "older_students/ui/application_registry.h"
#include "older_students/ui/result_windows.h"
#include "printing/export/spreadsheet_export.h"
#include "schedule/ui/schedule_window.h"
#include "students/ui/student_windows.h"
#include "training/ui/progress_windows.h"
#include "training/ui/training_windows.h"
#include "vehicles/ui/vehicle_windows.h"

#include "app/app_context.h"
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
    // "操作员登录日志": the administrator's too.
    registry.add(QStringLiteral("s_czrz"), {QStringLiteral("TFormczrz"), false, false,
                                            [](AppContext &context, QWidget *parent) -> QWidget * {
                                                return new TFormczrz(context, parent);
                                            }});
    students::registerStudentWindows(registry);
    registerImportWindows(registry);
    finance::registerFinanceWindows(registry);
    finance::registerFeeQueryWindows(registry);
    admin::registerAdminWindows(registry);
    vehicles::registerVehicleWindows(registry);
    exams::registerExamWindows(registry);
    coaches::registerCoachWindows(registry);
    training::registerTrainingWindows(registry);
    applications::registerApplicationWindows(registry);
    schedule::registerScheduleWindows(registry);

    // The overview of the older table opens the results windows of its students:
    // "考试状况" the current student's results, "补考查询" the make-up list.
    if (const WindowEntry *overview = registry.find(QStringLiteral("s_xygl"))) {
        WindowEntry entry = *overview;
        entry.create = [create = overview->create](AppContext &context,
                                                   QWidget *parent) -> QWidget * {
            QWidget *w = create(context, parent);
            auto *o = qobject_cast<training::TFormxyzhglcx *>(w);
            if (!o) return w;
            QObject::connect(o, &training::TFormxyzhglcx::examResultsRequested, o,
                             [&context, o](const QVariantMap &student) {
                                 applications::TFormxykscj dialog(
                                     context, student.value(QStringLiteral("xybh")).toString(), o);
                                 context.ui.exec(&dialog);
                             });
            QObject::connect(o, &training::TFormxyzhglcx::makeUpQueryRequested, o, [&context, o] {
                applications::TFormbkcx dialog(context, o);
                context.ui.exec(&dialog);
            });
            return w;
        };
        registry.add(QStringLiteral("s_xygl"), std::move(entry));
    }
}

}  // namespace qv
