#include "students/student_query.h"

#include <optional>

#include "app/dates.h"
#include "app/helpers.h"
#include "app/index_catalog.h"

namespace qv::students {

namespace {
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

// IndexedContains: ValueContains on a column with a contains-search index.
enum class P {
    Yes,
    No,
    Empty,
    Value,
    ValuePrefix,
    ValueContains,
    IndexedContains,
    Date,
    Male,
    Female,
    Initials
};

struct Param {
    const char *name;
    P kind;
};

struct Def {
    const char *text;
    const char *fragment;
    std::vector<Param> params;
    bool licenceClass = false;
    bool date = false;
    bool operatorFilter = true;
};

// "kmN...jgf" flags joined by op, each bound to "是" under its own name.
QString flags(int subject, int makeups, const char *op, const char *join) {
    QStringList parts;
    parts << QStringLiteral("km%1yyksjgf%2 :km%1yyksjgf").arg(subject).arg(QLatin1String(op));
    for (int k = 1; k <= makeups; ++k)
        parts << QStringLiteral("km%1bkksjgf%2%3 :km%1bkksjgf%2")
                     .arg(subject)
                     .arg(k)
                     .arg(QLatin1String(op));
    return QLatin1Char('(') + parts.join(QLatin1String(join)) + QLatin1Char(')');
}
// "(kmNyyksjgf= :t0 or kmNbkksjgf1= :t1 ...)": the previous subject passed.
QString passedBefore(int subject, int makeups) {
    QStringList parts;
    parts << QStringLiteral("km%1yyksjgf= :t0").arg(subject);
    for (int k = 1; k <= makeups; ++k)
        parts << QStringLiteral("km%1bkksjgf%2= :t%2").arg(subject).arg(k);
    return QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}
QString dates(const QStringList &cols) {
    QStringList parts;
    for (const QString &c : cols) parts << c + QStringLiteral("= :") + c;
    return QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}
QStringList examDates(int subject, int makeups) {
    QStringList c{QStringLiteral("km%1yyksrq").arg(subject)};
    for (int k = 1; k <= makeups; ++k) c << QStringLiteral("km%1bkksrq%2").arg(subject).arg(k);
    return c;
}

struct Built {
    QString text;
    QString fragment;
    QList<QPair<QString, P>> params;
    bool licenceClass, date, operatorFilter;
};

const std::vector<Built> &definitions() {
    static const std::vector<Built> defs = [] {
        std::vector<Built> d;
        auto add = [&d](const QString &text, const QString &fragment,
                        QList<QPair<QString, P>> params, bool cls, bool date, bool op) {
            d.push_back({text, fragment, std::move(params), cls, date, op});
        };
        const QString cls = QStringLiteral(" and bkcx like :bkcx");
        const QString czy = QStringLiteral(" and czy like :czy");
        auto flagParams = [](int subject, int makeups) {
            QList<QPair<QString, P>> p{{QStringLiteral("km%1yyksjgf").arg(subject), P::Yes}};
            for (int k = 1; k <= makeups; ++k)
                p.append({QStringLiteral("km%1bkksjgf%2").arg(subject).arg(k), P::Yes});
            return p;
        };
        auto tParams = [](int n) {
            QList<QPair<QString, P>> p;
            for (int i = 0; i < n; ++i) p.append({QStringLiteral("t%1").arg(i), P::Yes});
            return p;
        };
        auto dateParams = [](const QStringList &cols) {
            QList<QPair<QString, P>> p;
            for (const QString &c : cols) p.append({c, P::Date});
            return p;
        };

        add("姓名或拼音助记符", "(xyxm like :xyxm or pyzjh like :pyzjh)" + czy,
            {{"xyxm", P::ValuePrefix}, {"pyzjh", P::Initials}}, false, false, true);
        add("男", "xb= :xb" + cls + czy, {{"xb", P::Male}}, true, false, true);
        add("女", "xb= :xb" + cls + czy, {{"xb", P::Female}}, true, false, true);
        add("联系电话", "lxdh= :lxdh" + czy, {{"lxdh", P::Value}}, false, false, true);
        add("身份证号", "sfzh like :sfzh" + czy, {{"sfzh", P::IndexedContains}}, false, false,
            true);
        add("报考车型", "bkcx like :bkcx" + czy, {{"bkcx", P::ValuePrefix}}, false, false, true);
        add("教练车号", "jlcph= :jlcph" + czy, {{"jlcph", P::Value}}, false, false, true);
        add("教练姓名", "(jlxm= :jlxm or jlxm3= :jlxm3)" + czy,
            {{"jlxm", P::Value}, {"jlxm3", P::Value}}, false, false, true);
        add("本地", "sfwd= :sfwd" + cls + czy, {{"sfwd", P::No}}, true, false, true);
        add("外地", "sfwd= :sfwd" + cls + czy, {{"sfwd", P::Yes}}, true, false, true);
        for (int n = 1; n <= 3; ++n)
            add(QStringLiteral("科目%1培训未参加").arg(n),
                QStringLiteral("(km%1pxcjf= :km%1pxcjf or km%1pxcjf= :t2)").arg(n) + cls + czy,
                {{QStringLiteral("km%1pxcjf").arg(n), P::No}, {"t2", P::Empty}}, true, false, true);
        for (int n = 1; n <= 3; ++n)
            add(QStringLiteral("科目%1培训已参加").arg(n),
                QStringLiteral("km%1pxcjf= :km%1pxcjf").arg(n) + cls + czy,
                {{QStringLiteral("km%1pxcjf").arg(n), P::Yes}}, true, false, true);
        add("科目1未通过", flags(1, 2, "<>", " and ") + cls + czy, flagParams(1, 2), true, false,
            true);
        add("科目2未通过", flags(2, 4, "<>", " and ") + " and " + passedBefore(1, 2) + cls,
            flagParams(2, 4) + tParams(3), true, false, false);
        add("科目3未通过", flags(3, 4, "<>", " and ") + cls + " and " + passedBefore(2, 4),
            flagParams(3, 4) + tParams(5), true, false, false);
        add("科目1已通过", flags(1, 2, "=", " or ") + cls + czy, flagParams(1, 2), true, false,
            true);
        add("科目2已通过", flags(2, 4, "=", " or ") + cls, flagParams(2, 4), true, false, false);
        add("科目3已通过", flags(3, 4, "=", " or ") + cls, flagParams(3, 4), true, false, false);
        add("未领取驾驶证", "sflq= :sflq" + cls + czy, {{"sflq", P::No}}, true, false, true);
        for (const auto &[text, col] : {std::pair{"报名时间", "bmrq"},
                                        {"科目1受理时间", "km1slrq"},
                                        {"技能证时间", "km1jnzrq"},
                                        {"批班时间", "km1pbrq"}})
            add(QString::fromUtf8(text), QStringLiteral("%1= :%1").arg(QLatin1String(col)) + czy,
                {{QLatin1String(col), P::Date}}, false, true, true);
        {
            const QStringList cols = QStringList{"km2yyksrq", "km3yyksrq"} +
                                     examDates(2, 4).mid(1) + examDates(3, 4).mid(1);
            add("科目二三考试时间", dates(cols), dateParams(cols), false, true, false);
        }
        add("科目3培训时间", "km3pxrq= :km3pxrq" + czy, {{"km3pxrq", P::Date}}, false, true, true);
        add("备注", "bzsm= :bzsm" + czy, {{"bzsm", P::Value}}, false, false, true);
        add("学员已学完", "jszcbrq<> :jszcbrq" + cls + czy, {{"jszcbrq", P::Empty}}, true, false,
            true);
        add("学员未学完", "jszcbrq= :jszcbrq" + cls + czy, {{"jszcbrq", P::Empty}}, true, false,
            true);
        add("科目一考试时间", dates(examDates(1, 2)) + czy, dateParams(examDates(1, 2)), false,
            true, true);
        add("科目4考试时间", dates(examDates(4, 2)) + czy, dateParams(examDates(4, 2)), false, true,
            true);
        add("科目4已通过", flags(4, 2, "=", " or ") + cls + czy, flagParams(4, 2), true, false,
            true);
        add("科目4未通过", flags(4, 2, "<>", " and ") + cls + " and " + passedBefore(3, 4),
            flagParams(4, 2) + tParams(5), true, false, false);
        add("科目二考试时间", dates(examDates(2, 4)), dateParams(examDates(2, 4)), false, true,
            false);
        add("科目三考试时间", dates(examDates(3, 4)), dateParams(examDates(3, 4)), false, true,
            false);
        add("已发卡", "sffk= :sffk", {{"sffk", P::Yes}}, false, false, false);
        add("未发卡", "sffk= :sffk", {{"sffk", P::No}}, false, false, false);
        add("班型", "bjmc like :bjmc", {{"bjmc", P::ValueContains}}, false, false, false);
        add("学员退学", "sftx= :t0", {{"t0", P::Yes}}, false, false, false);
        return d;
    }();
    return defs;
}

// The date of a date box, or the window's message naming the box.
Result<QDate> dateOf(const QString &text, const QString &control) {
    if (text.trimmed().isEmpty()) return Status::failure(QStringLiteral("日期不能为空！"), control);
    const std::optional<QDate> d = parseDateText(text);
    if (!d) return Status::failure(QStringLiteral("“%1”不是正确的日期").arg(text), control);
    return *d;
}

QString orderClause(SortOrder s) {
    switch (s) {
        case SortOrder::ByRegistration:
            return QStringLiteral("iid");
        case SortOrder::ByName:
            return QStringLiteral("xyxm collate pinyin,bmrq,iid");
        case SortOrder::ByEnrolment:
            break;
    }
    return QStringLiteral("bmrq");
}
}  // namespace

const std::vector<ConditionInfo> &conditions() {
    static const std::vector<ConditionInfo> infos = [] {
        std::vector<ConditionInfo> out;
        for (const Built &b : definitions())
            out.push_back({b.text, b.licenceClass, b.date, b.operatorFilter});
        return out;
    }();
    return infos;
}

namespace {
// A branch box without its branch; taken for every branch it would widen the query.
Status noBranch() {
    return Status::failure(QStringLiteral("没有选择驾校名称，不能查询。"),
                           QStringLiteral("ComboBox8"));
}
}  // namespace

Condition startList(const QDate &today) {
    // The 1600 days hold about half the school: reading the name index in its order and
    // skipping the other enrolment days beats sorting half the school by name. The
    // enrolment date goes through coalesce so the date index is not taken instead.
    return {
        QStringLiteral("coalesce(bmrq,null)>= :rq0 and coalesce(bmrq,null)<= :rq1"),
        {{QStringLiteral(":rq0"), today.addDays(-kStartListDays)}, {QStringLiteral(":rq1"), today}},
        QStringLiteral("xyxm collate pinyin,bmrq,iid")};
}

namespace {
// Without a dialect the statement reads as the window's description words it.
Result<Condition> buildConditionQuery(const ListFilter &filter,
                                      const std::optional<Dialect> &dialect) {
    Condition out;
    out.orderBy = orderClause(filter.sort);
    if (filter.branch.isEmpty()) return noBranch();
    const bool allBranches = filter.branch == QStringLiteral("所有分校");
    const auto &defs = definitions();
    if (filter.condition < 0 || filter.condition >= int(defs.size())) {
        if (!allBranches) {
            out.where = QStringLiteral("fxmc= :fxmc");
            out.binds.append({QStringLiteral(":fxmc"), filter.branch});
        }
        return out;
    }
    const Built &def = defs[filter.condition];
    const QString value = filter.value;
    QDate date;
    if (def.date) {
        auto typed = dateOf(value, QStringLiteral("Edit1"));
        if (!typed) return typed.status();
        date = *typed;
    }
    out.where = def.fragment;
    for (const auto &[name, kind] : def.params) {
        QVariant v;
        switch (kind) {
            case P::Yes:
                v = kYes;
                break;
            case P::No:
                v = kNo;
                break;
            case P::Empty:
                v = QString("");
                break;
            case P::Value:
                v = value;
                break;
            case P::ValuePrefix:
                v = value + QLatin1Char('%');
                break;
            case P::ValueContains:
                v = QLatin1Char('%') + value + QLatin1Char('%');
                break;
            case P::IndexedContains:
                v = QLatin1Char('%') + value + QLatin1Char('%');
                if (dialect)
                    out.where.replace(
                        QStringLiteral("%1 like :%1").arg(name),
                        dialect->containsSearchCondition(QStringLiteral("xjx_xyb"), name,
                                                         QLatin1Char(':') + name, value));
                break;
            case P::Initials:
                v = value.toLower() + QLatin1Char('%');
                break;
            case P::Date:
                v = date;
                break;
            case P::Male:
                v = QStringLiteral("男");
                break;
            case P::Female:
                v = QStringLiteral("女");
                break;
        }
        out.binds.append({QLatin1Char(':') + name, v});
    }
    if (def.licenceClass) out.binds.append({QStringLiteral(":bkcx"), value + QLatin1Char('%')});
    if (def.fragment.contains(QStringLiteral(":czy")))
        out.binds.append({QStringLiteral(":czy"), filter.operatorCode + QLatin1Char('%')});
    if (!allBranches) {
        out.where += QStringLiteral(" and fxmc= :fxmc");
        out.binds.append({QStringLiteral(":fxmc"), filter.branch});
    }
    return out;
}
}  // namespace

Result<Condition> conditionQuery(const ListFilter &filter) {
    return buildConditionQuery(filter, std::nullopt);
}

Result<Condition> conditionQuery(const ListFilter &filter, const Dialect &dialect) {
    return buildConditionQuery(filter, dialect);
}

Result<Condition> advancedQuery(const AdvancedFilter &f) {
    if (f.branch.isEmpty()) return noBranch();
    auto from = dateOf(f.from, QStringLiteral("Edit1"));
    if (!from) return from.status();
    auto to = dateOf(f.to, QStringLiteral("Edit2"));
    if (!to) return to.status();
    Condition out;
    out.where = QStringLiteral("bmrq>= :rq0 and bmrq<= :rq1");
    out.binds = {{QStringLiteral(":rq0"), *from}, {QStringLiteral(":rq1"), *to}};
    auto add = [&out](const QString &col, const QString &value) {
        out.where += QStringLiteral(" and %1= :%1").arg(col);
        out.binds.append({QLatin1Char(':') + col, value});
    };
    if (!f.dabh.isEmpty()) add(QStringLiteral("dabh"), f.dabh);
    if (f.branch != QStringLiteral("所有分校")) add(QStringLiteral("fxmc"), f.branch);
    if (!f.sylx.isEmpty()) add(QStringLiteral("sylx"), f.sylx);
    if (!f.xxmc.isEmpty()) add(QStringLiteral("xxmc"), f.xxmc);
    if (!f.xmz.isEmpty()) add(QStringLiteral("xmz"), f.xmz);
    if (!f.nj.isEmpty()) add(QStringLiteral("nj"), f.nj);
    if (!f.bj.isEmpty()) add(QStringLiteral("bj"), f.bj);
    if (!f.tjr.isEmpty()) add(QStringLiteral("tjr"), f.tjr);
    if (!f.bkcx.isEmpty() && f.bkcx != QStringLiteral("所有")) add(QStringLiteral("bkcx"), f.bkcx);
    if (!f.sftj.isEmpty() && f.sftj != QStringLiteral("所有")) add(QStringLiteral("sftj"), f.sftj);
    out.orderBy = QStringLiteral("bmrq");
    return out;
}

const QList<GridColumn> &gridColumns() {
    static const QList<GridColumn> cols = [] {
        QList<GridColumn> c = {
            {"xyxm", "学员姓名"},
            {"xb", "性别"},
            {"csrq", "出生日期"},
            {"sfzh", "身份证号"},
            {"lxdh", "手机号码"},
            {"gddh", "固定电话"},
            {"jtaddr", "地址"},
            {"dabh", "档案编号"},
            {"dacf", "档室存放"},
            {"bkcx", "报考车型"},
            {"bjmc", "班型"},
            {"xfje", "学费金额"},
            {"skfs", "收款方式"},
            {"skbz", "收款备注"},
            {"bmrq", "报名日期"},
            {"jlcph", "教练车号"},
            {"jlxm", "教练姓名(科目二)"},
            {"jlxm3", "教练姓名(科目三)"},
            {"sfwd", "外地否"},
            {"sffk", "是否发卡"},
            {"yzbm", "邮政编码"},
            {"fxmc", "驾校名称"},
            {"bzsm", "备注"},
            {"km1hgsj", "科目1通过时间"},
            {"km2hgsj", "科目2通过时间"},
            {"km3hgsj", "科目3通过时间"},
            {"km4hgsj", "科目4通过时间"},
            {"km1slrq", "受理时间"},
            {"km1jnzrq", "技能证时间"},
            {"km1pbrq", "批班时间"},
            {"km2yyksrq", "科目二三考试时间"},
            {"km1yyksrq", "科目1预约考试时间"},
            {"km3pxrq", "培训时间"},
            {"km1pxrq", "科目1培训日期"},
            {"km1pxcjf", "科目1培训参与否"},
            {"km2pxrq", "科目2培训时间"},
            {"km2pxcjf", "科目2培训参与否"},
            {"km3pxcjf", "科目3培训参与否"},
            {"km1yyksjgf", "科目1预考及格否"},
            {"km1bkksrq1", "科目1补考时间1"},
            {"km1bkksjgf1", "科目1补考及格否1"},
            {"km1bkyy1", "科目1补考原因1"},
            {"km1bkksrq2", "科目1补考时间2"},
            {"km1bkksjgf2", "科目1补考及格否"},
            {"km1bkyy2", "科目1补考原因2"},
            {"km2yyksjgf", "科目2预约考及格否"},
            {"km2bkksrq1", "科目2补考时间1"},
            {"km2bkksjgf1", "科目2补考及格否1"},
            {"km2bkyy1", "科目2补考原因1"},
            {"km2bkksrq2", "科目2补考时间2"},
            {"km2bkksjgf2", "科目2补考及格否2"},
            {"km2bkyy2", "科目2补考原因2"},
            {"km2bkksrq3", "科目2补考日期3"},
            {"km2bkksjgf3", "科目2补考及格否3"},
            {"km2bkyy3", "科目2补考原因3"},
            {"km2bkksrq4", "科目2补考日期4"},
            {"km2bkksjgf4", "科目2补考及格否4"},
            {"km2bkyy4", "科目2补考原因4"},
            {"ksxh2", "考试序号(科目二)"},
            {"km3yyksrq", "科目3预约考时间"},
            {"km3yyksjgf", "科目3预约考及格否"},
            {"km3bkksrq1", "科目3补考时间1"},
            {"km3bkksjgf1", "科目3补考及格否1"},
            {"km3bkyy1", "科目3补考原因1"},
            {"km3bkksrq2", "科目3补考日期2"},
            {"km3bkksjgf2", "科目3补考及格否2"},
            {"km3bkyy2", "科目3补考原因2"},
            {"km3bkksrq3", "科目3补考日期3"},
            {"km3bkksjgf3", "科目3补考及格否3"},
            {"km3bkyy3", "科目3补考原因3"},
            {"km3bkksrq4", "科目3补考日期4"},
            {"km3bkksjgf4", "科目3补考及格否4"},
            {"km3bkyy4", "科目3补考4原因"},
            {"ksxh3", "考试序号(科目三)"},
            {"km4yyksrq", "科目4预约考试日期"},
            {"km4yyksjgf", "科目4预约考试及格否"},
            {"km4bkksrq1", "科目4补考试日期1"},
            {"km4bkksjgf1", "科目4补考试及格否1"},
            {"km4bkyy1", "科目4补考原因1"},
            {"km4bkksrq2", "科目4补考试日期2"},
            {"km4bkksjgf2", "科目4补考试及格否2"},
            {"km4bkyy2", "科目4补考原因2"},
            {"jszcbrq", "驾驶证出本日期"},
            {"sflq", "领取否"},
            {"lqr", "领取人"},
            {"sylx", "学员类型"},
            {"xxmc", "学校名称"},
            {"xmz", "系名"},
            {"nj", "年级"},
            {"bj", "班级"},
            {"tjr", "推荐人"},
            {"sftj", "是否已体检"},
            {"sftx", "是否退学"},
        };
        return c;
    }();
    return cols;
}

QString signUpExamDate(const QVariantMap &row, int condition, const QString &searched) {
    QStringList cols;
    if (condition == 27)
        cols = {"km2yyksrq", "km3yyksrq", "km2bkksrq1", "km2bkksrq2", "km3bkksrq1", "km3bkksrq2"};
    else if (condition == 32)
        cols = {"km1yyksrq", "km1bkksrq1", "km1bkksrq2"};
    else
        return row.value(QStringLiteral("km2yyksrq")).toString();
    const std::optional<QDate> d = parseDateText(searched);
    const QString wanted = d ? d->toString(kDateFormat) : QString();
    QString found;
    for (const QString &c : cols)
        if (!wanted.isEmpty() && row.value(c).toString() == wanted) found = row.value(c).toString();
    return found;
}

Result<Money> commissionTotal(const Db &db, const Condition &students) {
    Query q(db, students.select(QStringLiteral("sum(tjje) as expr1001"), QStringLiteral("xjx_xyb"),
                                false));
    if (!q.exec()) return q.status();
    return q.next() ? q.money(QStringLiteral("expr1001")) : Money();
}

bool idNumberSearchIndexed(const Db &db) {
    Query q(db, indexNamesStatement(db.dialect()));
    if (!q.exec()) return false;
    const QString index =
        containsSearchIndexName(QStringLiteral("xjx_xyb"), QStringLiteral("sfzh"));
    while (q.next())
        if (q.value(0).toString().compare(index, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace qv::students
