/*
 * Tests importSheet for vehicles, exam results and licence classes on both database backends, and
 * tests cellDate on its own. Each test seeds the database with queries, builds a Sheet from
 * captions and rows with sheetOf, and runs importSheet with a scope of operator branch and import
 * date. It then checks the ImportReport (ok, imported, problems with row numbers, failure), the
 * text from importMessage, and the rows read back from the table. Problem rows count the caption
 * row as 1, so the first data row is row 2. Every test that has a bad row, a wrong caption or a
 * refused write expects no row of the file to be written.
 */
#include <gtest/gtest.h>

#include "imports/import_kinds.h"
#include "sheet_rows.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::sheets;
using namespace qv::imports;
using qv::test::BackendTest;
using qv::test::sheetOf;

namespace {

// Returns -1 when the query gives no row, so a missing result cannot pass as a count of zero.
int count(const Db &db, const QString &sql) {
    Query q(db, sql);
    EXPECT_TRUE(q.exec()) << q.error().toStdString();
    return q.next() ? q.value(0).toInt() : -1;
}

// Formats each problem as "row:reason", so a whole list compares in one EXPECT_EQ and prints
// readably on failure.
QStringList reasonsOf(const ImportReport &r) {
    QStringList out;
    for (const auto &p : r.problems) out << QStringLiteral("%1:%2").arg(p.row).arg(p.reason);
    return out;
}

const QStringList kVehicleCaptions = importLayout(ImportKind::Vehicles).captions;
const QStringList kExamCaptions = importLayout(ImportKind::ExamResults).captions;

// The 11 values follow the vehicle caption order. The defaults make a valid row, and an empty
// bought means the row has no purchase date.
QStringList vehicle(const QString &plate, const QString &bought = "2023-03-15",
                    const QString &branch = "总校区", const QString &model = "小型汽车") {
    return {plate,    model,  "桑塔纳", bought, "6A123", "LSV1",
            "张建国", "1.6L", "白色",   "备注", branch};
}

}  // namespace

class VehicleImport : public BackendTest {
protected:
    ImportReport run(const Sheet &s, const QString &branch = "所有分校") {
        // The scope date 2024-06-01 is what ends up in djrq, as the first test checks.
        return importSheet(ImportKind::Vehicles, env->db(), s, {branch, QDate(2024, 6, 1)});
    }
};

TEST_P(VehicleImport, GoodFileGoesInWithEveryField) {
    // The empty middle row is skipped, not reported, so three sheet rows import two vehicles.
    const Sheet s = sheetOf(kVehicleCaptions, {vehicle("粤A1234学"), {}, vehicle("粤A5678学", "")});
    const ImportReport r = run(s);
    ASSERT_TRUE(r.ok()) << reasonsOf(r).join('\n').toStdString() << r.failure.toStdString();
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(importMessage(ImportKind::Vehicles, r),
              QStringLiteral("导入完毕！共导入2条车辆信息。"));

    // Ordering by iid reads the rows back in the order they were inserted.
    Query q(env->db(), "select * from jx_clb order by iid");
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text("cphm"), QStringLiteral("粤A1234学"));
    EXPECT_EQ(q.text("cx"), QStringLiteral("小型汽车"));
    EXPECT_EQ(q.date("gmrq"), QStringLiteral("2023-03-15"));
    EXPECT_EQ(q.date("djrq"), QStringLiteral("2024-06-01"));
    EXPECT_EQ(q.text("fdjh"), QStringLiteral("6A123"));
    EXPECT_EQ(q.text("syr"), QStringLiteral("张建国"));
    EXPECT_EQ(q.text("clys"), QStringLiteral("白色"));
    EXPECT_EQ(q.text("fxmc"), QStringLiteral("总校区"));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value("gmrq").isNull());  // no purchase date: NULL
    EXPECT_FALSE(q.next());
}

TEST_P(VehicleImport, OneBadRowImportsNothingAndNamesTheRow) {
    {
        Query q(env->db(), "insert into jx_clb(cphm,fxmc) values(:cphm,:fxmc)");
        q.bind(":cphm", QStringLiteral("粤A0000学")).bind(":fxmc", QStringLiteral("总校区"));
        ASSERT_TRUE(q.exec());
    }
    struct Case {
        const char *what;
        QStringList bad;
        QString operatorBranch;
        QString reason;
    };
    // Every bad row sits at row 3 behind a valid row 2 with plate "粤A1111学", which the "plate
    // twice" case repeats so that row 2 is the one named in the reason.
    const std::vector<Case> cases = {
        {"no plate", vehicle(""), "所有分校", "车牌号码不能为空"},
        {"plate twice in the file", vehicle("粤A1111学"), "所有分校", "与第2行重复"},
        {"plate already registered", vehicle("粤A0000学"), "所有分校", "已登记"},
        {"purchase date not a date", vehicle("粤A2222学", "2023-13-40"), "所有分校",
         "购买日期“2023-13-40”不是日期"},
        {"branch 所有分校", vehicle("粤A2222学", "", "所有分校"), "所有分校", "不能为所有分校"},
        {"unknown branch", vehicle("粤A2222学", "", "西区"), "所有分校", "“西区”不存在"},
        {"no branch for an operator of all branches", vehicle("粤A2222学", "", ""), "所有分校",
         "分校名称不能为空"},
        {"another branch than the operator's", vehicle("粤A2222学", "", "总校区"), "东校区",
         "只能导入本分校（东校区）的车辆"},
        {"class too long", vehicle("粤A2222学", "", "总校区", QString(21, 'C')), "所有分校",
         "车型超过20个字符"},
    };
    // Makes 东校区 a known branch for the single-branch operator; 西区 stays unknown.
    Query east(env->db(), "insert into jx_dwmcb(dwmc) values(:d)");
    east.bind(":d", QStringLiteral("东校区"));
    ASSERT_TRUE(east.exec());
    for (const Case &c : cases) {
        const Sheet s = sheetOf(
            kVehicleCaptions,
            {vehicle("粤A1111学", "2023-01-01", c.operatorBranch == "东校区" ? "" : "总校区"),
             c.bad});
        const ImportReport r = run(s, c.operatorBranch);
        ASSERT_EQ(r.problems.size(), 1u) << c.what << ": " << reasonsOf(r).join('\n').toStdString();
        // Row 3 is the first data row after the valid one, since the caption row counts as row 1.
        EXPECT_EQ(r.problems[0].row, 3) << c.what;
        EXPECT_TRUE(r.problems[0].reason.contains(c.reason))
            << c.what << ": " << r.problems[0].reason.toStdString();
        EXPECT_EQ(r.imported, 0);
        // Only the seeded row remains, so the valid row 2 was not written either.
        EXPECT_EQ(count(env->db(), "select count(*) from jx_clb"), 1) << c.what;
        const QString message = importMessage(ImportKind::Vehicles, r);
        // The message counts bad rows, and each row gets a "第N行：" line.
        EXPECT_TRUE(message.startsWith(QStringLiteral("以下1行数据有错误，没有导入任何数据：")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("第3行："))) << c.what;
    }
}

TEST_P(VehicleImport, SingleBranchOperatorFillsInTheBranch) {
    Query add(env->db(), "insert into jx_dwmcb(dwmc) values(:d)");
    add.bind(":d", QStringLiteral("东校区"));
    ASSERT_TRUE(add.exec());
    // The branch cell is empty, and the operator is not the all-branches operator.
    const ImportReport r = run(sheetOf(kVehicleCaptions, {vehicle("粤A3333学", "", "")}), "东校区");
    ASSERT_TRUE(r.ok()) << reasonsOf(r).join('\n').toStdString();
    Query q(env->db(), "select fxmc from jx_clb");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.text("fxmc"), QStringLiteral("东校区"));
}

TEST_P(VehicleImport, WrongLayoutIsRefusedByItsCaptions) {
    QStringList captions = kVehicleCaptions;
    // Index 3 is the fourth column, which the reason names as 第4列. A wrong caption is reported
    // against row 1, and nothing is written.
    captions[3] = QStringLiteral("登记日期");
    const ImportReport r = run(sheetOf(captions, {vehicle("粤A4444学")}));
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].row, 1);
    EXPECT_EQ(r.problems[0].reason, QStringLiteral("第4列标题应为“购买日期”，不是“登记日期”"));
    EXPECT_EQ(count(env->db(), "select count(*) from jx_clb"), 0);
}

TEST_P(VehicleImport, EveryBadRowIsListed) {
    // Row 2 has one error, row 3 is valid, and row 4 has two. Each problem is listed, while the
    // message counts two rows.
    const Sheet s = sheetOf(kVehicleCaptions, {vehicle(""), vehicle("粤A5555学"),
                                               vehicle("粤A6666学", "昨天", "西区")});
    const ImportReport r = run(s);
    EXPECT_EQ(reasonsOf(r),
              QStringList({"2:车牌号码不能为空", "4:购买日期“昨天”不是日期（应为yyyy-MM-dd）",
                           "4:分校名称“西区”不存在"}));
    EXPECT_TRUE(importMessage(ImportKind::Vehicles, r).startsWith("以下2行数据有错误"));
}

// The database refusing the last row leaves none of the rows before it.
TEST_P(VehicleImport, RefusedWriteRollsBackTheWholeFile) {
    // The trigger refuses only the third plate when it is inserted, so every row passes checking
    // and the refusal comes from the database during writing.
    const QStringList refuse =
        GetParam() == Backend::Sqlite
            ? QStringList{"create trigger refuse before insert on jx_clb when new.cphm='粤X9999学' "
                          "begin select raise(abort,'refused by trigger'); end"}
            : QStringList{"create function refuse() returns trigger language plpgsql as $$ begin "
                          "if new.cphm='粤X9999学' then raise exception 'refused by trigger'; "
                          "end if; return new; end $$",
                          "create trigger refuse before insert on jx_clb for each row execute "
                          "function refuse()"};
    for (const QString &sql : refuse) ASSERT_TRUE(execSql(env->db(), sql).ok);
    const ImportReport r = run(sheetOf(
        kVehicleCaptions, {vehicle("粤A7777学"), vehicle("粤A8888学"), vehicle("粤X9999学")}));
    // A database refusal is reported in failure, not as a row problem.
    EXPECT_TRUE(r.problems.empty());
    EXPECT_TRUE(r.failure.contains("refused by trigger")) << r.failure.toStdString();
    EXPECT_EQ(r.imported, 0);
    // Zero rows proves the first two inserts were undone along with the refused third.
    EXPECT_EQ(count(env->db(), "select count(*) from jx_clb"), 0);
    EXPECT_TRUE(
        importMessage(ImportKind::Vehicles, r).startsWith("导入失败，没有导入任何数据：\n"));
}

QV_BOTH_BACKENDS(VehicleImport);

// ---- examination results ----------------------------------------------------------------

class ExamImport : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // Returns early when the base SetUp left no env, so the seeding is skipped.
        if (!env) return;
        // The three students start with a failed first attempt and a failed make-up 1 in subject
        // 3; 王五 belongs to 东校区, the others to 总校区.
        for (auto [name, id, branch] : {std::tuple{"张三", "440106199001011234", "总校区"},
                                        std::tuple{"李四", "44010619920303567X", "总校区"},
                                        std::tuple{"王五", "440106199505050505", "东校区"}}) {
            Query q(env->db(),
                    "insert into xjx_xyb(xyxm,sfzh,fxmc,km3yyksjgf,km3bkksjgf1) "
                    "values(:xyxm,:sfzh,:fxmc,:a,:b)");
            q.bind(":xyxm", QString::fromUtf8(name))
                .bind(":sfzh", QString::fromUtf8(id))
                .bind(":fxmc", QString::fromUtf8(branch))
                .bind(":a", QStringLiteral("否"))
                .bind(":b", QStringLiteral("否"));
            ASSERT_TRUE(q.exec()) << q.error().toStdString();
        }
        // Gives 张三 a subject 3 first-attempt date of 2024-04-01, which becomes the pass date once
        // that attempt is marked passed.
        Query d(env->db(), "update xjx_xyb set km3yyksrq= :d where sfzh= :s");
        d.bindDate(":d", QDate(2024, 4, 1)).bind(":s", QStringLiteral("440106199001011234"));
        ASSERT_TRUE(d.exec());
    }
    ImportReport run(const std::vector<QStringList> &rows, const QString &branch = "所有分校") {
        return importSheet(ImportKind::ExamResults, env->db(), sheetOf(kExamCaptions, rows),
                           {branch, QDate(2024, 6, 1)});
    }
    // Returns the columns in the order given, with NULL for a null value, so one QStringList
    // comparison covers several fields.
    QStringList columns(const QString &sfzh, const QStringList &names) {
        Query q(env->db(),
                QStringLiteral("select %1 from xjx_xyb where sfzh= :s").arg(names.join(',')));
        q.bind(":s", sfzh);
        EXPECT_TRUE(q.exec() && q.next());
        QStringList out;
        for (int i = 0; i < names.size(); ++i)
            out << (q.value(i).isNull() ? QStringLiteral("NULL") : q.text(names[i]));
        return out;
    }
    const QString zhang = QStringLiteral("440106199001011234");
};

TEST_P(ExamImport, OnlyTheGivenAttemptChangesAndThePassDateFollows) {
    // Make-up 2 passed: only its date and result change, km3hgsj takes its date, and the other
    // subjects' pass dates stay NULL.
    ImportReport r = run({{zhang, "张三", "科目3", "补考2", "2024-05-10", "是"}});
    ASSERT_TRUE(r.ok()) << reasonsOf(r).join('\n').toStdString() << r.failure.toStdString();
    EXPECT_EQ(r.imported, 1);
    const QStringList cols = {"km3yyksrq",  "km3yyksjgf",  "km3bkksrq1", "km3bkksjgf1",
                              "km3bkksrq2", "km3bkksjgf2", "km3hgsj",    "km2hgsj"};
    EXPECT_EQ(columns(zhang, cols), QStringList({"2024-04-01", "否", "NULL", "否", "2024-05-10",
                                                 "是", "2024-05-10", "NULL"}));

    // A pass marked on an earlier attempt too: the last passed attempt's date stands.
    r = run({{zhang, "", "科目三", "预约考试", "2024-04-01", "是"}});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(columns(zhang, {"km3yyksjgf", "km3hgsj"}), QStringList({"是", "2024-05-10"}));

    // Make-up 2 corrected to failed: the first attempt's date is the pass date now.
    r = run({{zhang, "", "3", "2", "2024-05-10", "否"}});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(columns(zhang, {"km3bkksjgf2", "km3hgsj"}), QStringList({"否", "2024-04-01"}));

    // No attempt passed: no pass date.
    r = run({{zhang, "", "3", "预约考试", "2024-04-01", "不及格"}});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(columns(zhang, {"km3yyksjgf", "km3hgsj"}), QStringList({"否", "NULL"}));
}

TEST_P(ExamImport, SeveralRowsGoInTogether) {
    const ImportReport r =
        run({{zhang, "张三", "科目1", "预约考试", "2024-03-01", "是"},
             {"44010619920303567x", "李四", "科目4", "补考2", "2024/6/3", "合格"},
             {zhang, "张三", "科目2", "预约考试", "2024-04-02", "否"}});
    ASSERT_TRUE(r.ok()) << reasonsOf(r).join('\n').toStdString();
    EXPECT_EQ(r.imported, 3);
    EXPECT_EQ(importMessage(ImportKind::ExamResults, r),
              QStringLiteral("导入完毕！共导入3条考试成绩。"));
    // The failed subject 2 first attempt stores "否" and leaves the pass date NULL, while the
    // subject 1 pass sets it.
    EXPECT_EQ(columns(zhang, {"km1yyksrq", "km1hgsj", "km2yyksjgf", "km2hgsj"}),
              QStringList({"2024-03-01", "2024-03-01", "否", "NULL"}));
    EXPECT_EQ(columns("44010619920303567X", {"km4bkksrq2", "km4bkksjgf2", "km4hgsj"}),
              QStringList({"2024-06-03", "是", "2024-06-03"}));
}

TEST_P(ExamImport, BadRowsImportNothing) {
    struct Case {
        const char *what;
        QStringList bad;
        QString reason;
    };
    // Every case is placed at row 3 behind a valid subject 2 first attempt at row 2, and the last
    // case repeats that attempt.
    const std::vector<Case> cases = {
        {"unknown ID number",
         {"110101200001010000", "", "科目1", "预约考试", "2024-05-01", "是"},
         "身份证号110101200001010000没有登记"},
        {"no ID number", {"", "张三", "科目1", "预约考试", "2024-05-01", "是"}, "身份证号不能为空"},
        {"name of another student",
         {zhang, "李四", "科目1", "预约考试", "2024-05-01", "是"},
         "学员姓名“李四”与身份证号不符（登记为“张三”）"},
        {"subject 5",
         {zhang, "", "科目5", "预约考试", "2024-05-01", "是"},
         "科目“科目5”应为科目1至科目4"},
        {"third make-up of subject 1",
         {zhang, "", "科目1", "补考3", "2024-05-01", "是"},
         "科目1只有2次补考"},
        {"unknown attempt", {zhang, "", "科目2", "重考", "2024-05-01", "是"}, "考试次别“重考”"},
        {"no date", {zhang, "", "科目2", "补考1", "", "是"}, "考试日期不能为空"},
        {"bad date", {zhang, "", "科目2", "补考1", "5月1日", "是"}, "考试日期“5月1日”不是日期"},
        {"bad result",
         {zhang, "", "科目2", "补考1", "2024-05-01", "缺考"},
         "是否及格“缺考”应为“是”或“否”"},
        {"same attempt twice",
         {zhang, "", "科目2", "预约考试", "2024-05-02", "否"},
         "与第2行是同一学员同一科目的同一次考试"},
    };
    for (const Case &c : cases) {
        const ImportReport r =
            run({{zhang, "张三", "科目2", "预约考试", "2024-05-01", "是"}, c.bad});
        ASSERT_EQ(r.problems.size(), 1u) << c.what << ": " << reasonsOf(r).join('\n').toStdString();
        EXPECT_EQ(r.problems[0].row, 3) << c.what;
        EXPECT_TRUE(r.problems[0].reason.contains(c.reason))
            << c.what << ": " << r.problems[0].reason.toStdString();
        EXPECT_EQ(columns(zhang, {"km2yyksrq", "km2hgsj"}), QStringList({"NULL", "NULL"}))
            << c.what;
    }
}

TEST_P(ExamImport, OperatorOfOneBranchImportsOnlyItsStudents) {
    const ImportReport r =
        run({{"440106199505050505", "王五", "科目1", "预约考试", "2024-05-01", "是"}}, "总校区");
    EXPECT_EQ(reasonsOf(r), QStringList({"2:学员不属于本分校（总校区）"}));
}

TEST_P(ExamImport, IdNumberStoredAsANumberIsExplained) {
    Sheet s = sheetOf(kExamCaptions, {{"", "张三", "科目1", "预约考试", "2024-05-01", "是"}});
    // Row 1 is the first data row, because sheetOf puts the captions in row 0. A double cannot
    // hold all 18 digits of the ID, so a number cell is refused with advice to enter it as text.
    s.set(1, 0, SheetCell::makeNumber(440106199001011234.0));
    // The scope has no import date, since an exam import is not shown needing one.
    const ImportReport r = importSheet(ImportKind::ExamResults, env->db(), s, {"所有分校", {}});
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_TRUE(r.problems[0].reason.contains(QStringLiteral("请以文本格式输入")));
}

QV_BOTH_BACKENDS(ExamImport);

// ---- licence classes --------------------------------------------------------------------

class LicenceClassImport : public BackendTest {};

TEST_P(LicenceClassImport, ReplacesClassesUpToTheFirstEmptyFirstCell) {
    // The existing C1 class has fee 100 and sx 4; after the import only the two imported classes
    // remain.
    Query old(env->db(), "insert into jx_xxcxb(xxcx,sfbz,bz,sx) values(:x,:s,:b,:sx)");
    old.bind(":x", QStringLiteral("C1")).bindMoney(":s", Money::fromCents(10000));
    old.bind(":b", QStringLiteral("旧")).bind(":sx", 4);
    ASSERT_TRUE(old.exec());

    // " C1 " is stored trimmed. The empty first cell in the third row ends the import, so A1 after
    // it is not imported.
    Sheet s = sheetOf({"学习车型", "收费标准", "备注"}, {{" C1 ", "", "小型汽车手动挡"},
                                                         {"C2", "4200.5", ""},
                                                         {"", "1", "停在这里"},
                                                         {"A1", "9000", "不会导入"}});
    // The C1 fee is given as a number cell of 3800, so the fee is read from both number cells and
    // text.
    s.set(1, 1, SheetCell::makeNumber(3800));
    const ImportReport r = importSheet(ImportKind::LicenceClasses, env->db(), s, {});
    ASSERT_TRUE(r.ok()) << reasonsOf(r).join('\n').toStdString() << r.failure.toStdString();
    EXPECT_EQ(r.imported, 2);
    // Licence classes report plain success without a count, unlike the other kinds.
    EXPECT_EQ(importMessage(ImportKind::LicenceClasses, r), QStringLiteral("导入成功！"));

    Query q(env->db(), "select xxcx,sfbz,bz from jx_xxcxb order by xxcx");
    ASSERT_TRUE(q.exec());
    QStringList rows;
    while (q.next()) rows << q.text("xxcx") + "|" + q.money("sfbz").toText() + "|" + q.text("bz");
    EXPECT_EQ(rows, QStringList({"C1|3800|小型汽车手动挡", "C2|4200.5|"}));
}

TEST_P(LicenceClassImport, FeeThatIsNoNumberImportsNothing) {
    const Sheet s =
        sheetOf({"学习车型", "收费标准", "备注"}, {{"C1", "100", ""}, {"C2", "四千", ""}});
    const ImportReport r = importSheet(ImportKind::LicenceClasses, env->db(), s, {});
    // The bad fee is named with its row, and C1 on row 2 is not written either.
    EXPECT_EQ(reasonsOf(r), QStringList({"3:收费标准“四千”不是数字"}));
    EXPECT_EQ(count(env->db(), "select count(*) from jx_xxcxb"), 0);
}

QV_BOTH_BACKENDS(LicenceClassImport);

TEST(ImportCells, DatesAreTakenFromDateCellsAndTypedText) {
    struct Case {
        SheetCell cell;
        std::optional<QDate> date;
    };
    // An empty or blank cell gives an empty QDate rather than nullopt, so it counts as no date
    // rather than a bad one. Text may use -, / or . with one-digit month and day, and any time
    // part is dropped. An impossible date, a day-first date and a number cell all give nullopt.
    const std::vector<Case> cases = {
        {SheetCell(), QDate()},
        {SheetCell::makeText("  "), QDate()},
        {SheetCell::makeText("2024-05-10"), QDate(2024, 5, 10)},
        {SheetCell::makeText("2024-5-1"), QDate(2024, 5, 1)},
        {SheetCell::makeText("2024/05/10"), QDate(2024, 5, 10)},
        {SheetCell::makeText("2024.5.10"), QDate(2024, 5, 10)},
        {SheetCell::makeText("2024-05-10 08:30:00"), QDate(2024, 5, 10)},
        {SheetCell::makeDate(QDateTime(QDate(2023, 1, 2), QTime(0, 0))), QDate(2023, 1, 2)},
        {SheetCell::makeText("2024-02-30"), std::nullopt},
        {SheetCell::makeText("10/05/2024"), std::nullopt},
        {SheetCell::makeNumber(45422), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cellDate(c.cell), c.date) << c.cell.toText().toStdString();
}
