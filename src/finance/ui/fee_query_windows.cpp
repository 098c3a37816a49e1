#include "finance/ui/fee_query_windows.h"

#include "finance/ui/fee_query_window.h"
#include "finance/ui/opening_balance_window.h"
#include "finance/ui/payment_position_window.h"

namespace qv::finance {

void registerFeeQueryWindows(WindowRegistry &registry) {
    registry.add(QStringLiteral("s_fycxtj"), {QStringLiteral("TFormfycx"), false, true,
                                              [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                                  return new TFormfycx(ctx, parent);
                                              }});
    registry.add(QStringLiteral("N17"), {QStringLiteral("TFormxyjfqkcx"), false, false,
                                         [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                             return new TFormxyjfqkcx(ctx, parent);
                                         }});
    registry.add(QStringLiteral("N18"), {QStringLiteral("TFormqcjegl"), false, true,
                                         [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                             return new TFormqcjegl(ctx, parent);
                                         }});
}

}  // namespace qv::finance
