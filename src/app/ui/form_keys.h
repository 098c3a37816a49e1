#pragma once
// The keyboard rules every dialog follows, so a day's typing needs no mouse. They are
// put on a dialog when it is shown through the interaction seam:
// - Tab and Enter walk the fields in reading order (row by row, left to right, the
//   layouts as built), Shift+Tab and Shift+Enter walk back; read-only boxes are left
//   out of both; Enter on a button presses it.
// - Enter that the field's window has used to move the focus itself is left to it, and
//   so is Enter in a dialog with a default button (the print dialog).
// - Ctrl+S presses the dialog's "保存" button.
// - Esc on a dialog that saves asks before changes made since it opened (or since its
//   last save) are thrown away.
// - The dialog opens with the focus in its first field unless it chose another.

#include <QList>

class QDialog;
class QWidget;

namespace qv {

class Interaction;

// Applies the rules to `dialog` (once; a second call only takes the fields' values as
// the unchanged state again).
void useFormKeys(QDialog *dialog, Interaction &ui);

// A dialog that stays open after a successful save calls this: its fields' values are
// the unchanged state from now on, so Esc closes without a question.
void markFormSaved(QWidget *dialog);

// The focusable controls under `form` in reading order.
QList<QWidget *> controlsInReadingOrder(QWidget *form);

// The field Enter moves to from `from` (nullptr when there is none): the next (or
// previous) visible, enabled, editable field of the same window, buttons passed over.
QWidget *nextField(QWidget *from, bool forward = true);

// A date field whose picked date sends the focus to a given box rather than to the
// next field. `field` is the date field (or its edit).
void setFocusAfterPick(QWidget *field, QWidget *next);
QWidget *focusAfterPick(const QWidget *field);

}  // namespace qv
