#include "app/helpers.h"

#include <cmath>

namespace qv {

QStringList splitText(const QString &text, QChar separator)
{
    return text.split(separator, Qt::KeepEmptyParts);
}

double roundHalfEven(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // Work on a decimal rendering so 0.285 (stored as 0.28499999...) still counts as a tie.
    const double nearest = std::nearbyint(scaled);  // default FE_TONEAREST: ties to even
    const double frac = scaled - std::floor(scaled);
    double result = nearest;
    if (std::fabs(frac - 0.5) < 1e-9) {
        const double lower = std::floor(scaled);
        result = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
    }
    return result / scale;
}

QString amountInCapitals(const QString &amount)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QStringList places = {"元", "拾", "佰", "仟", "万", "拾", "佰", "仟", "亿", "拾"};
    static const QStringList decimalPlaces = {"角", "分"};

    const QString text = amount.trimmed();
    const int dot = text.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? text : text.left(dot);
    const QString frac = dot < 0 ? QString() : text.mid(dot + 1);

    QString out;
    bool pendingZero = false;
    // A whole part of zero is written "零元" (the digit walk alone would leave a bare "元").
    bool wholeIsZero = true;
    for (QChar c : whole)
        if (c.digitValue() > 0) wholeIsZero = false;
    if (wholeIsZero) out = QStringLiteral("零元");
    for (int i = 0; i < whole.size() && !wholeIsZero; ++i) {
        const int place = whole.size() - 1 - i;
        const int d = whole.at(i).digitValue();
        if (d < 0 || place >= places.size()) continue;
        if (d == 0) {
            pendingZero = true;
            if (place == 4 && !out.endsWith(QStringLiteral("亿"))) out += QStringLiteral("万");
            if (place == 0) out += QStringLiteral("元");
        } else {
            if (pendingZero) out += QStringLiteral("零");
            out += digits.at(d);
            out += places.at(place);
            pendingZero = false;
        }
    }
    for (int i = 0; i < frac.size() && i < 2; ++i) {
        const int d = frac.at(i).digitValue();
        if (d < 0) continue;
        if (d == 0) {
            pendingZero = true;
        } else {
            if (pendingZero && i == 1) out += QStringLiteral("零");
            out += digits.at(d);
            out += decimalPlaces.at(i);
            pendingZero = false;
        }
    }
    if (!out.contains(QStringLiteral("分"))) out += QStringLiteral("整");
    return out;
}

bool numericKeyAllowed(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('.') ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(8) || c == QChar(27);
}

}  // namespace qv
