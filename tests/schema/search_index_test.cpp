// The searches by the beginning of a name, initials, ID number or telephone are served
// by indexes: they find exactly the rows the same statement finds when no index can be
// used, whatever the typed text (case, Latin letters, digits, "%" and "_"), and their
// plans search an index instead of reading the whole table.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <functional>

#include "app/db.h"
#include "app/pick_sources.h"
#include "app/pinyin.h"
#include "finance/fee_queries.h"
#include "students/student_query.h"
#include "support/test_env.h"

using namespace qv;
using qv::test::BackendTest;

namespace {

struct Person {
    const char *name;
    const char *initials;  // nullptr: as the program writes them (nameInitials)
    const char *sfzh;
    const char *lxdh;
    const char *gddh;
    const char *dabh;
};

// Names and numbers that tell a changed like apart: letters in both cases, full-width
// letters, digits, the wildcards themselves, surnames read differently as surnames,
// and initials left in upper case by an older program.
const Person kPeople[] = {
    {"张三", nullptr, "110101199003071234", "13800000000", "020-1234", "DA001"},
    {"章子怡", nullptr, "11010119900307123X", "13800000001", "", "da002"},
    {"ZS汽修", nullptr, "11010119900307123x", "13900000000", "0201234", "Da003"},
    {"zs-test", nullptr, "440106199001010011", "1380000000", "", ""},
    {"Zs", "ZS", "440106199001010022", "", "", "ZS1"},
    {"曾国藩", nullptr, "440106199001010033", "13800000002", "", ""},
    {"单雄信", nullptr, "440106199001010044", "", "", ""},
    {"长孙无忌", nullptr, "440106199001010055", "", "", ""},
    {"张_三", nullptr, "440106199001010066", "", "", ""},
    {"50%折扣", nullptr, "440106199001010077", "", "", "50%"},
    {"100号", nullptr, "440106199001010088", "100", "", "100_1"},
    {"Ｚｓ全角", nullptr, "440106199001010099", "", "", ""},
    {"zhang", nullptr, "X40106199001010000", "", "", ""},
    {"ZHANG", nullptr, "x40106199001010001", "", "", ""},
    {"x", "X", "440106199001010100", "", "", ""},
    {"", "", "440106199001010111", "", "", ""},
};

const char *const kTyped[] = {"zs",
                              "ZS",
                              "Zs",
                              "z",
                              "Z",
                              "张",
                              "张_",
                              "_",
                              "%",
                              "50%",
                              "1",
                              "100",
                              "13800000000",
                              "110101",
                              "11010119900307123x",
                              "da",
                              "DA",
                              "曾",
                              "x",
                              "X",
                              "长孙",
                              "ｚｓ",
                              "Ｚｓ",
                              "",
                              "19900307",
                              "0307123",
                              "3x",
                              "X401",
                              "23X",
                              "23x",
                              "990",
                              "1990",
                              "0x",
                              "123x",
                              "11010119900307123X",
                              "%307",
                              "30_",
                              "440106199001010099"};

// The statement as it reads without any index: every searched column is wrapped in an
// expression of the same value, so both backends read the whole table.
QString withoutIndexes(QString sql) {
    static const QRegularExpression column(
        QStringLiteral("(?<![:\\w])(xyxm|pyzjh|sfzh|lxdh|gddh|dabh|sqr|bkcx)(?=\\s*(like|=))"));
    return sql.replace(column, QStringLiteral("(\\1||'')"));
}

QStringList rowsOf(const Db &db, const QString &sql, const Binds &binds) {
    Query q(db, sql);
    bindAll(q, binds);
    EXPECT_TRUE(q.exec()) << q.error().toStdString() << "\n" << sql.toStdString();
    QStringList rows;
    while (q.next()) {
        QStringList fields;
        const QSqlRecord r = q.record();
        for (int c = 0; c < r.count(); ++c) fields << q.value(c).toString();
        rows << fields.join(QLatin1Char('|'));
    }
    // Rows that tie on the order may come in any order either way.
    rows.sort();
    return rows;
}

struct Search {
    const char *what;
    std::function<Statement(const QString &typed)> statement;
    // The statement as the window's description words it, where the program's differs.
    std::function<Statement(const QString &typed)> described = nullptr;
    // A part anywhere in the text: its plan is checked on its own below.
    bool anywhere = false;
    // The statement as the program runs it on the database of the dialect, where it
    // differs between the backends.
    std::function<Statement(const QString &typed, const Dialect &dialect)> onDatabase = nullptr;
};

Statement served(const Search &search, const QString &typed, const Dialect &dialect) {
    return search.onDatabase ? search.onDatabase(typed, dialect) : search.statement(typed);
}

// The same values bound to the statement as it was first written.
Statement worded(const Statement &s, const char *sql) {
    return {QString::fromUtf8(sql), s.binds};
}

Statement ids(const Condition &c, const char *table) {
    return c.select(QStringLiteral("iid"), QString::fromLatin1(table));
}

const std::vector<Search> &searches() {
    static const std::vector<Search> s = {
        {"student list, name or initials",
         [](const QString &t) {
             return ids(*students::conditionQuery({0, t, {}, QStringLiteral("所有分校")}),
                        "xjx_xyb");
         }},
        {"student list, name or initials, by name",
         [](const QString &t) {
             return ids(
                 *students::conditionQuery({0, t, QStringLiteral("ad"), QStringLiteral("所有分校"),
                                            students::SortOrder::ByName}),
                 "xjx_xyb");
         }},
        {"student list, ID number anywhere",
         [](const QString &t) {
             return ids(*students::conditionQuery({4, t, {}, QStringLiteral("所有分校")}),
                        "xjx_xyb");
         },
         nullptr, true,
         [](const QString &t, const Dialect &d) {
             return ids(*students::conditionQuery({4, t, {}, QStringLiteral("所有分校")}, d),
                        "xjx_xyb");
         }},
        {"student list, telephone",
         [](const QString &t) {
             return ids(*students::conditionQuery({3, t, {}, QStringLiteral("所有分校")}),
                        "xjx_xyb");
         }},
        {"fee window, name or initials",
         [](const QString &t) { return studentsByNameOrInitials(t); }},
        {"student pick list", [](const QString &t) { return *PickSource::students().search(t); }},
        {"student number pick list",
         [](const QString &t) { return *PickSource::studentNumbers().search(t); },
         [](const QString &t) {
             return worded(*PickSource::studentNumbers().search(t),
                           "select * from xjx_xyb where xyxm like :xyxm or lxdh like :lxdh or "
                           "dabh like :dabh    order by iid ");
         }},
        {"payment position",
         [](const QString &t) { return ids(finance::positionQuery({t}), "xjx_xyb"); },
         [](const QString &t) {
             return worded(ids(finance::positionQuery({t}), "xjx_xyb"),
                           "select iid from xjx_xyb where (xyxm like :xyxm or sfzh like :sfzh "
                           "or lxdh like :lxdh or gddh like :gddh )  order by bmrq");
         }},
        {"receipts by ID number, name or class",
         [](const QString &t) {
             finance::ReceiptFilter f;
             f.idNameClass = t;
             return ids(*finance::receiptQuery(f), "jx_fyb");
         }},
        {"payment statistics",
         [](const QString &t) {
             finance::StatisticsFilter f;
             f.nameOrId = t;
             return *finance::statisticsStatement(f);
         }},
        {"fee lines by name",
         [](const QString &t) {
             finance::LineFilter f;
             f.name = t;
             return ids(finance::lineQuery(f)->list, "jx_fymxb");
         }},
    };
    return s;
}

class SearchIndexes : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped()) return;
        const Db &db = env->db();
        int n = 0;
        for (const Person &p : kPeople) {
            ++n;
            const QString name = QString::fromUtf8(p.name);
            const QString initials =
                p.initials ? QString::fromUtf8(p.initials) : nameInitials(name);
            const QVariant enrolled = db.dialect().date(QDate(2024, 1, 1).addDays(n % 3));
            Query s(db, QStringLiteral(
                            "insert into xjx_xyb(xyxm,pyzjh,sfzh,lxdh,gddh,dabh,czy,bmrq,fxmc) "
                            "values(:xyxm,:pyzjh,:sfzh,:lxdh,:gddh,:dabh,:czy,:bmrq,:fxmc)"));
            s.bind(":xyxm", name);
            s.bind(":pyzjh", initials);
            s.bind(":sfzh", QString::fromUtf8(p.sfzh));
            s.bind(":lxdh", QString::fromUtf8(p.lxdh));
            s.bind(":gddh", QString::fromUtf8(p.gddh));
            s.bind(":dabh", QString::fromUtf8(p.dabh));
            s.bind(":czy", n % 2 ? QStringLiteral("admin") : QStringLiteral("Admin2"));
            s.bind(":bmrq", enrolled);
            s.bind(":fxmc", QStringLiteral("总校区"));
            ASSERT_TRUE(s.exec()) << s.error().toStdString();

            const QString djh = QStringLiteral("CW2401010010%1").arg(n, 5, 10, QLatin1Char('0'));
            Query r(db, QStringLiteral(
                            "insert into jx_fyb(djh,sqr,sfzh,bkcx,djrq,zje,fybz,sfzf,sfbk,fxmc) "
                            "values(:djh,:sqr,:sfzh,:bkcx,:djrq,:zje,:fybz,:sfzf,:sfbk,:fxmc)"));
            r.bind(":djh", djh);
            r.bind(":sqr", name);
            r.bind(":sfzh", QString::fromUtf8(p.sfzh));
            // A licence class that is also typed as a name.
            r.bind(":bkcx", n % 4 ? QStringLiteral("C1") : QStringLiteral("zs"));
            r.bind(":djrq", enrolled);
            r.bind(":zje", db.dialect().money(Money::fromCents(100 * n)));
            r.bind(":fybz", QStringLiteral("收入"));
            r.bind(":sfzf", QStringLiteral("否"));
            r.bind(":sfbk", QStringLiteral("否"));
            r.bind(":fxmc", QStringLiteral("总校区"));
            ASSERT_TRUE(r.exec()) << r.error().toStdString();

            Query l(db, QStringLiteral("insert into jx_fymxb(djh,xyxm,sfzh,mc,je,drq,sfzf,fxmc) "
                                       "values(:djh,:xyxm,:sfzh,:mc,:je,:drq,:sfzf,:fxmc)"));
            l.bind(":djh", djh);
            l.bind(":xyxm", name);
            l.bind(":sfzh", QString::fromUtf8(p.sfzh));
            l.bind(":mc", QStringLiteral("学费"));
            l.bind(":je", db.dialect().money(Money::fromCents(100 * n)));
            l.bind(":drq", enrolled);
            l.bind(":sfzf", QStringLiteral("否"));
            l.bind(":fxmc", QStringLiteral("总校区"));
            ASSERT_TRUE(l.exec()) << l.error().toStdString();
        }
    }
};

TEST_P(SearchIndexes, FindTheSameRowsAsTheStatementWithoutIndexes) {
    int found = 0;
    for (const Search &search : searches()) {
        for (const char *typed : kTyped) {
            const Statement s = served(search, QString::fromUtf8(typed), env->db().dialect());
            const Statement first = search.described ? search.described(QString::fromUtf8(typed))
                                                     : search.statement(QString::fromUtf8(typed));
            const QStringList served = rowsOf(env->db(), s.sql, s.binds);
            const QStringList scanned = rowsOf(env->db(), withoutIndexes(first.sql), first.binds);
            EXPECT_EQ(served, scanned) << search.what << ", typed \"" << typed << "\"";
            found += int(served.size());
        }
    }
    // The fixture finds something, so equal results are not two empty lists.
    EXPECT_GT(found, 100);
}

// The plan of a statement with its values, as the backend explains it.
QString planOf(const Db &db, Statement s) {
    const bool sqlite = db.dialect().embedded();
    // PostgreSQL explains only a statement with its values written in.
    QString sql = s.sql;
    if (!sqlite) {
        std::sort(s.binds.begin(), s.binds.end(),
                  [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
        for (const auto &[name, value] : s.binds)
            sql.replace(name, QLatin1Char('\'') + value.toString() + QLatin1Char('\''));
    }
    QSqlQuery q(db.handle());
    if (sqlite) {
        q.prepare(QStringLiteral("explain query plan ") + sql);
        for (const auto &[name, value] : s.binds) q.bindValue(name, value);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    } else {
        EXPECT_TRUE(q.exec(QStringLiteral("explain ") + sql))
            << q.lastError().text().toStdString() << "\n"
            << sql.toStdString();
    }
    QStringList plan;
    while (q.next()) plan << q.value(q.record().count() - 1).toString();
    return plan.join(QLatin1Char('\n'));
}

// The plan of a search names an index for every searched column and reads no table
// from end to end.
TEST_P(SearchIndexes, PlansSearchAnIndex) {
    const Db &db = env->db();
    const bool sqlite = GetParam() == Backend::Sqlite;
    if (!sqlite) {
        ASSERT_TRUE(execSql(db, QStringLiteral("set enable_seqscan = off")).ok);
    }
    for (const Search &search : searches()) {
        if (search.anywhere) continue;
        const QString text = planOf(db, search.statement(QStringLiteral("zs")));
        static const QRegularExpression wholeTable(
            QStringLiteral("^\\s*SCAN (xjx_xyb|jx_fyb|jx_fymxb)\\b|Seq Scan"),
            QRegularExpression::MultilineOption);
        EXPECT_FALSE(wholeTable.match(text).hasMatch()) << search.what << ":\n"
                                                        << text.toStdString();
    }
}

// The student list's search for a part of the ID number anywhere reads the trigram index
// (the server's index, the file database's trigram table) for a text of three characters
// or more; a shorter text or one with a wildcard reads the table, as the like alone does.
TEST_P(SearchIndexes, IdNumberAnywhereReadsTheTrigramIndex) {
    const Db &db = env->db();
    const bool sqlite = GetParam() == Backend::Sqlite;
    if (!sqlite) {
        ASSERT_TRUE(execSql(db, QStringLiteral("set enable_seqscan = off")).ok);
    }
    const struct {
        const char *typed;
        bool indexed;
    } cases[] = {{"19900307", true}, {"23X", true},  {"11010119900307123x", true},
                 {"12", false},      {"3%7", false}, {"1_9", false}};
    for (const auto &c : cases) {
        // Without the order, which on a table this small the server reads from its index.
        const QString plan = planOf(
            db, students::conditionQuery(
                    {4, QString::fromUtf8(c.typed), {}, QStringLiteral("所有分校")}, db.dialect())
                    ->select(QStringLiteral("iid"), QStringLiteral("xjx_xyb"), false));
        const bool readsIndex =
            plan.contains(sqlite ? QStringLiteral("SCAN tx_xjx_xyb_sfzh VIRTUAL TABLE INDEX 0:L")
                                 : QStringLiteral("Bitmap Index Scan on tx_xjx_xyb_sfzh"));
        // On the server the planner decides by the pattern; only the file database's
        // statement changes with the typed text.
        if (sqlite || c.indexed) {
            EXPECT_EQ(readsIndex, c.indexed) << c.typed << ":\n" << plan.toStdString();
        }
    }
}

// The trigram table follows the rows written after it was built: new students, a changed
// ID number (old text gone, new text found), a student deleted and one deleted and
// entered again as the editor saves.
TEST_P(SearchIndexes, IdNumberAnywhereFollowsRowsWrittenAfterTheIndexWasBuilt) {
    const Db &db = env->db();
    const auto exec = [&](const char *sql) {
        const Status st = execSql(db, QString::fromUtf8(sql));
        EXPECT_TRUE(st.ok) << st.message.toStdString() << " in " << sql;
    };
    exec(
        "insert into xjx_xyb(xyxm,sfzh,czy,fxmc) values('新生','52010119951231456X',"
        "'admin','总校区'),('新生二',null,'admin','总校区')");
    exec("update xjx_xyb set sfzh='52010119951231000x' where sfzh='110101199003071234'");
    exec("update xjx_xyb set xyxm='改名' where sfzh='440106199001010011'");
    exec("delete from xjx_xyb where sfzh='440106199001010022'");
    exec("delete from xjx_xyb where sfzh='440106199001010033'");
    exec(
        "insert into xjx_xyb(xyxm,sfzh,czy,fxmc) values('曾国藩','440106199001010033',"
        "'admin','总校区')");
    exec("update xjx_xyb set sfzh=null where sfzh='440106199001010044'");
    const Search &search = searches()[2];
    ASSERT_TRUE(search.anywhere);
    const char *const typed[] = {"19951231", "1231456x", "199003071234", "0307",   "010022",
                                 "010033",   "010044",   "000X",         "440106", "1990030"};
    for (const char *t : typed) {
        const Statement s = served(search, QString::fromUtf8(t), db.dialect());
        const Statement plain = search.statement(QString::fromUtf8(t));
        EXPECT_EQ(rowsOf(db, s.sql, s.binds), rowsOf(db, withoutIndexes(plain.sql), plain.binds))
            << t;
    }
    // Spot checks that the comparison is not two stale lists.
    const auto count = [&](const char *t) {
        const Statement s = served(search, QString::fromUtf8(t), db.dialect());
        return rowsOf(db, s.sql, s.binds).size();
    };
    EXPECT_EQ(count("19951231"), 2);
    EXPECT_EQ(count("199003071234"), 0);
    EXPECT_EQ(count("010022"), 0);
    EXPECT_EQ(count("010033"), 1);
    EXPECT_EQ(count("010044"), 0);
}

QV_BOTH_BACKENDS(SearchIndexes);

}  // namespace
