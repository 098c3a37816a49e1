#pragma once
// A pass rate as the windows show it: passed / total rounded to four places (a half
// goes to the even neighbour), times 100, in the shortest decimal form: 2 of 3 give
// "66.67", 3 of 4 "75".

#include <QString>
#include <QtGlobal>

namespace qv::exams {

// Hundredths of a percent of num / den, rounded half to even; den must not be 0.
qint64 rateBasisPoints(qint64 num, qint64 den);
// Basis points as the shortest decimal text ("6667" -> "66.67", "7500" -> "75").
QString basisPointsText(qint64 bp);
inline QString rateText(qint64 num, qint64 den) {
    return basisPointsText(rateBasisPoints(num, den));
}

}  // namespace qv::exams
