#include "students/student_cursor.h"

namespace qv::students {

void StudentCursor::setRow(int row) {
    const int clamped = std::clamp(row, 0, std::max(0, model_.rowCount() - 1));
    if (clamped == row_) return;
    row_ = clamped;
    Q_EMIT rowChanged(row_);
}

bool StudentCursor::previous() {
    if (isEmpty() || atFirst()) return false;
    setRow(row_ - 1);
    return true;
}

bool StudentCursor::next() {
    if (isEmpty() || atLast()) return false;
    setRow(row_ + 1);
    return true;
}

void StudentCursor::moveLast() {
    setRow(model_.rowCount() - 1);
}

Status StudentCursor::refreshOn(const QString &sfzh) {
    const Status s = model_.refresh();
    const int found = sfzh.isEmpty() ? -1 : model_.findRow(QStringLiteral("sfzh"), sfzh);
    row_ = -1;
    setRow(found < 0 ? 0 : found);
    return s;
}

}  // namespace qv::students
