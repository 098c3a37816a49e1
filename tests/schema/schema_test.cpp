#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlRecord>

#include "app/db.h"
#include "schema/ddl.h"
#include "schema/tables.h"
#include "support/test_env.h"

using namespace qv;
using qv::test::BackendTest;

class Schema : public BackendTest {};

TEST_P(Schema, EveryDefinedColumnExistsInBothDatabases) {
    for (const auto &[db, tables] : {std::pair{&env->db(), &schema::centralTables()},
                                     std::pair{&env->local(), &schema::localTables()}}) {
        for (const schema::Table &t : *tables) {
            const QSqlRecord r = db->handle().record(QString::fromLatin1(t.name));
            ASSERT_FALSE(r.isEmpty()) << t.name;
            EXPECT_GE(r.indexOf("iid"), 0) << t.name;
            for (const schema::Column &c : t.columns)
                EXPECT_GE(r.indexOf(QString::fromLatin1(c.name)), 0) << t.name << "." << c.name;
        }
    }
}

TEST_P(Schema, ColumnNamesAreFoundWhateverTheirCase) {
    Query q(env->db(), "insert into jx_clb(cphm,cx) values(:c,:x)");
    q.bind(":c", QStringLiteral("粤A12345"));
    q.bind(":x", "C1");
    ASSERT_TRUE(q.exec());
    Query r(env->db(), "select Cphm from jx_clb where CPHM = :c");
    r.bind(":c", QStringLiteral("粤A12345"));
    ASSERT_TRUE(r.exec() && r.next()) << r.error().toStdString();
    EXPECT_EQ(r.text("cphm"), "粤A12345");
    EXPECT_EQ(r.text("CPHM"), "粤A12345");
}

TEST_P(Schema, DatesAreStoredAsDatesAndEmptyDatesAsNull) {
    Query ins(env->db(), "insert into xjx_xyb(xyxm,sfzh,bmrq,km2bkksrq1) values(:n,:s,:b,:k)");
    ins.bind(":n", QStringLiteral("张三"));
    ins.bind(":s", "110101199003071234");
    ins.bindDate(":b", QDate(2024, 3, 6));
    ins.bindDate(":k", QString());
    ASSERT_TRUE(ins.exec()) << ins.error().toStdString();
    // A bound date compares correctly with stored dates on both backends.
    Query q(env->db(), "select bmrq, km2bkksrq1 from xjx_xyb where bmrq >= :a and bmrq <= :b");
    q.bindDate(":a", QDate(2024, 3, 6));
    q.bindDate(":b", QDate(2024, 3, 6));
    ASSERT_TRUE(q.exec() && q.next()) << q.error().toStdString();
    EXPECT_EQ(q.date("bmrq"), "2024-03-06");
    EXPECT_TRUE(q.value("km2bkksrq1").isNull());
    Query none(env->db(), "select count(*) from xjx_xyb where km2bkksrq1 <= :d");
    none.bindDate(":d", QDate(2100, 1, 1));
    ASSERT_TRUE(none.exec() && none.next());
    EXPECT_EQ(none.value(0).toInt(), 0);
}

TEST_P(Schema, AmountsSumExactlyToTheCent) {
    for (int i = 0; i < 100; ++i) {
        Query q(env->db(), "insert into jx_fymxb(djh,je) values(:d,:je)");
        q.bind(":d", QStringLiteral("CW24030500100%1").arg(i % 10));
        q.bindMoney(":je", Money::fromCents(10));  // 0.10
        ASSERT_TRUE(q.exec());
    }
    Query s(env->db(), "select sum(je) as t from jx_fymxb");
    ASSERT_TRUE(s.exec() && s.next());
    EXPECT_EQ(s.money("t").toText(), "10");
}

TEST_P(Schema, StudentIdNumbersAndReceiptNumbersAreUnique) {
    for (const char *sql : {"insert into xjx_xyb(sfzh) values('110101199003071234')",
                            "insert into jx_fyb(djh) values('CW240305001001')"}) {
        Query a(env->db(), QString::fromLatin1(sql));
        ASSERT_TRUE(a.exec());
        Query b(env->db(), QString::fromLatin1(sql));
        EXPECT_FALSE(b.exec());
        EXPECT_TRUE(b.isUniqueViolation()) << b.error().toStdString();
    }
}

TEST_P(Schema, NewStudentsGetTheDefaultsTheEditorLeavesOut) {
    Query ins(env->db(), "insert into xjx_xyb(sfzh) values('110101199003071234')");
    ASSERT_TRUE(ins.exec());
    Query q(env->db(), "select sftx,tcjs2,tcjs3,rs,bkje from xjx_xyb");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.text("sftx"), "否");
    EXPECT_EQ(q.text("tcjs2"), "否");
    EXPECT_EQ(q.value("rs").toInt(), 1);
    EXPECT_EQ(q.money("bkje").cents(), 0);
}

TEST_P(Schema, NameSearchesMatchInitialsTheSameWayOnBothBackends) {
    Query ins(env->db(), "insert into xjx_xyb(xyxm,pyzjh,sfzh) values(:n,:p,:s)");
    ins.bind(":n", QStringLiteral("张三"));
    ins.bind(":p", "zs");
    ins.bind(":s", "1");
    ASSERT_TRUE(ins.exec());
    Query q(env->db(), "select count(*) from xjx_xyb where (xyxm like :xyxm or pyzjh like :pyzjh)");
    q.bind(":xyxm", QStringLiteral("ZS%"));
    q.bind(":pyzjh", QStringLiteral("ZS").toLower() + "%");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

QV_BOTH_BACKENDS(Schema);

TEST(SchemaDdl, BothBackendsGetTheSameTablesAndIndexes) {
    for (const schema::Table &t : schema::centralTables()) {
        // The indexes for searches of a part anywhere are one index on the server, a
        // trigram table with its triggers on the file database; the server alone needs the
        // indexes that carry the identity.
        // The lessons' overlap guards are the server's exclusion constraints and the
        // file's triggers (checked below).
        const QRegularExpression plain(
            QStringLiteral("^(?!.*\\b(tx|ox|qv_ycb)_)(?!create extension)"));
        const auto lite = schema::createStatements(t, Backend::Sqlite).filter(plain);
        const auto pg = schema::createStatements(t, Backend::Postgres).filter(plain);
        EXPECT_EQ(lite.size(), pg.size()) << t.name;
    }
    const schema::Table *lessons = schema::findTable(schema::centralTables(), "jx_ycb");
    ASSERT_NE(lessons, nullptr);
    EXPECT_EQ(schema::createStatements(*lessons, Backend::Postgres)
                  .filter(QRegularExpression(QStringLiteral("exclude using gist")))
                  .size(),
              3);
    EXPECT_EQ(schema::createStatements(*lessons, Backend::Sqlite)
                  .filter(QRegularExpression(QStringLiteral("raise\\(abort")))
                  .size(),
              2);
    const schema::Table *students = schema::findTable(schema::centralTables(), "xjx_xyb");
    ASSERT_NE(students, nullptr);
    const QString pg = schema::createStatements(*students, Backend::Postgres).first();
    EXPECT_TRUE(pg.contains("bmrq date"));
    EXPECT_TRUE(pg.contains("xfje numeric(18,2)"));
    EXPECT_TRUE(pg.contains("iid bigint generated by default as identity primary key"));
    EXPECT_TRUE(schema::createStatements(*students, Backend::Postgres)
                    .contains("create index if not exists tx_xjx_xyb_sfzh on xjx_xyb using gin "
                              "(sfzh gin_trgm_ops)"));
}

// Every connection to an embedded database keeps the rollback journal and syncs the
// journal's folder at commit, so a committed save survives a power cut (the storm shows
// it survives a killed program).
TEST(EmbeddedDatabase, EveryConnectionSyncsItsCommitsThroughTheRollbackJournal) {
    qv::test::TestEnv env(Backend::Sqlite);
    ASSERT_TRUE(env.ok()) << env.error().toStdString();
    for (const Db *db : {&env.db(), &env.local()}) {
        Query mode(*db, "PRAGMA journal_mode");
        ASSERT_TRUE(mode.exec() && mode.next()) << mode.error().toStdString();
        EXPECT_EQ(mode.value(0).toString(), "delete");
        Query sync(*db, "PRAGMA synchronous");
        ASSERT_TRUE(sync.exec() && sync.next()) << sync.error().toStdString();
        EXPECT_EQ(sync.value(0).toInt(), 3);  // EXTRA
    }
}
