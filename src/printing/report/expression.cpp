/*
 * Splits an expression string into literal runs and bracketed parts, and prints a single value
 * with an item's format. parseExpression scans the string once and gathers plain characters into a
 * pending literal. It flushes that literal through addLiteral before each bracketed part, and
 * bracketed decides what kind of part the bracket holds. formatValue works on the value's text
 * from valueText and returns that text unchanged when the format does not apply.
 */
#include "printing/report/expression.h"

#include <QDate>

#include "app/money.h"
#include "printing/report/report_data.h"

namespace qv::report {

namespace {

// Anything after the first colon is the format, kept untrimmed, and the name before it is matched
// without regard to case. For example " Sum(Amount) :0.00" gives kind Sum, text "Amount" and
// format "0.00". A name that is no keyword becomes a Field, even an empty one.
ExprPart bracketed(const QString &inner) {
    ExprPart p;
    QString body = inner.trimmed();
    const int colon = body.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        p.format = body.mid(colon + 1);
        body = body.left(colon).trimmed();
    }
    const QString lower = body.toLower();
    if (lower == QLatin1String("page")) {
        p.kind = ExprPart::Kind::Page;
    } else if (lower == QLatin1String("pages")) {
        p.kind = ExprPart::Kind::Pages;
    } else if (lower == QLatin1String("date")) {
        p.kind = ExprPart::Kind::Date;
    } else if (lower == QLatin1String("time")) {
        p.kind = ExprPart::Kind::Time;
    } else if (lower.startsWith(QLatin1String("sum(")) && lower.endsWith(QLatin1Char(')'))) {
        p.kind = ExprPart::Kind::Sum;
        p.text = body.mid(4, body.size() - 5).trimmed();
    } else {
        p.kind = ExprPart::Kind::Field;
        p.text = body;
    }
    return p;
}

// Empty text adds nothing. Text that follows a literal part is appended to it instead of becoming
// a new part.
void addLiteral(std::vector<ExprPart> &parts, const QString &text) {
    if (text.isEmpty()) return;
    if (!parts.empty() && parts.back().kind == ExprPart::Kind::Literal)
        parts.back().text += text;
    else
        parts.push_back({ExprPart::Kind::Literal, text, {}});
}

}  // namespace

std::vector<ExprPart> parseExpression(const QString &e) {
    std::vector<ExprPart> parts;
    QString literal;
    int i = 0;
    while (i < e.size()) {
        const QChar c = e[i];
        // "[[" adds a single "[" to the literal. For example "Page [page] of [pages]" gives
        // Literal "Page ", Page, Literal " of ", Pages.
        if (c == QLatin1Char('[')) {
            if (i + 1 < e.size() && e[i + 1] == QLatin1Char('[')) {
                literal += c;
                i += 2;
                continue;
            }
            // The first "]" closes the part, so brackets do not nest.
            const int close = e.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) {  // no closing bracket: the rest is text
                literal += e.mid(i);
                break;
            }
            addLiteral(parts, literal);
            literal.clear();
            parts.push_back(bracketed(e.mid(i + 1, close - i - 1)));
            i = close + 1;
            continue;
        }
        literal += c;
        ++i;
    }
    addLiteral(parts, literal);
    return parts;
}

QString formatValue(const QVariant &value, const QString &format) {
    const QString text = valueText(value);
    if (format.isEmpty() || text.isEmpty()) return text;
    // Two decimals apply only when the text parses as Money; otherwise the text is printed as it
    // stands.
    if (format == QLatin1String("0.00")) {
        const auto m = Money::parse(text);
        return m ? m->toFixed2() : text;
    }
    // A pattern holding yyyy, MM or dd is a date format. The date comes from a QDate or QDateTime
    // value, or else from the first ten characters read as yyyy-MM-dd. When none of these gives a
    // valid date, the plain text is returned.
    if (format.contains(QLatin1String("yyyy")) || format.contains(QLatin1String("MM")) ||
        format.contains(QLatin1String("dd"))) {
        QDate d = value.typeId() == QMetaType::QDate ? value.toDate() : QDate();
        if (value.typeId() == QMetaType::QDateTime) d = value.toDateTime().date();
        if (!d.isValid()) d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? d.toString(format) : text;
    }
    return text;
}

}  // namespace qv::report
