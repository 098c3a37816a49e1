#pragma once
// The key filter of number fields (amounts, quantities): the numeric key filter of
// the helpers applied to what is typed, key by key or committed by an input method.

#include "app/helpers.h"

class QWidget;

namespace qv {

// Makes `edit` take only number keys: digits, ".", "-" (unless refused), Backspace and
// Escape. Full-width digits, point and minus typed with a Chinese input method arrive
// as their ASCII forms; other printable keys are swallowed without a message. A line
// edit takes pasted or dropped text by the same rule, whole or not at all. The filter
// belongs to the edit.
void acceptNumericKeysOnly(QWidget *edit, NumberSign sign = NumberSign::Allowed);

}  // namespace qv
