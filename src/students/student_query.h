#pragma once
// The student list's queries: the start list, the 42 fixed conditions with the
// operator and branch filters and the three sort orders, and the advanced query.

#include <QDate>
#include <QStringList>

#include "app/db.h"
#include "app/paged_model.h"
#include "app/result.h"

namespace qv::students {

enum class SortOrder { ByEnrolment, ByRegistration, ByName };

struct ConditionInfo {
    QString text;         // as listed in ComboBox1
    bool licenceClass;    // Edit1 is a licence-class prefix ("车型")
    bool date;            // Edit1 holds a date; the date button is shown
    bool operatorFilter;  // honours the operator box
};

// The 42 conditions in list order.
const std::vector<ConditionInfo> &conditions();

struct ListFilter {
    int condition = -1;    // -1: no condition chosen
    QString value;         // Edit1
    QString operatorCode;  // ComboBox2; empty matches every operator
    // ComboBox8; "所有分校" means every branch, an empty branch is refused
    QString branch = QStringLiteral("所有分校");
    SortOrder sort = SortOrder::ByEnrolment;
};

// Students enrolled in the last kStartListDays days up to today, by name and date.
inline constexpr int kStartListDays = 1600;
Condition startList(const QDate &today = QDate::currentDate());
// The condition query; a date condition without a date or with text that is not a
// date fails with the window's message, and so does an empty branch: it never
// stands for every branch. Dates are read as staff type them (parseDateText).
Result<Condition> conditionQuery(const ListFilter &filter);
// The same rows as the query above, as the window runs it on the database of the
// dialect: the ID-number search for a part anywhere uses the contains-search index.
Result<Condition> conditionQuery(const ListFilter &filter, const Dialect &dialect);
// Whether the database holds the index of the ID-number search for a part anywhere. A
// file database made by an older version lacks its trigram table until
// "quorvel-admin indexes" has run; its list then searches without it.
bool idNumberSearchIndexed(const Db &db);

struct AdvancedFilter {
    QString from, to;  // the texts of the two date boxes
    QString dabh, sylx, xxmc, xmz, nj, bj, tjr;
    QString branch = QStringLiteral("所有分校");  // as in ListFilter
    QString bkcx = QStringLiteral("所有");
    QString sftj = QStringLiteral("所有");
};
// Students enrolled between the two dates with the filled fields; an empty date or
// one that is not a date fails with the window's message and the box to focus, and so
// does an empty branch.
Result<Condition> advancedQuery(const AdvancedFilter &filter);
// The commission total ("合成提成金额") of the students a list condition selects.
Result<Money> commissionTotal(const Db &db, const Condition &students);

// Columns of the student grid, in order, with their titles.
const QList<GridColumn> &gridColumns();

// The examination date printed on the sign-up sheet for one row: under condition 27
// the last of the subject 2/3 dates equal to the searched date, under 32 the last
// subject 1 date equal to it, otherwise km2yyksrq.
QString signUpExamDate(const QVariantMap &row, int condition, const QString &searched);

}  // namespace qv::students
