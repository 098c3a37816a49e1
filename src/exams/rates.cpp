#include "exams/rates.h"

#include <cstdlib>

namespace qv::exams {

qint64 rateBasisPoints(qint64 num, qint64 den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool negative = num < 0;
    const qint64 n = std::llabs(num) * 10000;
    qint64 q = n / den;
    const qint64 twice = 2 * (n % den);
    if (twice > den || (twice == den && q % 2 == 1)) ++q;
    return negative ? -q : q;
}

QString basisPointsText(qint64 bp) {
    const bool negative = bp < 0;
    const qint64 a = std::llabs(bp);
    QString text = QString::number(a / 100);
    if (const qint64 frac = a % 100; frac != 0) {
        QString f = QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
        if (f.endsWith(QLatin1Char('0'))) f.chop(1);
        text += QLatin1Char('.') + f;
    }
    return negative ? QLatin1Char('-') + text : text;
}

}  // namespace qv::exams
