#include "app/money.h"

#include <QRegularExpression>

namespace qv {

Money Money::fromDouble(double value) {
    // The value is first brought to a decimal string so 0.125 rounds as written.
    const auto parsed = parse(QString::number(value, 'f', 6));
    return parsed ? *parsed : Money();
}

std::optional<Money> Money::parse(const QString &input) {
    QString t = input.trimmed();
    if (t.isEmpty()) return Money();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    const int dot = t.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? t : t.left(dot);
    const QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    if (whole.isEmpty() && frac.isEmpty()) return std::nullopt;
    for (QChar c : whole + frac)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    if (whole.size() > 15) return std::nullopt;

    std::int64_t cents = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    const QString two = (frac + QStringLiteral("00")).left(2);
    cents += two.toInt();
    if (frac.size() > 2) {
        // Round half to even on the digits beyond the cent.
        const QString rest = frac.mid(2);
        const int first = rest.at(0).digitValue();
        bool beyondHalf = false;
        for (int i = 1; i < rest.size(); ++i)
            if (rest.at(i) != QLatin1Char('0')) beyondHalf = true;
        if (first > 5 || (first == 5 && (beyondHalf || (cents % 2) == 1))) cents += 1;
    }
    return fromCents(negative ? -cents : cents);
}

QString Money::toText() const {
    const std::int64_t a = cents_ < 0 ? -cents_ : cents_;
    QString s = QString::number(a / 100);
    const int frac = int(a % 100);
    if (frac != 0) {
        s += QLatin1Char('.');
        s += QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
        if (s.endsWith(QLatin1Char('0'))) s.chop(1);
    }
    return cents_ < 0 ? QLatin1Char('-') + s : s;
}

QString Money::toFixed2() const {
    const std::int64_t a = cents_ < 0 ? -cents_ : cents_;
    const QString s =
        QStringLiteral("%1.%2").arg(a / 100).arg(int(a % 100), 2, 10, QLatin1Char('0'));
    return cents_ < 0 ? QLatin1Char('-') + s : s;
}

}  // namespace qv
