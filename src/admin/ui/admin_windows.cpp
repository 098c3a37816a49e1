#include "admin/ui/admin_windows.h"

#include "admin/ui/data_windows.h"
#include "admin/ui/grant_window.h"
#include "admin/ui/operator_window.h"

namespace qv::admin {

namespace {
template <typename W>
WindowEntry child(const char *className) {
    return {QString::fromLatin1(className), false, false,
            [](AppContext &ctx, QWidget *parent) -> QWidget * { return new W(ctx, parent); }};
}
}  // namespace

void registerAdminWindows(WindowRegistry &registry) {
    registry.add(QStringLiteral("s_czygl"), child<Tuserfm>("Tuserfm"));
    registry.add(QStringLiteral("s_sqgl"), child<Tyhsqglfm>("Tyhsqglfm"));
    registry.add(QStringLiteral("s_sjbf"), child<TFormxtbf>("TFormxtbf"));
    registry.add(QStringLiteral("s_csh"), child<TFormcsh>("TFormcsh"));
}

}  // namespace qv::admin
