#include "vehicles/ui/vehicle_windows.h"

#include "app/app_context.h"
#include "vehicles/reminders.h"
#include "vehicles/ui/record_windows.h"
#include "vehicles/ui/reminder_windows.h"
#include "vehicles/ui/vehicle_register_window.h"

namespace qv::vehicles {

namespace {
template <typename Make>
WindowEntry entry(const char *className, bool lines, Make make) {
    return {QString::fromLatin1(className), false, lines,
            [make](AppContext &ctx, QWidget *parent) -> QWidget * { return make(ctx, parent); }};
}
}  // namespace

void registerVehicleWindows(WindowRegistry &registry) {
    registry.add(
        QStringLiteral("s_clxxsz"),
        entry("TFormclcx", false, [](AppContext &c, QWidget *p) { return new TFormclcx(c, p); }));
    registry.add(QStringLiteral("s_njjl"), entry("TFormnjcx", true, [](AppContext &c, QWidget *p) {
                     return new TFormnjcx(c, InspectionMode::Inspection, ListWindow::Lines::Copied,
                                          p);
                 }));
    // The hidden review entry hands over no permission lines.
    registry.add(QStringLiteral("s_nsjl"), entry("TFormnjcx", false, [](AppContext &c, QWidget *p) {
                     return new TFormnjcx(c, InspectionMode::Review, ListWindow::Lines::None, p);
                 }));
    registry.add(QStringLiteral("s_bxjl"), entry("TFormbxcx", true, [](AppContext &c, QWidget *p) {
                     return new TFormbxcx(c, p);
                 }));
    registry.add(QStringLiteral("s_wxjl"), entry("TFormwbcx", true, [](AppContext &c, QWidget *p) {
                     return new TFormwbcx(c, p);
                 }));
    registry.add(QStringLiteral("s_dqts"), entry("TFormdqts", false, [](AppContext &c, QWidget *p) {
                     return new TFormdqts(c, p);
                 }));
    // "3年快到期查询": opened on its list page, which queries at once.
    registry.add(QStringLiteral("spSkinSpeedButton12"),
                 entry("TFormlnts", false, [](AppContext &c, QWidget *p) {
                     auto *w = new TFormlnts(c, p);
                     w->runQuery();
                     return w;
                 }));
}

void installDueReminder(AppContext &context) {
    context.dueReminder.counts = [](const AppContext &ctx) -> Result<DueCounts> {
        return countDue(ctx.central(), kVehicleNoticeDays, advanceDays(ctx.settings.str("str_tqs")),
                        ctx.branch(), QDate::currentDate());
    };
    context.dueReminder.vehicleEntry = QStringLiteral("s_dqts");
    context.dueReminder.studentEntry = QStringLiteral("spSkinSpeedButton12");
}

}  // namespace qv::vehicles
