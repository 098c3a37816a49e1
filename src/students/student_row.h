#pragma once
// The one writer of the student row (xjx_xyb). The editor's save, the receipt that
// registers a student and the student import all insert through it, so a student's row
// holds the same values whichever window made it. Each column of the insert is written
// by one rule:
//  - a box the record holds a text for goes by its storage (student_record.h): the text,
//    or the box's empty text; an empty date NULL; an empty amount 0, or NULL for the
//    fees an attempt may lack;
//  - a column the record holds nothing for (the caller has no box for it) starts empty:
//    "" for text, NULL for dates and for the fees of attempts not made yet, 0 for other
//    amounts;
//  - pyzjh comes from the name, czy is the operator;
//  - columns beyond the editor's (drop-out and commission flags, head count, make-up
//    total, pass dates) keep the table's defaults unless the caller carries them over.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "app/db.h"
#include "app/result.h"

namespace qv::students {

class StudentRecord;

// Qt binds a null QString as NULL; an empty text must reach its column as "".
QVariant textValue(const QString &text);

// A record converted into the values of the insert, before anything is written.
class StudentRow {
public:
    // A text that is no date or no amount is refused, naming its box.
    static Result<StudentRow> convert(const StudentRecord &record, const QString &operatorCode);

private:
    friend class StudentRowInsert;
    struct Value {
        enum class Kind { Text, Date, Money, Null };
        Kind kind = Kind::Text;
        QString text;
        QDate date;
        Money money;
    };
    std::vector<Value> values_;  // in the order of insertColumns()
};

// The insert statement, prepared once for any number of rows of one transaction.
class StudentRowInsert {
public:
    // carried: columns the caller gives a value of its own for each row (those another
    // window owns, taken over from a row being replaced).
    explicit StudentRowInsert(const Transaction &tx, const QStringList &carried = {});

    // carriedValues in the order of the carried columns.
    Status insert(const StudentRow &row, const QVariantList &carriedValues = {});
    // The last insert found the ID number registered already (another workstation's).
    bool uniqueViolation() const { return query_.isUniqueViolation(); }
    // The database's text of the last failure.
    QString error() const { return query_.error(); }

private:
    QStringList carried_;
    Query query_;
};

}  // namespace qv::students
