#include "students/ui/student_windows.h"

#include "students/ui/student_list_window.h"

namespace qv::students {

void registerStudentWindows(WindowRegistry &registry) {
    registry.add(QStringLiteral("s_xydj"), {QStringLiteral("TFormxyzlx"), false, true,
                                            [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                                return new TFormxyzlx(ctx, parent);
                                            }});
}

}  // namespace qv::students
