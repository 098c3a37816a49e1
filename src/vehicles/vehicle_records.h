#pragma once
// The dated records kept per vehicle: annual inspections and reviews (cl_yjjlb),
// insurance and other periodic items (cl_bxjlb) and repairs (cl_wbjlb). One family
// description drives the three list windows and their dialogs; the checks and the
// statements live here. Every value is checked before anything is written: the plate
// must be a registered vehicle, dates must be dates, an expiry no earlier than the
// record's own date, and amounts exact amounts of money.

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "app/db.h"
#include "app/grid_column.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::vehicles {

enum class RecordKind { Inspection, Insurance, Repair };
// The inspection family keeps annual inspections ("年检") and annual reviews ("年审").
enum class InspectionMode { Inspection, Review };
QString inspectionKind(InspectionMode mode);

enum class FieldType {
    Plate,  // edit with ">>>": the vehicle pick list fills plate and coach
    Text,
    Date,    // date field with its button
    Amount,  // numeric keys only
    Code,    // editable box of system codes of a kind, then fixed items
    YesNo,   // check box stored as "是"/"否"
    Branch,  // the branch box
};

struct RecordField {
    QString column;  // lower case, the key of RecordValues
    QString control;
    QString caption;
    FieldType type = FieldType::Text;
    QString codeKind;
    QStringList fixedItems;
    QString hint;  // a line beside the field
};

struct RecordFamily {
    RecordKind kind;
    QString table;
    QString dateColumn;  // the record's own date, which the list filters by
    QString listClass, listTitle, gridName;
    QString addClass, addTitle, changeClass, changeTitle;
    QString plateLabel, dateFromLabel;
    bool openingShowsAll = false;  // repairs: every record, date fields empty
    bool addStaysOpen = true;      // repairs: saved, told, closed
};
const RecordFamily &recordFamily(RecordKind kind);

QList<RecordField> recordFields(RecordKind kind, InspectionMode mode, bool changeDialog);
QList<GridColumn> recordColumns(RecordKind kind, InspectionMode mode);

struct RecordFilter {
    QString plate;
    QString from;  // as typed; empty: no limit
    QString to;
    QString branch = QStringLiteral("所有分校");
};
Result<Condition> recordQuery(RecordKind kind, InspectionMode mode, const RecordFilter &filter);
// On opening, and after every save: the last 360 days (repairs: every record).
Condition recordOpeningQuery(RecordKind kind, InspectionMode mode, const QDate &today);

using RecordValues = QMap<QString, QString>;  // column -> text as typed

Status addRecord(const Db &db, RecordKind kind, InspectionMode mode, const RecordValues &values,
                 const QString &operatorCode);
Status changeRecord(const Db &db, RecordKind kind, InspectionMode mode, const RecordValues &values,
                    qint64 iid, const QString &operatorCode);
Status deleteRecord(const Db &db, RecordKind kind, qint64 iid);
QString deleteRecordQuestion(const QString &plate);

// The values of a stored row as the change dialog shows them.
RecordValues recordValuesOf(RecordKind kind, InspectionMode mode, const QVariantMap &row);

}  // namespace qv::vehicles
