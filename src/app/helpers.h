#pragma once
// Small helpers every window shares: splitting, rounding, amounts in Chinese
// capitals, the numeric key filter and the check character of ID numbers.

#include <QChar>
#include <QString>
#include <QStringList>

namespace qv {

// Pieces in order; a separator at the end yields an empty last piece.
QStringList splitText(const QString &text, QChar separator);

// value * 10^n rounded half to even, divided by 10^n (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value, int decimals);

// Shortest plain decimal of a value scaled by 10^places: 15000 at 4 places -> "1.5".
QString scaledText(qint64 value, int places);

// Chinese financial capitals of an amount given as decimal text:
// 1234 -> 壹仟贰佰叁拾肆元整, 10.05 -> 壹拾元零伍分, -5 -> 负伍元整.
// Thousands separators are read only at their proper places ("1,200.00").
// More than two decimals are rounded to the cent as amounts are, and an empty text
// is zero, as in the amount boxes. Returns empty text for anything that is not an
// amount and for 10^12 yuan or more (the places end at 仟亿): the caller says so
// rather than printing a wrong text.
QString amountInCapitals(const QString &amount);

// The numeric key filter: what a number field makes of a typed character.
// "0"-"9", ".", Backspace and Escape stay as they are, "-" too where the field takes
// negative numbers; the full-width digits, point and minus of a Chinese input method
// (and its full stop "。", typed with the "." key) become their ASCII forms.
// A null QChar for every other key: the field swallows it.
enum class NumberSign { Allowed, Refused };
QChar numericKey(QChar typed, NumberSign sign = NumberSign::Allowed);

// An ID number of 18 characters ends in the GB 11643 check character of its first
// 17 digits ("0"-"9" or "X"). True when `id` (trimmed) has 18 characters and does not
// end in that character (or its first 17 are not all digits): a typing error or a
// made-up number. Any other length has no check character and gives false.
bool idCheckCharacterWrong(const QString &id);

// Dates as the program shows, types and passes them.
inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd H:mm:ss");

}  // namespace qv
