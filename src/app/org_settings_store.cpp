#include "app/org_settings_store.h"

#include <QSqlError>
#include <QStringList>

#include "app/dbhouse.h"
#include "app/settings.h"

namespace qv {

namespace {
Status settingsSaved(const TGlobal &settings) {
    if (settings.save()) return Status::success();
    return Status::failure(QStringLiteral("设置文件无法写入：") + settings.path());
}
}  // namespace

const QStringList &OrgSettingsStore::kinds() {
    static const QStringList k = {QStringLiteral("所有"), QStringLiteral("学校名称"),
                                  QStringLiteral("系名"), QStringLiteral("年级"),
                                  QStringLiteral("班级"), QStringLiteral("推荐人")};
    return k;
}

Result<std::vector<OrgSettingsStore::Named>> OrgSettingsStore::named(const QString &sql,
                                                                     const QString &column) const {
    Query q(db_, sql);
    if (!q.exec()) return q.status();
    std::vector<Named> rows;
    while (q.next()) rows.push_back({q.value(QStringLiteral("iid")), q.text(column)});
    return rows;
}

Status OrgSettingsStore::run(const QString &sql, const QString &name, const QVariant &value) const {
    Query q(db_, sql);
    q.bind(name, value);
    if (!q.exec()) return q.status();
    return Status::success();
}

Result<std::vector<OrgSettingsStore::Named>> OrgSettingsStore::branches() const {
    return named(QStringLiteral("select * from jx_dwmcb order by dwmc collate pinyin "),
                 QStringLiteral("dwmc"));
}

Status OrgSettingsStore::addBranch(const QString &name) const {
    if (name.isEmpty()) return Status::failure(QStringLiteral("单位名称不能为空！"), "Edit1");
    return run(QStringLiteral("insert into jx_dwmcb(dwmc) values(:dwmc)"), ":dwmc", name);
}

Status OrgSettingsStore::checkBranchDeletable(const QString &name) {
    if (name == kAllBranches)
        return Status::failure(QStringLiteral("所有分校是软件默认记录，不能删除！"));
    return Status::success();
}

Status OrgSettingsStore::deleteBranch(const Named &row) const {
    if (auto s = checkBranchDeletable(row.text); !s) return s;
    return run(QStringLiteral("delete from jx_dwmcb where iid= :iid "), ":iid", row.iid);
}

Result<std::vector<OrgSettingsStore::Named>> OrgSettingsStore::expenseKinds() const {
    return named(QStringLiteral("select * from jx_fylxb order by fylx collate pinyin "),
                 QStringLiteral("fylx"));
}

Status OrgSettingsStore::addExpenseKind(const QString &kind) const {
    if (kind.isEmpty()) return Status::failure(QStringLiteral("费用类型不能为空！"), "Edit2");
    return run(QStringLiteral("insert into jx_fylxb(fylx) values(:fylx)"), ":fylx", kind);
}

Status OrgSettingsStore::deleteExpenseKind(const QVariant &iid) const {
    return run(QStringLiteral("delete from jx_fylxb where iid= :iid "), ":iid", iid);
}

Result<std::vector<OrgSettingsStore::KindValue>> OrgSettingsStore::values(
    const QString &kind) const {
    const bool all = kind == kAllKinds;
    Query q(db_, all ? QStringLiteral("select * from xjx_bzb order by bz ")
                     : QStringLiteral("select * from xjx_bzb where bz= :bz order by bz "));
    if (!all) q.bind(":bz", kind);
    if (!q.exec()) return q.status();
    std::vector<KindValue> rows;
    while (q.next())
        rows.push_back({q.value(QStringLiteral("iid")), q.text(QStringLiteral("bz")),
                        q.text(QStringLiteral("nr"))});
    return rows;
}

Status OrgSettingsStore::checkKind(const QString &kind) {
    if (kind.isEmpty()) return Status::failure(QStringLiteral("标志不能为空！"), "ComboBox2");
    if (kind == kAllKinds) return Status::failure(QStringLiteral("标志不能为所有！"), "ComboBox2");
    return Status::success();
}

Status OrgSettingsStore::saveValue(const QString &kind, const QString &value) const {
    if (auto s = checkKind(kind); !s) return s;
    // Delete, then insert: a pair saved again replaces itself instead of doubling.
    return inTransaction(db_, [&](Transaction &tx) {
        Query del(tx, QStringLiteral("delete from xjx_bzb where bz= :bz and nr= :nr "));
        del.bind(":bz", kind).bind(":nr", value);
        if (!del.exec()) return del.status();
        Query ins(tx, QStringLiteral("insert into xjx_bzb(bz,nr)") +
                          QStringLiteral(" values( :bz,:nr )"));
        ins.bind(":bz", kind).bind(":nr", value);
        return ins.exec() ? Status::success() : ins.status();
    });
}

Status OrgSettingsStore::deleteValue(const QVariant &iid) const {
    return run(QStringLiteral("delete from xjx_bzb where iid= :iid "), ":iid", iid);
}

Status OrgSettingsStore::saveAllOperatorsFlag(const QString &flag, LoginValues &login) const {
    if (flag.isEmpty()) return Status::failure(QStringLiteral("数据不能为空！"), "ComboBox1");
    Query q(db_, QStringLiteral("update lbb set lbmc= :lbmc where iid= :iid "));
    q.bind(":lbmc", flag).bind(":iid", 1);
    if (!q.exec()) return q.status();
    login.allOperatorsFlag = flag;
    return Status::success();
}

Status OrgSettingsStore::saveTitle(TGlobal &settings, const QString &title) {
    if (title.isEmpty()) return Status::failure(QStringLiteral("标题不能为空！"), "Edit4");
    settings.setValue(QStringLiteral("strjbt"), title);
    return settingsSaved(settings);
}

Status OrgSettingsStore::saveDomain(TGlobal &settings, const QString &domain) {
    settings.setValue(QStringLiteral("strfsk"), domain);
    return settingsSaved(settings);
}

}  // namespace qv
