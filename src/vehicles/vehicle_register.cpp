/*
 * Registers vehicles in jx_clb: it builds the list window's filter, checks a vehicle's values
 * against the branch table and the column lengths in the central schema, and writes rows inside
 * transactions. Both dialogs run the same check before any statement. Adding then takes a named
 * lock on the plate, counts existing rows and only then inserts. Changing updates the row found by
 * plate, and deleting removes the row found by iid. Lookups supply the pick lists: system codes of
 * one kind, the users, and whether a plate is registered.
 */
#include "vehicles/vehicle_register.h"

#include "app/dates.h"
#include "schema/tables.h"

namespace qv::vehicles {

namespace {

const QString kEditPlate = QStringLiteral("Edit1");
const QString kBranchBox = QStringLiteral("ComboBox8");

// Runs an already bound query; on failure it returns the query's own status, so the database's
// message reaches the caller.
Status bindAndRun(Query &q) {
    return q.exec() ? Status::success() : q.status();
}

}  // namespace

namespace detail {

// The table name must match exactly, while the column name matches ignoring case. Only text
// columns report their length; other kinds, unknown tables and unknown columns give 0, which
// callers read as no limit.
int columnLength(const char *table, const char *column) {
    for (const schema::Table &t : schema::centralTables()) {
        if (qstrcmp(t.name, table) != 0) continue;
        for (const schema::Column &c : t.columns)
            if (qstricmp(c.name, column) == 0)
                return c.kind == schema::ColumnKind::Text ? c.length : 0;
    }
    return 0;
}

// With max 20, a 21-character value fails with "<caption>超过20个字符" and the control that gets focus.
// Size counts QString UTF-16 units, so each Chinese character counts as one.
Status checkLength(const QString &value, const char *table, const char *column,
                   const QString &caption, const QString &control) {
    const int max = columnLength(table, column);
    if (max > 0 && value.size() > max)
        return Status::failure(QStringLiteral("%1超过%2个字符").arg(caption).arg(max), control);
    return Status::success();
}

// A blank name and the "all branches" choice are refused before the database is asked. Otherwise
// the name must appear in jx_dwmcb. A failed count returns the query's status rather than a
// message.
Status checkBranch(const Db &db, const QString &branch, const QString &control) {
    if (branch.trimmed().isEmpty()) return Status::failure(msg::kBranchEmpty, control);
    if (branch == kAllBranches) return Status::failure(msg::kBranchAll, control);
    Query q(db, QStringLiteral("select count(*) from jx_dwmcb where dwmc= :v"));
    q.bind(QStringLiteral(":v"), branch);
    if (!q.exec() || !q.next()) return q.status();
    if (q.value(0).toInt() == 0)
        return Status::failure(QStringLiteral("分校名称“%1”不存在").arg(branch), control);
    return Status::success();
}

// When the dialect has no named-lock statement, nothing is locked and the call succeeds. Otherwise
// the kind and the name are bound as :key1 and :key2 in the transaction.
Status lockName(Transaction &tx, int kind, const QString &name) {
    const QString sql = tx.db().dialect().namedLockStatement();
    if (sql.isEmpty()) return Status::success();
    Query q(tx, sql);
    q.bind(QStringLiteral(":key1"), kind);
    q.bind(QStringLiteral(":key2"), name);
    return bindAndRun(q);
}

}  // namespace detail

QString plateTakenMessage(const QString &plate) {
    return QStringLiteral("车牌号码%1已登记").arg(plate);
}

QString deleteVehicleQuestion(const QString &plate) {
    return QStringLiteral("您确定要删除车牌号码为：") + plate + QStringLiteral("的记录吗？");
}

// The plate is a prefix match because '%' is appended, so "京A" also matches "京A123". Each date
// limit is added only when its text is not blank. A text that does not parse fails, naming the
// control it came from. The parsed date, not the text, is what gets bound.
Result<Condition> vehicleQuery(const VehicleFilter &f) {
    Condition c;
    c.where = QStringLiteral("cphm like :cphm ");
    c.binds << qMakePair(QStringLiteral(":cphm"), QVariant(f.plate + QLatin1Char('%')));
    const struct {
        const QString &text;
        const char *condition;
        const char *name;
        const char *control;
    } dates[] = {{f.from, " and djrq>= :rq0 ", ":rq0", "Edit2"},
                 {f.to, " and djrq<= :rq1", ":rq1", "Edit3"}};
    for (const auto &d : dates) {
        if (d.text.trimmed().isEmpty()) continue;
        const auto day = parseDateText(d.text);
        if (!day)
            return Status::failure(QStringLiteral("“%1”不是日期！").arg(d.text),
                                   QString::fromLatin1(d.control));
        c.where += QString::fromLatin1(d.condition);
        c.binds << qMakePair(QString::fromLatin1(d.name), QVariant(*day));
    }
    if (f.branch != kAllBranches) {
        c.where += QStringLiteral(" and fxmc= :fxmc");
        c.binds << qMakePair(QStringLiteral(":fxmc"), QVariant(f.branch));
    }
    c.orderBy = QStringLiteral("iid");
    return c;
}

// Sets only the two dates, 180 days back through today. Plate and branch keep VehicleFilter's
// defaults.
Condition vehicleOpeningQuery(const QDate &today) {
    VehicleFilter f;
    f.from = today.addDays(-180).toString(Qt::ISODate);
    f.to = today.toString(Qt::ISODate);
    return *vehicleQuery(f);
}

// The list is built once, on the first call, and shared after that. Its order is the grid's column
// order.
const QList<GridColumn> &vehicleColumns() {
    static const QList<GridColumn> columns = {
        {QStringLiteral("cphm"), QStringLiteral("车牌号码")},
        {QStringLiteral("cx"), QStringLiteral("车型")},
        {QStringLiteral("clmc"), QStringLiteral("车辆名称")},
        {QStringLiteral("gmrq"), QStringLiteral("购买日期")},
        {QStringLiteral("fdjh"), QStringLiteral("发动机号")},
        {QStringLiteral("cjh"), QStringLiteral("车架号")},
        {QStringLiteral("syr"), QStringLiteral("使用人")},
        {QStringLiteral("djrq"), QStringLiteral("登记日期")},
        {QStringLiteral("pl"), QStringLiteral("排量")},
        {QStringLiteral("clys"), QStringLiteral("颜色")},
        {QStringLiteral("bz"), QStringLiteral("备注")},
        {QStringLiteral("fxmc"), QStringLiteral("驾校名称")},
    };
    return columns;
}

namespace {

// What both dialogs check before they write: the branch, then the values the columns
// can hold. The purchase date may be empty, but typed it must be a date.
Status checkVehicle(const Db &db, const Vehicle &v, bool adding) {
    // The branch is checked first, so a bad branch is reported even when other fields are wrong
    // too.
    if (auto s = detail::checkBranch(db, v.fxmc, kBranchBox); !s) return s;
    // The plate is required only when adding. When changing, it is the key the update matches on.
    if (adding && v.cphm.trimmed().isEmpty()) return Status::failure(msg::kPlateEmpty, kEditPlate);
    if (!v.gmrq.trimmed().isEmpty() && !parseDateText(v.gmrq))
        return Status::failure(QStringLiteral("购买日期格式不对！"), QStringLiteral("Edit4"));
    const struct {
        const QString &value;
        const char *column;
        const char *caption;
        const char *control;
    } texts[] = {{v.cphm, "cphm", "车牌号码", "Edit1"}, {v.cx, "cx", "车型", "ComboBox1"},
                 {v.clmc, "clmc", "车辆名称", "Edit3"}, {v.fdjh, "fdjh", "发动机号", "Edit5"},
                 {v.cjh, "cjh", "车架号", "Edit6"},     {v.syr, "syr", "使用人", "ComboBox2"},
                 {v.pl, "pl", "排量", "Edit7"},         {v.clys, "clys", "颜色", "ComboBox3"},
                 {v.bz, "bz", "备注", "Edit8"}};
    for (const auto &t : texts)
        if (auto s = detail::checkLength(t.value, "jx_clb", t.column, QString::fromUtf8(t.caption),
                                         QString::fromLatin1(t.control));
            !s)
            return s;
    return Status::success();
}

// Empty or unparsable text gives a null QDate. Since checkVehicle refuses typed non-dates, a null
// here means the field was left empty.
QDate optionalDate(const QString &text) {
    return parseDateText(text).value_or(QDate());
}

}  // namespace

// Checking happens before the transaction opens. The registration date is the caller's today,
// never typed.
Status addVehicle(const Db &db, const Vehicle &v, const QDate &today) {
    if (auto s = checkVehicle(db, v, true); !s) return s;
    return inTransaction(db, [&](Transaction &tx) -> Status {
        // Two workstations registering the same plate: the second waits and sees it.
        if (auto s = detail::lockName(tx, 7101, v.cphm); !s) return s;
        Query taken(tx, QStringLiteral("select count(*) from jx_clb where cphm= :cphm"));
        taken.bind(QStringLiteral(":cphm"), v.cphm);
        if (!taken.exec() || !taken.next()) return taken.status();
        // Any existing row with this plate refuses the add and puts focus on the plate edit.
        if (taken.value(0).toInt() > 0)
            return Status::failure(plateTakenMessage(v.cphm) + QStringLiteral("！"), kEditPlate);
        Query ins(tx, QStringLiteral("insert into jx_clb(cphm,cx,clmc,Gmrq,Fdjh,Cjh,syr,Djrq,pl,"
                                     "bz,clys,fxmc) values(:cphm,:cx,:clmc,:Gmrq,:Fdjh,:Cjh,:syr,"
                                     ":Djrq,:pl,:bz,:clys,:fxmc)"));
        ins.bind(QStringLiteral(":cphm"), v.cphm)
            .bind(QStringLiteral(":cx"), v.cx)
            .bind(QStringLiteral(":clmc"), v.clmc)
            .bindDate(QStringLiteral(":Gmrq"), optionalDate(v.gmrq))
            .bind(QStringLiteral(":Fdjh"), v.fdjh)
            .bind(QStringLiteral(":Cjh"), v.cjh)
            .bind(QStringLiteral(":syr"), v.syr)
            .bindDate(QStringLiteral(":Djrq"), today)
            .bind(QStringLiteral(":pl"), v.pl)
            .bind(QStringLiteral(":bz"), v.bz)
            .bind(QStringLiteral(":clys"), v.clys)
            .bind(QStringLiteral(":fxmc"), v.fxmc);
        return bindAndRun(ins);
    });
}

// Matches the row by plate, so the plate itself is never changed, and djrq keeps its registration
// value. An update that matches no row still reports success, because only exec is checked.
Status changeVehicle(const Db &db, const Vehicle &v) {
    if (auto s = checkVehicle(db, v, false); !s) return s;
    return inTransaction(db, [&](Transaction &tx) -> Status {
        Query up(tx, QStringLiteral("update jx_clb set cx= :cx,clmc= :clmc,gmrq= :gmrq,fdjh= "
                                    ":fdjh,cjh= :cjh,syr= :syr,clys= :clys,pl= :pl,bz= :bz,"
                                    "fxmc= :fxmc where cphm= :cphm "));
        up.bind(QStringLiteral(":cx"), v.cx)
            .bind(QStringLiteral(":clmc"), v.clmc)
            .bindDate(QStringLiteral(":gmrq"), optionalDate(v.gmrq))
            .bind(QStringLiteral(":fdjh"), v.fdjh)
            .bind(QStringLiteral(":cjh"), v.cjh)
            .bind(QStringLiteral(":syr"), v.syr)
            .bind(QStringLiteral(":clys"), v.clys)
            .bind(QStringLiteral(":pl"), v.pl)
            .bind(QStringLiteral(":bz"), v.bz)
            .bind(QStringLiteral(":fxmc"), v.fxmc)
            .bind(QStringLiteral(":cphm"), v.cphm);
        return bindAndRun(up);
    });
}

// Deletes by iid rather than by plate. A missing iid still reports success.
Status deleteVehicle(const Db &db, qint64 iid) {
    return inTransaction(db, [&](Transaction &tx) -> Status {
        Query del(tx, QStringLiteral("delete from jx_clb where iid= :iid "));
        del.bind(QStringLiteral(":iid"), iid);
        return bindAndRun(del);
    });
}

// Returns bmmc from each jx_xtbmb row whose bz equals the kind. The order is whatever the database
// gives, because the statement has no ordering.
Result<QStringList> systemCodes(const Db &db, const QString &kind) {
    Query q(db, QStringLiteral("select * from jx_xtbmb where bz= :bz "));
    q.bind(QStringLiteral(":bz"), kind);
    if (!q.exec()) return q.status();
    QStringList names;
    while (q.next()) names << q.text(QStringLiteral("bmmc"));
    return names;
}

// Returns the jlxm names of jx_jlb rows whose sfjl is "是", in iid order.
Result<QStringList> vehicleUsers(const Db &db) {
    Query q(db, QStringLiteral("select jlxm from jx_jlb where sfjl= :sfjl order by iid "));
    q.bind(QStringLiteral(":sfjl"), QStringLiteral("是"));
    if (!q.exec()) return q.status();
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    return names;
}

// A failed query returns its status; otherwise the result is true when at least one row carries
// the plate.
Result<bool> plateRegistered(const Db &db, const QString &plate) {
    Query q(db, QStringLiteral("select count(*) from jx_clb where cphm= :cphm"));
    q.bind(QStringLiteral(":cphm"), plate);
    if (!q.exec() || !q.next()) return q.status();
    return q.value(0).toInt() > 0;
}

}  // namespace qv::vehicles
