#include "app/dates.h"

#include <QRegularExpression>
#include <QTime>

namespace qv {

namespace {

// Full-width digits and separators of a Chinese input method as their ASCII forms.
QString asciiForms(const QString &text) {
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９')
            c = QChar(char16_t(u'0' + (u - u'０')));
        else if (u == u'－')
            c = QLatin1Char('-');
        else if (u == u'／')
            c = QLatin1Char('/');
        else if (u == u'．')
            c = QLatin1Char('.');
        else if (u == u'：')
            c = QLatin1Char(':');
        else if (u == u'　')
            c = QLatin1Char(' ');
    }
    return out;
}

}  // namespace

std::optional<QDate> parseDateText(const QString &text) {
    // Year, month and day with one separator used twice, or eight digits; then an
    // optional time.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?:([0-9]{4})([-/.])([0-9]{1,2})\2([0-9]{1,2})|([0-9]{4})([0-9]{2})([0-9]{2})|)"
        R"(([0-9]{4})年([0-9]{1,2})月([0-9]{1,2})日?))"
        R"((?:[ T]([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2})(?:\.[0-9]+)?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(asciiForms(text).trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const int first = m.capturedLength(1) ? 1 : m.capturedLength(5) ? 5 : 8;
    const int step = first == 1 ? 2 : 1;  // the separator's own group in the first form
    const QDate d(m.captured(first).toInt(), m.captured(first + step).toInt(),
                  m.captured(first + step + 1).toInt());
    if (!d.isValid()) return std::nullopt;
    if (m.capturedLength(11) &&
        !QTime(m.captured(11).toInt(), m.captured(12).toInt(), m.captured(13).toInt()).isValid())
        return std::nullopt;
    return d;
}

}  // namespace qv
