#pragma once
// Expressions of expression items: literal text with bracketed parts.
//   [page] [pages]        page number, page count
//   [date] [date:fmt]     the print date (yyyy-MM-dd, or the given pattern); [time]
//   [sum(col)]            sum of a column over the band's rows ([sum(col):0.00])
//   [col] [col:fmt]       a column of the current row
//   [[                    a literal "["

#include <QString>
#include <QVariant>
#include <vector>

namespace qv::report {

struct ExprPart {
    enum class Kind { Literal, Page, Pages, Date, Time, Sum, Field };
    Kind kind = Kind::Literal;
    QString text;    // Literal: the text; Sum and Field: the column
    QString format;  // after ":" inside the brackets
};

std::vector<ExprPart> parseExpression(const QString &expression);

// A value printed with an item's format: "0.00" gives two decimals to anything that
// reads as an amount, a pattern with yyyy/MM/dd reformats a date; text that does not
// fit the format is printed as it stands.
QString formatValue(const QVariant &value, const QString &format);

}  // namespace qv::report
