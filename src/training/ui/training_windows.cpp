#include "training/ui/training_windows.h"

#include <QString>

#include "app/ui/window_registry.h"
#include "training/ui/card_windows.h"
#include "training/ui/dropout_windows.h"
#include "training/ui/progress_windows.h"
#include "training/ui/refund_windows.h"

namespace qv::training {

namespace {
template <typename W>
WindowEntry child(const char *className) {
    return {QString::fromLatin1(className), false, true,
            [](AppContext &ctx, QWidget *parent) -> QWidget * { return new W(ctx, parent); }};
}
}  // namespace

void registerTrainingWindows(WindowRegistry &registry) {
    registry.add(QStringLiteral("N27"), child<TFormxytj>("TFormxytj"));
    registry.add(QStringLiteral("N26"), child<TFormtxgl>("TFormtxgl"));
    // Entries present in the menu but never shown; their windows open all the same.
    registry.add(QStringLiteral("s_xygl"), child<TFormxyzhglcx>("TFormxyzhglcx"));
    registry.add(QStringLiteral("s_xyjdgl"), {QStringLiteral("TFormxyjdcx"), false, true,
                                              [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                                  return new TFormxyjdcx(ctx, parent, true);
                                              }});
    registry.add(QStringLiteral("s_tkgl"), child<TFormxytkglcx>("TFormxytkglcx"));
    registry.add(QStringLiteral("s_xyzlhzcx"), child<TFormxyhzcx>("TFormxyhzcx"));
    registry.add(QStringLiteral("s_fkgl"), child<TFormxsfkcx>("TFormxsfkcx"));
    registry.add(QStringLiteral("s_xskjdgl"), child<TFormxskgl>("TFormxskgl"));
    // The coach picture board opens this one on a coach; listed here without one.
    registry.add(QStringLiteral("TFormxyjdcx2"),
                 {QStringLiteral("TFormxyjdcx2"), true, false,
                  [](AppContext &ctx, QWidget *parent) -> QWidget * {
                      return new TFormxyjdcx2(ctx, QString(), parent);
                  }});
}

}  // namespace qv::training
