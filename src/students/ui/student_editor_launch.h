#pragma once
// Opens the student editor TFormxzxyqk modally, for an operator granted the student
// register (the save asks its own word): to add (no cursor) or on the
// cursor's current student. Returns after the editor has closed.

class QWidget;

namespace qv {
struct AppContext;
namespace students {
class StudentCursor;
void openStudentEditor(AppContext &context, QWidget *parent, StudentCursor *cursor,
                       bool changeMode);
}  // namespace students
}  // namespace qv
