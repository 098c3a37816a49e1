#include "app/ui/refusal.h"

#include <QWidget>

#include "app/app_context.h"

namespace qv {

void reportRefusal(AppContext &ctx, QWidget *window, const Status &refusal) {
    ctx.ui.inform(window, refusal.message);
    if (refusal.control.isEmpty()) return;
    if (auto *w = window->findChild<QWidget *>(refusal.control)) w->setFocus();
}

}  // namespace qv
