// The lists that a reader takes in the order of a name (students, referrers, debtors, fee
// items, branches, remembered values, ...) follow pinyin on both backends, as the student
// list by name does, not the order of code points.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include "admin/operators.h"
#include "app/db.h"
#include "app/lookups.h"
#include "app/org_settings_store.h"
#include "app/pick_sources.h"
#include "app/workstation.h"
#include "coaches/base_codes.h"
#include "coaches/purchases.h"
#include "exams/exam_results.h"
#include "exams/forms.h"
#include "finance/arrears.h"
#include "finance/expenses.h"
#include "finance/fee_queries.h"
#include "support/test_env.h"
#include "training/dropouts.h"
#include "training/training_queries.h"

using namespace qv;
using qv::test::BackendTest;
using qv::test::TestEnv;

namespace {

// In the order written: digits first, then Chinese by its reading (阿 ā, 曾 céng, 丁 dīng,
// 龚 gōng, 张 zhāng), then Latin letters without regard to case. By code point the Latin
// names come second and 丁 leads the Chinese ones, 龚 last.
const char *const kNames[] = {"123", "阿明", "曾国藩", "丁一", "龚明", "张三", "abc", "Zhang"};

const QDate kDay(2025, 3, 1);
const QString kDayText = QStringLiteral("2025-03-01");

QStringList expected() {
    QStringList out;
    for (const char *name : kNames) out << QString::fromUtf8(name);
    return out;
}

using Values = QList<QPair<QString, QVariant>>;

// Stores one row of the given columns; a date is given as a QDate.
Status insertRow(const Db &db, const QString &table, const Values &values) {
    QStringList columns, names;
    for (const auto &[column, value] : values) {
        columns << column;
        names << QLatin1Char(':') + column;
    }
    Query q(db, QStringLiteral("insert into %1(%2) values(%3)")
                    .arg(table, columns.join(QLatin1Char(',')), names.join(QLatin1Char(','))));
    for (const auto &[column, value] : values) {
        if (value.typeId() == QMetaType::QDate)
            q.bindDate(QLatin1Char(':') + column, value.toDate());
        else
            q.bind(QLatin1Char(':') + column, value);
    }
    return q.exec() ? Status::success() : q.status();
}

Result<QStringList> column(const Db &db, const Statement &s, const QString &name) {
    Query q(db, s);
    if (!q.exec()) return q.status();
    QStringList out;
    while (q.next()) out << q.text(name);
    return out;
}

// Reads a list through its condition: the rows a window shows, in its order.
Result<QStringList> listed(const Db &db, const Result<Condition> &c, const char *table,
                           const char *name) {
    if (!c) return c.status();
    return column(db, c->select(QStringLiteral("*"), QString::fromLatin1(table)),
                  QString::fromLatin1(name));
}

Result<QStringList> texts(const Result<std::vector<OrgSettingsStore::Named>> &rows) {
    if (!rows) return rows.status();
    QStringList out;
    for (const auto &r : *rows) out << r.text;
    return out;
}

QString idNumber(int i) {
    return QStringLiteral("4401061990%1").arg(i, 8, 10, QLatin1Char('0'));
}

training::DateBox dayBox(const char *control) {
    return {kDayText, QString::fromLatin1(control), QStringLiteral("日期")};
}

struct ListCase {
    const char *what;
    const char *table;  // emptied, then given one row per name
    bool local;         // the table is in the local print database
    std::function<Values(const QString &name, int i)> row;
    std::function<Result<QStringList>(TestEnv &)> read;
};

const ListCase kLists[] = {
    {"one coach's students", "xjx_xyb", false,
     [](const QString &name, int i) {
         return Values{{"xyxm", name},
                       {"sfzh", idNumber(i)},
                       {"bmrq", kDay},
                       {"jlxm", QStringLiteral("王教练")}};
     },
     [](TestEnv &env) {
         training::CoachStudentsFilter f;
         f.coach = QStringLiteral("王教练");
         return listed(env.db(), training::coachStudents(f), "xjx_xyb", "xyxm");
     }},
    {"head count by referrer", "xjx_xyb", false,
     [](const QString &name, int i) {
         return Values{{"xyxm", QStringLiteral("学员")},
                       {"sfzh", idNumber(i)},
                       {"bmrq", kDay},
                       {"tjr", name},
                       {"rs", 1}};
     },
     [](TestEnv &env) -> Result<QStringList> {
         auto count = training::headCount(env.db(), training::HeadCountBy::Referrer,
                                          dayBox("Edit2"), dayBox("Edit3"));
         if (!count) return count.status();
         QStringList out;
         for (const auto &r : count->rows) out << r.group;
         return out;
     }},
    {"head count by class type", "xjx_xyb", false,
     [](const QString &name, int i) {
         return Values{{"xyxm", QStringLiteral("学员")},
                       {"sfzh", idNumber(i)},
                       {"bmrq", kDay},
                       {"bjmc", name},
                       {"rs", 1}};
     },
     [](TestEnv &env) -> Result<QStringList> {
         auto count = training::headCount(env.db(), training::HeadCountBy::ClassType,
                                          dayBox("Edit2"), dayBox("Edit3"));
         if (!count) return count.status();
         QStringList out;
         for (const auto &r : count->rows) out << r.group;
         return out;
     }},
    {"drop-outs of one day", "x_txb", false,
     [](const QString &name, int i) {
         return Values{{"xyxm", name}, {"sfzh", idNumber(i)}, {"drq", kDay}};
     },
     [](TestEnv &env) { return listed(env.db(), training::dropoutList({}), "x_txb", "xyxm"); }},
    {"students of the examination forms", "xjx_xyb", false,
     [](const QString &name, int i) {
         return Values{{"xyxm", name}, {"sfzh", idNumber(i)}, {"bmrq", kDay}};
     },
     [](TestEnv &env) { return listed(env.db(), exams::formStudentQuery({}), "xjx_xyb", "xyxm"); }},
    {"examination records", "x_ksjgb", true,
     [](const QString &name, int) {
         return Values{{"gzz", workstationId()},
                       {"xyxm", name},
                       {"ksrq", kDay},
                       {"ksjg", QStringLiteral("是")},
                       {"kmmc", QStringLiteral("科目一")}};
     },
     [](TestEnv &env) {
         return listed(env.local(), exams::examRecordRows(QStringLiteral("科目一")), "x_ksjgb",
                       "xyxm");
     }},
    {"examination counts", "x_kscsb", true,
     [](const QString &name, int i) {
         return Values{{"gzz", workstationId()}, {"xyxm", name}, {"sfzh", idNumber(i)}};
     },
     [](TestEnv &env) { return listed(env.local(), exams::examCountRows(), "x_kscsb", "xyxm"); }},
    {"debts", "x_khqkmxb", false,
     [](const QString &name, int i) {
         return Values{{"zddh", QStringLiteral("QK%1").arg(i)},
                       {"khmc", name},
                       {"djrq", kDay},
                       {"qkje", QStringLiteral("100")},
                       {"whkje", QStringLiteral("100")},
                       {"sfzh", idNumber(i)},
                       {"fxmc", QStringLiteral("总校区")}};
     },
     [](TestEnv &env) { return listed(env.db(), finance::debtQuery({}), "x_khqkmxb", "khmc"); }},
    {"arrears statistics", "x_khqkmxb", false,
     [](const QString &name, int i) {
         return Values{{"zddh", QStringLiteral("QK%1").arg(i)},
                       {"khmc", name},
                       {"djrq", kDay},
                       {"qkje", QStringLiteral("100")},
                       {"sfzh", idNumber(i)},
                       {"fxmc", QStringLiteral("总校区")}};
     },
     [](TestEnv &env) -> Result<QStringList> {
         if (Status s = finance::fillArrearsStatistics(env.db(), {}, QStringLiteral("ws")); !s)
             return s;
         return listed(env.db(), finance::statisticsRows(QStringLiteral("ws")), "x_khqkb", "khmc");
     }},
    {"fee lines of one item, by student", "jx_fymxb", false,
     [](const QString &name, int i) {
         return Values{{"djh", QStringLiteral("SF%1").arg(i)},
                       {"xyxm", name},
                       {"mc", QStringLiteral("培训费")},
                       {"drq", kDay},
                       {"sfzf", QStringLiteral("否")}};
     },
     [](TestEnv &env) -> Result<QStringList> {
         auto q = finance::lineQuery({});
         if (!q) return q.status();
         return listed(env.db(), q->list, "jx_fymxb", "xyxm");
     }},
    {"fee lines by item", "jx_fymxb", false,
     [](const QString &name, int i) {
         return Values{{"djh", QStringLiteral("SF%1").arg(i)},
                       {"xyxm", QStringLiteral("学员")},
                       {"mc", name},
                       {"drq", kDay},
                       {"sfzf", QStringLiteral("否")}};
     },
     [](TestEnv &env) -> Result<QStringList> {
         auto q = finance::lineQuery({});
         if (!q) return q.status();
         return listed(env.db(), q->list, "jx_fymxb", "mc");
     }},
    {"fee items", "jx_fymcb", false,
     [](const QString &name, int) {
         return Values{{"mc", name}, {"dw", QStringLiteral("次")}};
     },
     [](TestEnv &env) { return listed(env.db(), finance::feeItemList(), "jx_fymcb", "mc"); }},
    {"fee item units", "jx_fymcb", false,
     [](const QString &name, int i) {
         return Values{{"mc", QStringLiteral("费用%1").arg(i)}, {"dw", name}};
     },
     [](TestEnv &env) { return finance::feeItemUnits(env.db()); }},
    {"expense kinds", "jx_fylxb", false,
     [](const QString &name, int) {
         return Values{{"fylx", name}};
     },
     [](TestEnv &env) { return finance::expenseKinds(env.db()); }},
    {"branches of the branch boxes", "jx_dwmcb", false,
     [](const QString &name, int) {
         return Values{{"dwmc", name}};
     },
     [](TestEnv &env) { return lookups::branchNames(env.db()); }},
    {"branches of the organisation settings", "jx_dwmcb", false,
     [](const QString &name, int) {
         return Values{{"dwmc", name}};
     },
     [](TestEnv &env) { return texts(OrgSettingsStore(env.db()).branches()); }},
    {"branches of the operator window", "jx_dwmcb", false,
     [](const QString &name, int) {
         return Values{{"dwmc", name}};
     },
     [](TestEnv &env) -> Result<QStringList> { return admin::branchNames(env.db()); }},
    {"expense kinds of the organisation settings", "jx_fylxb", false,
     [](const QString &name, int) {
         return Values{{"fylx", name}};
     },
     [](TestEnv &env) { return texts(OrgSettingsStore(env.db()).expenseKinds()); }},
    {"class types", "jx_bjb", false,
     [](const QString &name, int) {
         return Values{{"bjmc", name}};
     },
     [](TestEnv &env) { return lookups::classTypes(env.db()); }},
    {"fee item names", "jx_fymcb", false,
     [](const QString &name, int) {
         return Values{{"mc", name}};
     },
     [](TestEnv &env) { return lookups::feeItemNames(env.db()); }},
    {"remembered referrers", "xjx_bzb", false,
     [](const QString &name, int) {
         return Values{{"bz", QStringLiteral("推荐人")}, {"nr", name}};
     },
     [](TestEnv &env) { return lookups::codeValues(env.db(), QStringLiteral("推荐人")); }},
    {"summaries to pick", "x_zyb", false,
     [](const QString &name, int) {
         return Values{{"zymc", name}};
     },
     [](TestEnv &env) {
         return column(env.db(), *PickSource::summaries().search(QString()),
                       QStringLiteral("zymc"));
     }},
    {"system codes", "jx_xtbmb", false,
     [](const QString &name, int i) {
         return Values{{"xtbm", QStringLiteral("A%1").arg(i)},
                       {"bmmc", name},
                       {"bz", QStringLiteral("职称")}};
     },
     [](TestEnv &env) {
         return listed(env.db(), coaches::systemCodesQuery(QString(), QString()), "jx_xtbmb",
                       "bmmc");
     }},
    {"system codes on show", "jx_xtbmb", false,
     [](const QString &name, int i) {
         return Values{{"xtbm", QStringLiteral("A%1").arg(i)},
                       {"bmmc", name},
                       {"bz", QStringLiteral("职称")}};
     },
     [](TestEnv &env) {
         return listed(env.db(), coaches::systemCodesOnShow(), "jx_xtbmb", "bmmc");
     }},
    {"purchase reasons", "x_bzb", false,
     [](const QString &name, int) {
         return Values{{"bzsm", name}};
     },
     [](TestEnv &env) { return coaches::purchaseReasons(env.db()); }},
};

class ListNameOrder : public BackendTest {};

TEST_P(ListNameOrder, EveryListOrderedByANameFollowsPinyin) {
    const QStringList names = expected();
    for (const ListCase &list : kLists) {
        SCOPED_TRACE(list.what);
        const Db &db = list.local ? env->local() : env->db();
        const QString table = QString::fromLatin1(list.table);
        ASSERT_TRUE(execSql(db, QStringLiteral("delete from ") + table).ok);
        // Stored in an order far from both the code-point order and the expected one.
        const int n = int(names.size());
        for (int k = 0; k < n; ++k) {
            const int i = (k * 3) % n;  // 3 and the count share no factor
            const Status s = insertRow(db, table, list.row(names[i], i));
            ASSERT_TRUE(s) << s.message.toStdString();
        }
        auto shown = list.read(*env);
        ASSERT_TRUE(shown) << shown.message().toStdString();
        EXPECT_EQ(*shown, names);
    }
}

QV_BOTH_BACKENDS(ListNameOrder);

}  // namespace
