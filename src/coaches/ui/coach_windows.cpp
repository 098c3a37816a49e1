#include "coaches/ui/coach_windows.h"

#include "app/ui/window_registry.h"
#include "coaches/ui/base_code_windows.h"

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
}

}  // namespace qv::coaches
