#include "training/training_queries.h"

#include "app/dates.h"
#include "app/paged_model.h"

namespace qv::training {

namespace {

using Col = GridColumn;

void add(Condition &c, const QString &clause, const QString &name, const QVariant &value) {
    c.where += clause;
    c.binds << qMakePair(name, value);
}

// "(xyxm like :xyxm or pyzjh like :pyzjh )": the name as typed, the initials in the
// lower case they are stored in.
void addName(Condition &c, const QString &name) {
    c.where += QStringLiteral("(xyxm like :xyxm or pyzjh like :pyzjh )");
    c.binds << qMakePair(QStringLiteral(":xyxm"), QVariant(name + QLatin1Char('%')))
            << qMakePair(QStringLiteral(":pyzjh"), QVariant(name.toLower() + QLatin1Char('%')));
}

// " and bmrq>= :rq0 " / " and bmrq<= :rq1 " for filled boxes.
Status addDates(Condition &c, const DateBox &from, const DateBox &to) {
    auto d0 = readDate(from);
    if (!d0) return d0.status();
    auto d1 = readDate(to);
    if (!d1) return d1.status();
    const QString glue = c.where.isEmpty() ? QString() : QStringLiteral(" and ");
    if (d0->isValid()) {
        c.where += glue + QStringLiteral("bmrq>= :rq0 ");
        c.binds << qMakePair(QStringLiteral(":rq0"), QVariant(*d0));
    }
    if (d1->isValid()) {
        c.where += (c.where.isEmpty() ? QString() : QStringLiteral(" and ")) +
                   QStringLiteral("bmrq<= :rq1 ");
        c.binds << qMakePair(QStringLiteral(":rq1"), QVariant(*d1));
    }
    return Status::success();
}

QString andIf(const Condition &c) {
    return c.where.isEmpty() ? QString() : QStringLiteral(" and ");
}

void addNotFinished(Condition &c) {
    c.where += andIf(c) + QStringLiteral("(sfby= :sfby1 or sfby= :sfby2) ");
    c.binds << qMakePair(QStringLiteral(":sfby1"), QVariant(kNotFinished))
            << qMakePair(QStringLiteral(":sfby2"), QVariant(kInTraining));
}

Result<QStringList> column(const Db &db, const QString &sql) {
    Query q(db, sql);
    if (!q.exec()) return q.status();
    QStringList values;
    while (q.next()) values << q.value(0).toString();
    return values;
}

}  // namespace

Result<QDate> readDate(const DateBox &box) {
    if (box.text.trimmed().isEmpty()) return QDate();
    if (auto d = parseDateText(box.text)) return *d;
    return Status::failure(box.caption + QStringLiteral("不是有效的日期！"), box.control);
}

// ---- head count ----------------------------------------------------------------------

Result<HeadCount> headCount(const Db &db, HeadCountBy by, const DateBox &from, const DateBox &to) {
    auto d0 = readDate(from);
    if (!d0) return d0.status();
    auto d1 = readDate(to);
    if (!d1) return d1.status();
    if (!d0->isValid()) return Status::failure(texts::kFromEmpty, from.control);
    if (!d1->isValid()) return Status::failure(texts::kToEmpty, to.control);
    const QString group = by == HeadCountBy::ClassType  ? QStringLiteral("bjmc")
                          : by == HeadCountBy::Referrer ? QStringLiteral("tjr")
                                                        : QStringLiteral("bkcx");
    // Class types and referrers read as names; the licence classes are codes.
    const QString order =
        by == HeadCountBy::LicenceClass ? group : group + QStringLiteral(" collate pinyin");
    Query q(db, QStringLiteral("select %1,sum(rs) as expr1001 from xjx_xyb where bmrq>= :rq0 and "
                               "bmrq<= :rq1 group by %1 order by %2 ")
                    .arg(group, order));
    q.bindDate(QStringLiteral(":rq0"), *d0);
    q.bindDate(QStringLiteral(":rq1"), *d1);
    if (!q.exec()) return q.status();
    HeadCount result;
    while (q.next()) result.rows.push_back({q.text(group), q.value(1).toLongLong()});
    Query total(db, QStringLiteral("select sum(rs) as expr1001 from xjx_xyb where bmrq>= :rq0 and "
                                   "bmrq<= :rq1   "));
    total.bindDate(QStringLiteral(":rq0"), *d0);
    total.bindDate(QStringLiteral(":rq1"), *d1);
    if (!total.exec()) return total.status();
    if (total.next() && !total.value(0).isNull())
        result.total = QString::number(total.value(0).toLongLong());
    return result;
}

// ---- one coach's students ------------------------------------------------------------

Result<Condition> coachStudents(const CoachStudentsFilter &f) {
    if (f.datesRequired) {
        if (f.from.text.trimmed().isEmpty())
            return Status::failure(texts::kFromEmpty, f.from.control);
        if (f.to.text.trimmed().isEmpty()) return Status::failure(texts::kToEmpty, f.to.control);
    }
    Condition c;
    addName(c, f.name);
    if (auto s = addDates(c, f.from, f.to); !s) return s;
    // A box without its branch never stands for every branch: it would widen the list.
    if (f.branch.isEmpty()) return Status::failure(texts::kNoBranch, QStringLiteral("ComboBox8"));
    if (f.branch != QStringLiteral("所有分校"))
        add(c, QStringLiteral(" and fxmc= :fxmc "), QStringLiteral(":fxmc"), f.branch);
    if (f.subject3Too) {
        c.where += QStringLiteral(" and (jlxm= :jlxm  or jlxm3= :jlxm3 )");
        c.binds << qMakePair(QStringLiteral(":jlxm"), QVariant(f.coach))
                << qMakePair(QStringLiteral(":jlxm3"), QVariant(f.coach));
    } else if (!f.coach.isEmpty()) {
        add(c, QStringLiteral(" and jlxm= :jlxm "), QStringLiteral(":jlxm"), f.coach);
    }
    // A student without an issue date has none stored or an empty one.
    if (f.state == LicenceState::Finished)
        add(c, QStringLiteral(" and coalesce(jszcbrq,'')<> :jszcbrq "), QStringLiteral(":jszcbrq"),
            QStringLiteral(""));
    else if (f.state == LicenceState::NotFinished)
        add(c, QStringLiteral(" and coalesce(jszcbrq,'')= :jszcbrq "), QStringLiteral(":jszcbrq"),
            QStringLiteral(""));
    c.orderBy = QStringLiteral("xyxm collate pinyin,bmrq");
    return c;
}

const QList<GridColumn> &coachStudentColumns() {
    static const QList<GridColumn> columns = {
        Col{"xyxm", "学员姓名"},
        Col{"xb", "性别"},
        Col{"sfzh", "身份证号"},
        Col{"lxdh", "联系电话"},
        Col{"bkcx", "报考车型"},
        Col{"jlcph", "教练车牌号"},
        Col{"jlxm", "教练姓名(科目二)"},
        Col{"jlxm3", "教练姓名(科目三)"},
        Col{"sfwd", "是否外地"},
        Col{"km1slrq", "受理时间"},
        Col{"km1jnzrq", "科目一交内证日期"},
        Col{"km1pbrq", "科目一排班日期"},
        Col{"km2yyksrq", "考试时间"},
        Col{"km3pxrq", "培训时间"},
        Col{"jtaddr", "家庭住址"},
        Col{"bmrq", "报名日期"},
        Col{"xfje", "学费金额", GridFormat::Amount},
        Col{"jszcbrq", "驾驶证初领日期"},
        Col{"sflq", "是否领取"},
        Col{"lqr", "领取人"},
        Col{"bzsm", "备注说明"},
    };
    return columns;
}

// ---- training progress ---------------------------------------------------------------

Result<Condition> trainingProgress(const ProgressFilter &f) {
    Condition c;
    if (f.byName) addName(c, f.name);
    if (auto s = addDates(c, f.from, f.to); !s) return s;
    if (f.byName && !f.dah.isEmpty())
        add(c, QStringLiteral(" and dah= :dah "), QStringLiteral(":dah"), f.dah);
    if (f.byName && !f.coach.isEmpty())
        add(c, QStringLiteral(" and jlxm= :jlxm "), QStringLiteral(":jlxm"), f.coach);
    addNotFinished(c);
    c.orderBy = QStringLiteral("iid");
    return c;
}

const QList<GridColumn> &progressColumns() {
    static const QList<GridColumn> columns = {
        Col{"xybh", "学员编号"},        Col{"xyxm", "姓名"},
        Col{"dah", "档案号"},           Col{"xskh", "学时卡号"},
        Col{"jdy", "监督员(教练)"},     Col{"cphm", "教练车牌号"},
        Col{"bmrq", "报名日期"},        Col{"fwlb", "服务类别"},
        Col{"ykxsjd", "一科进度"},      Col{"ekxsjd", "二科桩考进度"},
        Col{"ekxsjd2", "二科场考进度"}, Col{"skxsjd", "三科进度"},
        Col{"sfscwb", "上传完成否"},    Col{"Hbjl", "换班记录"},
        Col{"Hjljl", "换教练记录"},
    };
    return columns;
}

// ---- overall management --------------------------------------------------------------

Result<Condition> overview(const OverviewFilter &f) {
    Condition c;
    if (f.byName) addName(c, f.name);
    if (auto s = addDates(c, f.from, f.to); !s) return s;
    if (f.byName && !f.dah.isEmpty())
        add(c, QStringLiteral(" and dah<= :dah "), QStringLiteral(":dah"), f.dah);
    if (f.byName && f.state != TrainingState::All) {
        const QString value = f.state == TrainingState::Finished  ? kFinished
                              : f.state == TrainingState::Waiting ? kNotFinished
                                                                  : kInTraining;
        add(c, QStringLiteral(" and sfby= :sfby "), QStringLiteral(":sfby"), value);
    }
    c.orderBy = QStringLiteral("iid");
    return c;
}

const QList<GridColumn> &overviewColumns() {
    static const QList<GridColumn> columns = {
        Col{"xybh", "学员编号"},        Col{"xyxm", "姓名"},
        Col{"dah", "档案号"},           Col{"xskh", "学时卡号"},
        Col{"Ykkscj", "一科考试成绩"},  Col{"Ykksrq", "一科考试日期"},
        Col{"ekkscj", "二科桩考成绩"},  Col{"ekksrq", "二科桩考日期"},
        Col{"ekkscj2", "二科场考成绩"}, Col{"ekksrq2", "二科场考日期"},
        Col{"skkscj", "三科考试成绩"},  Col{"skksrq", "三科考试日期"},
        Col{"Sflqjz", "领取驾照否"},    Col{"jlxm", "教练姓名"},
        Col{"xxcx", "学习车型"},
    };
    return columns;
}

Result<bool> isRefunded(const Db &db, const QString &xybh) {
    Query q(db, QStringLiteral("select count(*) as expr1001 from jx_xyb where xybh= :xybh and "
                               "sftf= :sftf "));
    q.bind(QStringLiteral(":xybh"), xybh);
    q.bind(QStringLiteral(":sftf"), kYes);
    if (!q.exec()) return q.status();
    return q.next() && q.value(0).toLongLong() > 0;
}

// ---- summary -------------------------------------------------------------------------

Result<Condition> summary(const SummaryFilter &f) {
    Condition c;
    if (f.byName) addName(c, f.name);
    if (auto s = addDates(c, f.from, f.to); !s) return s;
    if (f.byName) {
        const struct {
            const char *clause;
            const char *name;
            const QString &value;
        } boxes[] = {{" and sfzh= :sfzh ", ":sfzh", f.sfzh},
                     {" and fwlb= :fwlb ", ":fwlb", f.fwlb},
                     {" and xxcx= :xxcx ", ":xxcx", f.xxcx},
                     {" and Sflqjz= :Sflqjz ", ":Sflqjz", f.sflqjz}};
        for (const auto &b : boxes)
            if (!b.value.isEmpty())
                add(c, QString::fromLatin1(b.clause), QString::fromLatin1(b.name), b.value);
        if (f.state != SummaryState::All)
            add(c, QStringLiteral(" and sfby= :sfby "), QStringLiteral(":sfby"),
                f.state == SummaryState::Finished ? kFinished : kNotFinished);
    }
    c.orderBy = QStringLiteral("iid");
    return c;
}

const QList<GridColumn> &summaryColumns() {
    static const QList<GridColumn> columns = {
        Col{"xybh", "学员编号"},
        Col{"xyxm", "学员姓名"},
        Col{"pyzjh", "拼音助记符"},
        Col{"xb", "性别"},
        Col{"nl", "年龄"},
        Col{"csrq", "出生日期"},
        Col{"sfzh", "身份证号"},
        Col{"dah", "档案号"},
        Col{"xxcx", "学习车型"},
        Col{"xczt", "学车状态"},
        Col{"fwlb", "服务类别"},
        Col{"Ywlx", "业务类型"},
        Col{"zsly", "招生来源"},
        Col{"sfbz", "收费标准", GridFormat::Amount},
        Col{"ssje", "实收金额", GridFormat::Amount},
        Col{"jbr", "经办人"},
        Col{"jsr", "介绍人"},
        Col{"bmrq", "报名日期"},
        Col{"hjaddr", "户籍地"},
        Col{"jtaddr", "家庭住址"},
        Col{"Lxdh1", "联系电话1"},
        Col{"Lxdh2", "联系电话2"},
        Col{"Yjszh", "原驾照号"},
        Col{"Ydah", "原档案号"},
        Col{"Zzzh", "暂住证号"},
        Col{"Sfjzjzp", "是否交证件照片"},
        Col{"Sfjsfzyj", "是否交身份证原件"},
        Col{"Sfjsjjz", "是否交升驾驾照"},
        Col{"Tgscf", "通过审查否"},
        Col{"Zrzf", "转入中否"},
        Col{"Zrwcf", "转入完成否"},
        Col{"Zpsmf", "照片扫描否"},
        Col{"Dawzf", "档案完整否"},
        Col{"Scwbf", "上传完毕否"},
        Col{"jlxm", "教练"},
        Col{"jdy", "监督员(教练)"},
        Col{"xskh", "学时卡号"},
        Col{"ykxs", "一科学时"},
        Col{"ekxs", "二科学时"},
        Col{"skxs", "三科学时"},
        Col{"ykxsjd", "一科进度"},
        Col{"ekxsjd", "二科桩考进度"},
        Col{"ekxsjd2", "二科场考进度"},
        Col{"skxsjd", "三科进度"},
        Col{"ykkscj", "一科成绩"},
        Col{"ykksrq", "一科考试日期"},
        Col{"ekkscj", "二科桩考成绩"},
        Col{"ekksrq", "二科桩考日期"},
        Col{"ekkscj2", "二科场考成绩"},
        Col{"ekksrq2", "二科场考日期"},
        Col{"skkscj", "三科成绩"},
        Col{"skksrq", "三科考试日期"},
        Col{"Ykykf", "一科约考否"},
        Col{"ekykf", "二科约考否"},
        Col{"skykf", "三科约考否"},
        Col{"sfkssq", "申请考试否"},
        Col{"sflqjz", "是否领取驾照"},
        Col{"sftf", "退费否"},
        Col{"tkje", "退款金额", GridFormat::Amount},
        Col{"tkyy", "退款原因"},
        Col{"sfby", "完成整"},
        Col{"Hbjl", "换班记录"},
        Col{"Hjljl", "换教练记录"},
        Col{"Sftsfz", "是否退身份证"},
    };
    return columns;
}

Result<QStringList> serviceKinds(const Db &db) {
    return column(db, QStringLiteral("select lxmc from jx_fwlxb order by iid "));
}

Result<QStringList> learningClasses(const Db &db) {
    return column(db, QStringLiteral("select xxcx from jx_xxcxb order by iid "));
}

// ---- refunds -------------------------------------------------------------------------

Result<Condition> refundList(const RefundFilter &f) {
    Condition c;
    if (f.byName) addName(c, f.name);
    if (auto s = addDates(c, f.from, f.to); !s) return s;
    if (f.byName) {
        // The ID number box finds that student (an ordering comparison would list every
        // student whose number happens to sort before it).
        if (!f.sfzh.isEmpty())
            add(c, QStringLiteral(" and sfzh= :sfzh "), QStringLiteral(":sfzh"), f.sfzh);
        if (f.state != RefundState::All)
            add(c, QStringLiteral(" and sftf= :sftf "), QStringLiteral(":sftf"),
                f.state == RefundState::Refunded ? kYes : kNo);
    }
    c.orderBy = QStringLiteral("iid");
    return c;
}

Result<Money> refundTotal(const Db &db, const Condition &rows) {
    Statement s =
        rows.select(QStringLiteral("sum(tkje) as expr1001"), QStringLiteral("jx_xyb"), false);
    Query q(db, s);
    if (!q.exec()) return q.status();
    return q.next() ? dbv::money(q.value(0)) : Money();
}

const QList<GridColumn> &refundColumns() {
    static const QList<GridColumn> columns = {
        Col{"xybh", "学员编号"},
        Col{"xyxm", "学员姓名"},
        Col{"sfzh", "身份证号"},
        Col{"dah", "档案号"},
        Col{"bmrq", "报名日期"},
        Col{"xxcx", "学习车型"},
        Col{"sfbz", "收费标准", GridFormat::Amount},
        Col{"ssje", "实收金额", GridFormat::Amount},
        Col{"sftf", "退费否"},
        Col{"tkje", "退款金额", GridFormat::Amount},
        Col{"tkyy", "退款原因"},
    };
    return columns;
}

}  // namespace qv::training
