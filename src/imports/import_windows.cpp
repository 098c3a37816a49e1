#include "imports/import_windows.h"

#include "imports/tformdyzl.h"

namespace qv {

void registerImportWindows(WindowRegistry &registry) {
    // "导入基础资料(从Excel导入)" and the button "导入基础数据".
    registry.add(QStringLiteral("s_dyjz"), {QStringLiteral("TFormdyzl"), true, false,
                                            [](AppContext &context, QWidget *parent) -> QWidget * {
                                                return new TFormdyzl(context, parent);
                                            }});
}

}  // namespace qv
