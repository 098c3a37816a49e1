#include "students/ui/student_editor_launch.h"

#include "app/app_context.h"
#include "students/student_cursor.h"
#include "students/ui/student_editor.h"

namespace qv::students {

void openStudentEditor(AppContext &context, QWidget *parent, StudentCursor *cursor,
                       bool changeMode) {
    if (changeMode && (!cursor || cursor->isEmpty())) return;
    // Reached from a list, a coach's students or a reminder: the register's grant.
    if (!context.mayOpen(parent, gate::kStudents)) return;
    TFormxzxyqk editor(context, cursor, changeMode ? EditMode::Change : EditMode::Add, parent);
    editor.reset();
    editor.loadPickLists();
    // Change mode: the amounts are brought up to date before the student is shown.
    if (changeMode && !editor.showStudent(cursor->sfzh())) return;
    context.ui.exec(&editor);
}

}  // namespace qv::students
