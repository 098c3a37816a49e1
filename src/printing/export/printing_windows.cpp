#include "printing/export/printing_windows.h"

#include "printing/export/tformdyzl.h"

namespace qv {

void registerPrintingWindows(WindowRegistry &registry) {
    // "导入基础资料(从Excel导入)" and the button "导入基础数据".
    registry.add(QStringLiteral("s_dyjz"), {QStringLiteral("TFormdyzl"), true, false,
                                            [](AppContext &context, QWidget *parent) -> QWidget * {
                                                return new TFormdyzl(context, parent);
                                            }});
}

}  // namespace qv
