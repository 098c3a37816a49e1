#include "coaches/ui/coach_windows.h"

#include "app/ui/window_registry.h"
#include "coaches/ui/base_code_windows.h"
#include "coaches/ui/coach_list_window.h"
#include "coaches/ui/commission_windows.h"
#include "coaches/ui/picture_board.h"
#include "coaches/ui/purchase_windows.h"

namespace qv::coaches {

namespace {
template <typename W>
WindowEntry child(const char *className) {
    return {QString::fromLatin1(className), false, true,
            [](AppContext &ctx, QWidget *parent) -> QWidget * { return new W(ctx, parent); }};
}
}  // namespace

void registerCoachWindows(WindowRegistry &registry) {
    registry.add(QStringLiteral("s_xtbmsz"), child<TFormxtbmcx>("TFormxtbmcx"));
    registry.add(QStringLiteral("s_fwlxsz"), child<TFormfwlx>("TFormfwlx"));
    registry.add(QStringLiteral("s_xxcx"), child<TFormxxcx>("TFormxxcx"));
    registry.add(QStringLiteral("N19"), child<TFormbjgl>("TFormbjgl"));
    registry.add(QStringLiteral("s_jldj"), child<TFormjlcx>("TFormjlcx"));
    registry.add(QStringLiteral("s_gmxs"), child<TFormgmjscx>("TFormgmjscx"));
    registry.add(QStringLiteral("N22"), child<TFormkmtjgl>("TFormkmtjgl"));
    registry.add(QStringLiteral("N24"), child<TFormjltcgl>("TFormjltcgl"));
    registry.add(QStringLiteral("s_jlgz"), child<TFormjlgzcx>("TFormjlgzcx"));
    // "教练信息图", the button of the main window.
    registry.add(QStringLiteral("spSkinSpeedButton1"), child<TFormftgl>("TFormftgl"));
}

}  // namespace qv::coaches
