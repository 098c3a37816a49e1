#pragma once
// The lists and single values the windows fill their boxes with: branch names, coach
// names, class types and their prices, licence classes, operator codes, code-table
// values and fee items. Widget-free; a window shows the status it gets back.

#include <QString>
#include <QStringList>
#include <optional>

#include "app/db.h"
#include "app/result.h"

namespace qv::lookups {

Result<QStringList> branchNames(const Db &db);     // jx_dwmcb by dwmc
Result<QStringList> coachNames(const Db &db);      // jx_jlb by jlxm
Result<QStringList> classTypes(const Db &db);      // jx_bjb by bjmc
Result<QStringList> licenceClasses(const Db &db);  // x_bkcxb by bkcx
Result<QStringList> operatorCodes(const Db &db);   // userk.dm in order
Result<QStringList> feeItemNames(const Db &db);    // jx_fymcb by mc
// The remembered values of one kind of the code table xjx_bzb, by value.
Result<QStringList> codeValues(const Db &db, const QString &kind);
// Tuition for a class type: "0" for no class type, the price of a known one as plain
// text, nothing for a name that is not a class type.
Result<std::optional<QString>> classTypePrice(const Db &db, const QString &bjmc);

}  // namespace qv::lookups
