#include "finance/ui/finance_windows.h"

#include "finance/ui/fee_entry_window.h"

namespace qv::finance {

void registerFinanceWindows(WindowRegistry &registry) {
    // "学员收费录入": a new receipt, modal.
    registry.add(QStringLiteral("N13"), {QStringLiteral("TFormxysfgl"), true, false,
                                         [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                             auto *w = new TFormxysfgl(ctx, parent);
                                             w->prepareNew();
                                             return w;
                                         }});
}

}  // namespace qv::finance
