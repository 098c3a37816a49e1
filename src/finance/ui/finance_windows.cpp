#include "finance/ui/finance_windows.h"

#include "finance/ui/arrears_windows.h"
#include "finance/ui/expense_windows.h"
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
    registry.add(QStringLiteral("N90"), {QStringLiteral("TFormfymcgl"), false, false,
                                         [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                             return new TFormfymcgl(ctx, parent);
                                         }});
    registry.add(QStringLiteral("s_fylr"), {QStringLiteral("TFormfyzcgl"), false, true,
                                            [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                                return new TFormfyzcgl(ctx, parent);
                                            }});
    registry.add(QStringLiteral("N11"), {QStringLiteral("TFormkhqkcx"), false, true,
                                         [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                             return new TFormkhqkcx(ctx, parent);
                                         }});
    registry.add(QStringLiteral("N12"), {QStringLiteral("TFormqktj"), false, false,
                                         [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                             return new TFormqktj(ctx, parent);
                                         }});
}

}  // namespace qv::finance
