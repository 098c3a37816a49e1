#pragma once
// The code lists the pick lists of the whole program read: system codes (jx_xtbmb, one
// table for several lists told apart by the kind bz), service types (jx_fwlxb),
// licence classes applied for (x_bkcxb) and class types with their prices (jx_bjb).
// Saving checks and stores one entry; deleting first counts the records that still
// name the entry, so the window can say how many before it asks.

#include <QString>
#include <QStringList>

#include "app/db.h"
#include "app/grid_column.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::coaches {

namespace codes {
inline const QString kNameEmpty = QStringLiteral("名称不能为空！");
inline const QString kKindEmpty = QStringLiteral("名称类别不能为空！");
inline const QString kDuplicate = QStringLiteral("名称重复，不能保存！");
inline const QString kTypeNameEmpty = QStringLiteral("类型名称不能为空！");
inline const QString kChargeEmpty = QStringLiteral("收费标准不能为空！");
inline const QString kLicenceEmpty = QStringLiteral("车型不能为空！");
inline const QString kClassNameEmpty = QStringLiteral("班型名称不能为空！");
inline const QString kChanged = QStringLiteral("修改成功！");
inline const QString kDeleteClassType = QStringLiteral("您确定要删除你选择的这条记录吗？");
}  // namespace codes

// The kinds the add dialog offers, in its order; others are typed.
const QStringList &offeredCodeKinds();

// ---- system codes -------------------------------------------------------------------
struct SystemCode {
    QString xtbm;   // Edit1, free text
    QString bmmc;   // Edit2
    QString pyzjh;  // Edit3
    QString bz;     // ComboBox1, the kind
};

Condition systemCodesOnShow();
// "查询": the code's beginning, and the name or its initials when a name is typed.
Condition systemCodesQuery(const QString &code, const QString &nameOrInitials);
const QList<GridColumn> &systemCodeColumns();
// Checks and stores; a name is unique over every kind.
Status addSystemCode(const Db &db, const SystemCode &code);
Status deleteSystemCode(const Db &db, qint64 iid);
// The entries of one kind in the database's order; the kind compares without
// trailing blanks ("车辆颜色 " is "车辆颜色").
Result<QStringList> systemCodeValues(const Db &db, const QString &kind);

// ---- service types --------------------------------------------------------------------
struct ServiceType {
    QString lxmc;   // Edit2
    QString pyzjh;  // Edit3
    QString sfbz;   // Edit4, as typed
    QString fwbz;   // Edit5
    QString bz;     // Edit6
};

Condition serviceTypesOnShow();
Condition serviceTypesQuery(const QString &nameOrInitials);
const QList<GridColumn> &serviceTypeColumns();
Status addServiceType(const Db &db, const ServiceType &type);
// Changes charge, standard and remark; the name stays.
Status changeServiceType(const Db &db, qint64 iid, const ServiceType &type);
Status deleteServiceType(const Db &db, qint64 iid);

// ---- licence classes --------------------------------------------------------------------
Condition licenceClassesOnShow();
const QList<GridColumn> &licenceClassColumns();
Status addLicenceClass(const Db &db, const QString &bkcx);
Status deleteLicenceClass(const Db &db, qint64 iid);

// ---- class types ------------------------------------------------------------------------
Condition classTypesOnShow();
const QList<GridColumn> &classTypeColumns();
// A replace by name: an existing class type of that name gets the new price.
Status saveClassType(const Db &db, const QString &bjmc, const QString &amount);
Status deleteClassType(const Db &db, const QString &bjmc);

// ---- what uses an entry ------------------------------------------------------------------
struct CodeUse {
    QString what;  // "教练", "车辆", ...
    qint64 count = 0;
};
struct CodeUsage {
    QList<CodeUse> uses;  // only those with a count
    qint64 total() const;
    // "“汉族”正被3条记录使用（教练3条）。" or empty when nothing uses it.
    QString sentence(const QString &name) const;
};

enum class CodeTable { SystemCode, ServiceType, LicenceClass, ClassType };

// The records that name the entry (system codes by the kind of the row). A value that
// stays in the list through another row of the same value is used by nothing that
// the delete could orphan.
Result<CodeUsage> codeUsage(const Db &db, CodeTable table, qint64 iid);
Result<CodeUsage> classTypeUsage(const Db &db, const QString &bjmc);

// The delete question of a window, preceded by the usage sentence when records use it.
QString deleteQuestion(const CodeUsage &usage, const QString &name, const QString &question);

}  // namespace qv::coaches
