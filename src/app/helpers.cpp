/*
 * Stateless text and number helpers: rounding, scaled decimals, splitting, the key filter, the ID
 * check character and Chinese capitals of an amount. amountInCapitals checks the separators, lets
 * Money::parse read the amount, then writes the yuan in groups of four digits and the jiao and fen
 * after them. One pending zero carries across groups and into the decimals.
 */
#include "app/helpers.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "app/money.h"

namespace qv {

QStringList splitText(const QString &text, QChar separator) {
    // Qt::KeepEmptyParts also keeps the empty piece between two adjacent separators, so "a,,b"
    // gives three pieces.
    return text.split(separator, Qt::KeepEmptyParts);
}

double roundHalfEven(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // Work on a decimal rendering so 0.285 (stored as 0.28499999...) still counts as a tie.
    const double nearest = std::nearbyint(scaled);  // default FE_TONEAREST: ties to even
    const double frac = scaled - std::floor(scaled);
    double result = nearest;
    // A fraction within 1e-9 of a half is a tie and goes to the even neighbour: 1.25 at one
    // decimal scales to 12.5, the lower value 12 is even, so the result is 1.2.
    if (std::fabs(frac - 0.5) < 1e-9) {
        const double lower = std::floor(scaled);
        result = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
    }
    return result / scale;
}

namespace {

// Whole part with thousands separators only where they belong: 1-3 digits, then
// groups of three, each after a comma.
bool separatorsInPlace(const QString &whole) {
    const QStringList groups = whole.split(QLatin1Char(','));
    if (groups.size() == 1) return true;
    for (int i = 0; i < groups.size(); ++i) {
        const int n = int(groups.at(i).size());
        // The first group takes one to three digits and every later group exactly three: "12,345"
        // passes, while "1,23" and ",123" fail.
        if (i == 0 ? (n < 1 || n > 3) : n != 3) return false;
    }
    return true;
}

}  // namespace

QString amountInCapitals(const QString &amount) {
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QStringList places = {QString(), QStringLiteral("拾"), QStringLiteral("佰"),
                                       QStringLiteral("仟")};
    static const QStringList groupUnits = {QString(), QStringLiteral("万"), QStringLiteral("亿")};
    static const QStringList decimalPlaces = {QStringLiteral("角"), QStringLiteral("分")};
    constexpr std::int64_t kLimitCents = 1'000'000'000'000 * 100;  // 1万亿 yuan

    const QString text = amount.trimmed();
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // A comma after the decimal point means the text is not an amount.
    if (dot >= 0 && text.indexOf(QLatin1Char(','), dot) >= 0) return {};
    QString whole = dot < 0 ? text : text.left(dot);
    // The sign is dropped only for the separator check; Money::parse still reads it from the full
    // text.
    if (whole.startsWith(QLatin1Char('-')) || whole.startsWith(QLatin1Char('+')))
        whole.remove(0, 1);
    if (!separatorsInPlace(whole)) return {};
    // Thousands separators in their places are read as the amount without them.
    const std::optional<Money> money = Money::parse(QString(text).remove(QLatin1Char(',')));
    if (!money) return {};
    const std::int64_t cents = money->cents() < 0 ? -money->cents() : money->cents();
    if (cents >= kLimitCents) return {};

    QString out = money->cents() < 0 ? QStringLiteral("负") : QString();
    bool pendingZero = false;
    const std::int64_t yuan = cents / 100;
    if (yuan == 0) {
        // A whole part of zero is written "零元".
        out += QStringLiteral("零");
    } else {
        // Groups of four digits from the highest: 亿, 万, units. A zero between two
        // written digits is read once as "零"; an all-zero group writes no unit.
        bool written = false;
        // Example 100005 yuan: the 亿 group is zero and skipped, the 万 group 0010 writes 壹拾万 and
        // leaves a pending zero, and the units group 0005 adds 零伍, giving 壹拾万零伍元.
        for (int g = 2; g >= 0; --g) {
            std::int64_t scale = 1;
            for (int i = 0; i < g; ++i) scale *= 10000;
            const int group = int((yuan / scale) % 10000);
            if (group == 0) {
                if (written) pendingZero = true;
                continue;
            }
            for (int p = 3; p >= 0; --p) {
                int unit = 1;
                for (int i = 0; i < p; ++i) unit *= 10;
                const int d = (group / unit) % 10;
                if (d == 0) {
                    if (written) pendingZero = true;
                    continue;
                }
                if (pendingZero) out += QStringLiteral("零");
                out += digits.at(d);
                out += places.at(p);
                pendingZero = false;
                written = true;
            }
            out += groupUnits.at(g);
        }
    }
    out += QStringLiteral("元");
    // Jiao, then fen; a zero only marks a pending zero, written just before a nonzero fen, so
    // 10.05 ends in 元零伍分.
    const int fraction[2] = {int(cents % 100) / 10, int(cents % 10)};
    for (int i = 0; i < 2; ++i) {
        const int d = fraction[i];
        if (d == 0) {
            pendingZero = true;
        } else {
            if (pendingZero && i == 1) out += QStringLiteral("零");
            out += digits.at(d);
            out += decimalPlaces.at(i);
            pendingZero = false;
        }
    }
    // 整 closes any text without fen, so 1.50 gives 壹元伍角整.
    if (!out.contains(QStringLiteral("分"))) out += QStringLiteral("整");
    return out;
}

QChar numericKey(QChar typed, NumberSign sign) {
    const char16_t c = typed.unicode();
    if (c >= u'0' && c <= u'9') return typed;
    // Full-width digits map by their offset from the full-width zero, so ３ becomes 3.
    if (c >= u'０' && c <= u'９') return QChar(char16_t(u'0' + (c - u'０')));
    if (c == u'.' || c == u'．' || c == u'。') return QLatin1Char('.');
    if (c == u'-' || c == u'－') return sign == NumberSign::Allowed ? QLatin1Char('-') : QChar();
    // Codes 8 and 27 are Backspace and Escape.
    if (c == 8 || c == 27) return typed;
    return {};
}

bool idCheckCharacterWrong(const QString &id) {
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    const QString number = id.trimmed();
    if (number.size() != 18) return false;
    int sum = 0;
    // The first 17 digits are multiplied by their weights and summed; the sum mod 11 indexes
    // checks, so a remainder of 2 expects X.
    for (int i = 0; i < 17; ++i) {
        const char16_t c = number.at(i).unicode();
        if (c < u'0' || c > u'9') return true;
        sum += (c - u'0') * weights[i];
    }
    // toUpper lets a lower-case x count as the check character X.
    return number.at(17).toUpper() != QLatin1Char(checks[sum % 11]);
}

QString scaledText(qint64 value, int places) {
    qint64 scale = 1;
    for (int i = 0; i < places; ++i) scale *= 10;
    const qint64 a = value < 0 ? -value : value;
    QString s = QString::number(a / scale);
    // The remainder is zero-padded to places digits and its trailing zeros dropped: 15000 at 4
    // places gives 1 and "5000", hence "1.5"; at 0 places no fraction is left.
    QString frac = QStringLiteral("%1").arg(a % scale, places, 10, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    if (!frac.isEmpty()) s += QLatin1Char('.') + frac;
    return value < 0 ? QLatin1Char('-') + s : s;
}

}  // namespace qv
