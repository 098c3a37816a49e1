#pragma once
// How a window tells a refused check: the message, then the focus on the control the
// refusal names (when the window has one of that name).

#include "app/result.h"

class QWidget;

namespace qv {

struct AppContext;

void reportRefusal(AppContext &ctx, QWidget *window, const Status &refusal);

}  // namespace qv
