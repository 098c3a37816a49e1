/*
 * Tests that importing a student workbook into xjx_xyb works as expected, run for each backend
 * through the parameterised fixture. Each test builds a Sheet from Row values, or writes and reads
 * back a real .xls file. It then calls importSheet with an operator branch, an import date and an
 * operator ID, and checks the report's problems, imported count, failure text and message, and the
 * stored rows. SetUp seeds one class type, one branch and one registered student, so a database
 * with nothing imported holds exactly one student. Problems name sheet rows from 1: row 1 is the
 * captions, so the first data row is reported as 2.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlRecord>
#include <functional>

#include "grid_models.h"
#include "imports/import_kinds.h"
#include "printing/export/biff2_writer.h"
#include "printing/export/sheet.h"
#include "students/student_record.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::sheets;
using namespace qv::imports;
using qv::test::BackendTest;

namespace {

// The captions come from the import layout itself, so the test sheets match whatever layout
// importSheet checks; WrongLayoutIsRefusedByItsCaptions changes one of them on purpose.
const QStringList kCaptions = importLayout(ImportKind::Students).captions;

// One row of the workbook, by default a good one apart from the name and ID number.
struct Row {
    QString name, id, sex, birth;
    // These defaults make a row pass every check once a name and a valid ID are given; the fee
    // 3800 equals the price seeded for 普通班 in SetUp.
    QString phone = "13800138000", licence = "C1", classType, fee = "3800";
    QString enrolled = "2024-06-01", branch = "总校区", address, fileNo, remark;
    // In the order of the captions.
    QStringList cells() const {
        // The index here is the column: 1 is the ID, 7 the tuition and 8 the enrolment date, which
        // the tests overwrite with typed cells and check by index.
        return {name, id,       sex,    birth,   phone,  licence, classType,
                fee,  enrolled, branch, address, fileNo, remark};
    }
};

// A default Row with only the name and ID number filled in.
Row student(const QString &name, const QString &id) {
    Row r;
    r.name = name;
    r.id = id;
    return r;
}

// Clears every default field too, so sheetOf writes no cell at all for this row and the import
// sees it as a blank row.
Row blankRow() {
    Row r;
    // Chained assignment: all five fields end up as null strings.
    r.phone = r.licence = r.fee = r.enrolled = r.branch = QString();
    return r;
}

// Row 0 gets the captions and Row i goes to sheet row i + 1; an empty field leaves its cell unset
// instead of holding empty text, which is how a cleared field reaches the import as a missing
// value.
Sheet sheetOf(const std::vector<Row> &rows, const QStringList &captions = kCaptions) {
    Sheet s;
    for (int c = 0; c < captions.size(); ++c) s.set(0, c, SheetCell::makeText(captions[c]));
    for (size_t r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows[r].cells();
        for (int c = 0; c < cells.size(); ++c)
            if (!cells[c].isEmpty()) s.set(int(r) + 1, c, SheetCell::makeText(cells[c]));
    }
    return s;
}

QStringList reasonsOf(const ImportReport &r) {
    QStringList out;
    // Folds each problem into "row:reason", so a whole report compares as one QStringList.
    for (const auto &p : r.problems) out << QStringLiteral("%1:%2").arg(p.row).arg(p.reason);
    return out;
}

// The stored row, column names in lower case; NULL shown as "NULL", dates as yyyy-MM-dd,
// amounts as plain numbers.
QMap<QString, QString> stored(const Db &db, const QString &sfzh) {
    // Looks the student up by ID number as it is stored, so the case of a final x matters here.
    Query q(db, "select * from xjx_xyb where sfzh= :s");
    q.bind(":s", sfzh);
    QMap<QString, QString> m;
    // No row, or a failed query, gives an empty map; value() then returns an empty string for
    // every key, so each expectation fails visibly rather than the test crashing.
    if (!q.exec() || !q.next()) return m;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        // Lower-casing the field name keeps the map's keys independent of the case in which the
        // backend reports column names.
        const QString c = rec.fieldName(i).toLower();
        // NULL is tested before any formatting, so an unset date or amount reads "NULL" rather
        // than a formatted value; that is why km1bkje1 is expected as "NULL" while km2bkje1 is
        // "0".
        if (q.value(i).isNull())
            m.insert(c, "NULL");
        else if (c == "bmrq" || (c.startsWith("km") && c.contains("rq")))
            m.insert(c, q.date(c));
        else if (c.endsWith("je"))
            m.insert(c, q.money(c).toText());
        else
            m.insert(c, q.text(c));
    }
    return m;
}

// Returns the first column of the first row as an int, or -1 when there is no row.
int count(const Db &db, const QString &sql) {
    Query q(db, sql);
    // EXPECT rather than ASSERT, because an ASSERT cannot return from a function that returns int;
    // a failed query is reported and the call still yields -1.
    EXPECT_TRUE(q.exec()) << q.error().toStdString();
    return q.next() ? q.value(0).toInt() : -1;
}

}  // namespace

class StudentImport : public BackendTest {
protected:
    // When env is null no backend is available and nothing is seeded; the tests rely on
    // BackendTest for that case.
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        Query classType(env->db(), "insert into jx_bjb(bjmc,dj) values(:b,:d)");
        // Class type 普通班 at 380000 cents, that is 3800.00, the same as the Row default fee.
        classType.bind(":b", QStringLiteral("普通班")).bindMoney(":d", Money::fromCents(380000));
        ASSERT_TRUE(classType.exec());
        // 东校区 is the second branch, used as the operator's branch and as a branch named in cells.
        Query branch(env->db(), "insert into jx_dwmcb(dwmc) values(:d)");
        branch.bind(":d", QStringLiteral("东校区"));
        ASSERT_TRUE(branch.exec());
        // The one student every test starts with; its ID ends in a capital X, and the tests type a
        // lower-case x to check that the match ignores case.
        Query registered(env->db(), "insert into xjx_xyb(xyxm,sfzh,fxmc) values(:n,:s,:f)");
        registered.bind(":n", QStringLiteral("张三")).bind(":s", kRegistered);
        registered.bind(":f", QStringLiteral("总校区"));
        ASSERT_TRUE(registered.exec());
    }
    // The default branch 所有分校 stands for an operator of all branches. The operator ID op01 is
    // stored as czy.
    ImportReport run(const Sheet &s, const QString &branch = "所有分校") {
        return importSheet(ImportKind::Students, env->db(), s,
                           {branch, QDate(2024, 6, 10), QStringLiteral("op01")});
    }
    // Every count in these tests is this total, so 1 means nothing was imported.
    int students() { return count(env->db(), "select count(*) from xjx_xyb"); }

    const QString kRegistered = QStringLiteral("11010119900307123X");
};

TEST_P(StudentImport, GoodFileGoesInAsTheEditorWouldSaveIt) {
    Row wang = student("王小明", "440106199806152315");
    wang.classType = "普通班";
    wang.address = "广州市天河区体育西路1号";
    wang.fileNo = "DA2024001";
    wang.remark = "老学员介绍";
    // A lower-case final x; it is stored as typed, not upper-cased.
    Row chen = student("陈丽", "44011120000101882x");
    chen.licence = "C2";
    chen.fee = "4200.5";
    // A date with slashes and no leading zeros is accepted and stored as 2024-06-03.
    chen.enrolled = "2024/6/3";
    // Only 15 characters, so sex and birth date have to be typed.
    Row liu = student("刘建华", "440106750512123");
    liu.sex = "男";
    liu.birth = "1975-5-12";
    liu.branch = "东校区";
    // A typed sex and birth date stand even beside an 18-digit number.
    Row zhou = student("周敏", "440106199001011211");
    // The ID's 17th digit is 1 and its birth digits read 19900101, which would give 男 and
    // 1990-01-01; the typed 女 and 1990-01-02 are kept instead.
    zhou.sex = "女";
    zhou.birth = "1990-01-02";

    // Sheet rows 1 to 5: wang, blank, chen, liu, zhou. The blank row is skipped, which is why only
    // 4 students are imported.
    Sheet s = sheetOf({wang, blankRow(), chen, liu, zhou});
    // Wang's tuition and enrolment date are replaced by a number cell and a date cell, so typed
    // cells are checked as well as text cells; both still store as 3800 and 2024-06-01.
    s.set(1, 7, SheetCell::makeNumber(3800));
    s.set(1, 8, SheetCell::makeDate(QDateTime(QDate(2024, 6, 1), QTime(0, 0))));
    const ImportReport r = run(s);
    ASSERT_TRUE(r.ok()) << reasonsOf(r).join('\n').toStdString() << r.failure.toStdString();
    EXPECT_EQ(r.imported, 4);
    EXPECT_EQ(importMessage(ImportKind::Students, r), QStringLiteral("成功导入4条学员记录！"));
    // One seeded student plus the 4 imported.
    EXPECT_EQ(students(), 5);

    auto w = stored(env->db(), "440106199806152315");
    // Sex and birth date are derived from the 18-digit ID 440106199806152315: digits 7 to 14 give
    // 19980615, and the 17th digit, 1, is odd and gives 男.
    const QMap<QString, QString> expected = {{"xyxm", "王小明"},
                                             {"pyzjh", "wxm"},
                                             {"xb", "男"},
                                             {"csrq", "1998-06-15"},
                                             {"lxdh", "13800138000"},
                                             {"bkcx", "C1"},
                                             {"bjmc", "普通班"},
                                             {"xfje", "3800"},
                                             {"bmrq", "2024-06-01"},
                                             {"fxmc", "总校区"},
                                             {"jtaddr", "广州市天河区体育西路1号"},
                                             {"dabh", "DA2024001"},
                                             {"bzsm", "老学员介绍"},
                                             {"czy", "op01"},
                                             // Nothing paid: the whole tuition is owed.
                                             {"yfkje", "0"},
                                             {"qkje", "3800"},
                                             {"bkje", "0"},
                                             {"qtje", "0"},
                                             {"tjje", "0"},
                                             // The editor's values for boxes left empty.
                                             {"sffk", "否"},
                                             {"sflq", "否"},
                                             {"sftx", "否"},
                                             {"tcjs2", "否"},
                                             {"tcjs3", "否"},
                                             {"sftj", "是"},
                                             {"sfwd", ""},
                                             {"gddh", ""},
                                             {"jlxm", ""},
                                             {"jszcbrq", ""},
                                             {"km4bkyy2", "0"},
                                             {"km1yyksrq", "NULL"},
                                             {"km1slrq", "NULL"},
                                             {"km1bkje1", "NULL"},
                                             {"km2bkje1", "0"},
                                             {"km1hgsj", "NULL"},
                                             {"rs", "1"}};
    // Only the listed columns are compared; others in the row are not checked.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(w.value(it.key()), it.value()) << it.key().toStdString();

    auto c = stored(env->db(), "44011120000101882x");  // stored as typed
    EXPECT_EQ(c.value("pyzjh"), "cl");
    EXPECT_EQ(c.value("xb"), "女");  // 17th digit 2
    EXPECT_EQ(c.value("csrq"), "2000-01-01");
    EXPECT_EQ(c.value("bkcx"), "C2");
    EXPECT_EQ(c.value("xfje"), "4200.5");
    EXPECT_EQ(c.value("qkje"), "4200.5");
    EXPECT_EQ(c.value("bmrq"), "2024-06-03");
    EXPECT_EQ(c.value("bjmc"), "");

    auto l = stored(env->db(), "440106750512123");  // 15 characters derive nothing
    EXPECT_EQ(l.value("xb"), "男");
    EXPECT_EQ(l.value("csrq"), "1975-05-12");
    EXPECT_EQ(l.value("fxmc"), "东校区");

    auto z = stored(env->db(), "440106199001011211");
    EXPECT_EQ(z.value("xb"), "女");
    EXPECT_EQ(z.value("csrq"), "1990-01-02");

    // The enrolment date compares as a date on either backend.
    Query on(env->db(), "select count(*) from xjx_xyb where bmrq= :d");
    // Bound as a QDate, not as text. Wang, liu and zhou were enrolled on 2024-06-01, so the count
    // is 3; chen's date is 2024-06-03 and the seeded student has none.
    on.bindDate(":d", QDate(2024, 6, 1));
    ASSERT_TRUE(on.exec() && on.next());
    EXPECT_EQ(on.value(0).toInt(), 3);
    Query range(env->db(), "select xyxm from xjx_xyb where bmrq>= :a and bmrq<= :b order by xyxm");
    // Only chen's 2024-06-03 falls between 2024-06-02 and 2024-06-30.
    range.bindDate(":a", QDate(2024, 6, 2)).bindDate(":b", QDate(2024, 6, 30));
    ASSERT_TRUE(range.exec());
    ASSERT_TRUE(range.next());
    EXPECT_EQ(range.text("xyxm"), "陈丽");
    EXPECT_FALSE(range.next());

    // The editor opens an imported student and would save it as it stands.
    auto record = students::StudentRecord::load(env->db(), "440106199806152315");
    ASSERT_TRUE(record.ok()) << record.message().toStdString();
    // check() runs the editor's own validation on the loaded record, so an imported row must pass
    // the same rules as a row saved by hand.
    EXPECT_TRUE(record->check().ok) << record->check().message.toStdString();
    EXPECT_EQ(record->value("bmrq"), "2024-06-01");
}

TEST_P(StudentImport, OneBadRowImportsNothingAndNamesTheRow) {
    struct Case {
        const char *what;
        Row bad;
        QString operatorBranch;
        QString reason;
    };
    // Each case starts from the valid row for 李四 and changes exactly one thing, so its single
    // problem comes from that change.
    auto with = [](std::function<void(Row &)> change) {
        Row r = student("李四", "440106199202023344");
        change(r);
        return r;
    };
    // Reasons are matched with contains, so some cases give only part of the message.
    const std::vector<Case> cases = {
        {"no name", with([](Row &r) { r.name.clear(); }), "所有分校", "姓名不能为空"},
        {"no ID number", with([](Row &r) { r.id.clear(); }), "所有分校", "身份证号不能为空"},
        {"17 characters", with([](Row &r) { r.id.chop(1); }), "所有分校",
         "身份证号“44010619920202334”长度应为15位或18位"},
        {"19 characters", with([](Row &r) { r.id += "5"; }), "所有分校", "长度应为15位或18位"},
        {"letters in it", with([](Row &r) { r.id = "44010619920202A344"; }), "所有分校",
         "只能由数字组成"},
        {"no real birth date", with([](Row &r) { r.id = "440106199213023344"; }), "所有分校",
         "身份证号440106199213023344中的出生日期不是有效日期"},
        {"ID twice in the file", with([](Row &r) { r.id = "440106199806152315"; }), "所有分校",
         "身份证号440106199806152315与第2行重复"},
        {"ID already registered", with([](Row &r) { r.id = "11010119900307123X"; }), "所有分校",
         "身份证号11010119900307123X已登记（学员“张三”）"},
        {"registered with a capital X", with([](Row &r) { r.id = "11010119900307123x"; }),
         "所有分校", "已登记（学员“张三”）"},
        {"sex neither 男 nor 女", with([](Row &r) { r.sex = "M"; }), "所有分校",
         "性别“M”应为“男”或“女”"},
        {"birth date not a date", with([](Row &r) { r.birth = "1992-02-30"; }), "所有分校",
         "出生日期“1992-02-30”不是日期"},
        {"no phone", with([](Row &r) { r.phone.clear(); }), "所有分校", "联系电话不能为空"},
        {"no licence class", with([](Row &r) { r.licence.clear(); }), "所有分校",
         "报考车型不能为空"},
        {"unknown licence class", with([](Row &r) { r.licence = "C9"; }), "所有分校",
         "报考车型“C9”不在报考车型列表中"},
        {"unknown class type", with([](Row &r) { r.classType = "VIP班"; }), "所有分校",
         "班型“VIP班”不存在"},
        {"no tuition", with([](Row &r) { r.fee.clear(); }), "所有分校", "学费不能为空"},
        {"tuition not a number", with([](Row &r) { r.fee = "三千"; }), "所有分校",
         "学费“三千”不是数字"},
        {"tuition 0", with([](Row &r) { r.fee = "0.00"; }), "所有分校", "学费不能为0"},
        {"negative tuition", with([](Row &r) { r.fee = "-100"; }), "所有分校", "学费不能为负数"},
        {"no enrolment date", with([](Row &r) { r.enrolled.clear(); }), "所有分校",
         "报名日期不能为空"},
        {"enrolment date not a date", with([](Row &r) { r.enrolled = "6月1日"; }), "所有分校",
         "报名日期“6月1日”不是日期（应为yyyy-MM-dd）"},
        {"branch 所有分校", with([](Row &r) { r.branch = "所有分校"; }), "所有分校",
         "驾校名称不能为所有分校"},
        {"unknown branch", with([](Row &r) { r.branch = "西区"; }), "所有分校",
         "驾校名称“西区”不存在"},
        {"no branch for an operator of all branches", with([](Row &r) { r.branch.clear(); }),
         "所有分校", "驾校名称不能为空"},
        {"another branch than the operator's", with([](Row &r) { r.branch = "总校区"; }), "东校区",
         "只能导入本分校（东校区）的学员"},
        {"name too long", with([](Row &r) { r.name = QString(51, QChar(0x738B)); }), "所有分校",
         "姓名超过50个字符"},
    };
    // All cases share one database. The loop relies on each case importing nothing; otherwise the
    // good row would be registered after the first case and would fail in every later one.
    for (const Case &c : cases) {
        Row good = student("王小明", "440106199806152315");
        // For the operator of 东校区 the good row's default 总校区 would be refused too. With its branch
        // cleared it falls to the operator's branch and stays valid.
        if (c.operatorBranch == "东校区") good.branch.clear();
        const ImportReport r = run(sheetOf({good, c.bad}), c.operatorBranch);
        // Exactly one problem: the good row at sheet row 2 must raise none.
        ASSERT_EQ(r.problems.size(), 1u) << c.what << ": " << reasonsOf(r).join('\n').toStdString();
        // The bad row is the second data row, reported as row 3.
        EXPECT_EQ(r.problems[0].row, 3) << c.what;
        EXPECT_TRUE(r.problems[0].reason.contains(c.reason))
            << c.what << ": " << r.problems[0].reason.toStdString();
        EXPECT_EQ(r.imported, 0);
        EXPECT_EQ(students(), 1) << c.what;
        const QString message = importMessage(ImportKind::Students, r);
        EXPECT_TRUE(
            message.startsWith(QStringLiteral("以下1行数据有错误，没有导入任何数据：\n第3行：")))
            << c.what << ": " << message.toStdString();
    }
}

TEST_P(StudentImport, CorrectedFileGoesInAfterTheBadOne) {
    Row bad = student("李四", "440106199202023344");
    // A fee of 0 is the only fault in this file.
    bad.fee = "0";
    std::vector<Row> rows = {student("王小明", "440106199806152315"), bad,
                             student("陈丽", "440111200001018826")};
    ImportReport r = run(sheetOf(rows));
    EXPECT_EQ(reasonsOf(r), QStringList({"3:学费不能为0"}));
    EXPECT_EQ(importMessage(ImportKind::Students, r),
              QStringLiteral("以下1行数据有错误，没有导入任何数据：\n第3行：学费不能为0"));
    EXPECT_EQ(students(), 1);

    // The failed run stored nothing, so the corrected file imports all three rows: 1 + 3 = 4
    // students.
    rows[1].fee = "3600";
    r = run(sheetOf(rows));
    ASSERT_TRUE(r.ok()) << reasonsOf(r).join('\n').toStdString() << r.failure.toStdString();
    EXPECT_EQ(r.imported, 3);
    EXPECT_EQ(students(), 4);
    // Nothing was paid, so the owed amount equals the corrected tuition of 3600.
    EXPECT_EQ(stored(env->db(), "440106199202023344").value("qkje"), "3600");

    // The same file again: every student is registered by now.
    r = run(sheetOf(rows));
    // Third run: each row is now refused as registered, naming the student stored under that ID.
    EXPECT_EQ(reasonsOf(r), QStringList({"2:身份证号440106199806152315已登记（学员“王小明”）",
                                         "3:身份证号440106199202023344已登记（学员“李四”）",
                                         "4:身份证号440111200001018826已登记（学员“陈丽”）"}));
    EXPECT_EQ(students(), 4);
}

TEST_P(StudentImport, EveryBadRowIsListed) {
    // This row has no name, but its ID still counts when later rows are checked for duplicates.
    Row noName = student("", "440106199806152315");
    Row twice = student("陈丽", "440106199806152315");
    // Row 4 gets two problems, a duplicate of row 2 and a bad fee. The message counts rows, so 4
    // problems on rows 2, 4 and 5 read as 3 rows.
    twice.fee = "abc";
    Row registered = student("张三", kRegistered);
    const ImportReport r =
        run(sheetOf({noName, student("刘建华", "440106750512123"), twice, registered}));
    EXPECT_EQ(
        reasonsOf(r),
        QStringList({"2:姓名不能为空", "4:身份证号440106199806152315与第2行重复",
                     "4:学费“abc”不是数字", "5:身份证号11010119900307123X已登记（学员“张三”）"}));
    EXPECT_TRUE(
        importMessage(ImportKind::Students, r).startsWith("以下3行数据有错误，没有导入任何数据："));
    EXPECT_EQ(students(), 1);
}

TEST_P(StudentImport, OperatorOfOneBranchImportsIntoItsOwnBranchOnly) {
    Row own = student("王小明", "440106199806152315");
    own.branch.clear();  // an empty cell means the operator's branch
    Row named = student("陈丽", "440111200001018826");
    named.branch = "东校区";
    // The operator belongs to 东校区; an empty cell and a cell naming 东校区 both store 东校区.
    ImportReport r = run(sheetOf({own, named}), "东校区");
    ASSERT_TRUE(r.ok()) << reasonsOf(r).join('\n').toStdString();
    EXPECT_EQ(stored(env->db(), "440106199806152315").value("fxmc"), "东校区");
    EXPECT_EQ(stored(env->db(), "440111200001018826").value("fxmc"), "东校区");

    // Keeps the default 总校区, a branch other than the operator's.
    Row other = student("刘建华", "440106750512123");
    other.sex = "男";
    r = run(sheetOf({other}), "东校区");  // 总校区 in the cell
    EXPECT_EQ(reasonsOf(r), QStringList({"2:只能导入本分校（东校区）的学员"}));

    // An operator of all branches places each student where the cell says.
    Row east = student("周敏", "440106199001011221");
    east.branch = "东校区";
    // The refused run above stored nothing, so the same row imports here for the operator of all
    // branches.
    r = run(sheetOf({other, east}));
    ASSERT_TRUE(r.ok()) << reasonsOf(r).join('\n').toStdString();
    EXPECT_EQ(stored(env->db(), "440106750512123").value("fxmc"), "总校区");
    EXPECT_EQ(stored(env->db(), "440106199001011221").value("fxmc"), "东校区");
}

TEST_P(StudentImport, WrongLayoutIsRefusedByItsCaptions) {
    QStringList captions = kCaptions;
    // Index 7 is the eighth column; the message numbers columns from 1 and reports the fault on
    // row 1, the caption row.
    captions[7] = QStringLiteral("学费金额");
    const ImportReport r = run(sheetOf({student("王小明", "440106199806152315")}, captions));
    EXPECT_EQ(reasonsOf(r), QStringList({"1:第8列标题应为“学费”，不是“学费金额”"}));
    EXPECT_EQ(students(), 1);
}

TEST_P(StudentImport, IdNumberStoredAsANumberIsExplained) {
    // The ID text is left empty so that the number cell set next is the only ID cell.
    Sheet s = sheetOf({student("王小明", "")});
    // 440106199806152315 is above 2^53, so a double cannot hold all 18 digits exactly; the import
    // refuses the number and asks for text.
    s.set(1, 1, SheetCell::makeNumber(440106199806152315.0));
    const ImportReport r = run(s);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_TRUE(r.problems[0].reason.contains(QStringLiteral("请以文本格式输入")));
}

// The database refusing the last row leaves none of the rows before it.
TEST_P(StudentImport, RefusedWriteRollsBackTheWholeFile) {
    // One backend gets a trigger with raise(abort), the other a plpgsql function and trigger; both
    // refuse only the insert of the third row's ID.
    const QStringList refuse =
        GetParam() == Backend::Sqlite
            ? QStringList{"create trigger refuse before insert on xjx_xyb when "
                          "new.sfzh='440106750512123' begin select raise(abort,'refused by "
                          "trigger'); end"}
            : QStringList{"create function refuse() returns trigger language plpgsql as $$ begin "
                          "if new.sfzh='440106750512123' then raise exception 'refused by "
                          "trigger'; end if; return new; end $$",
                          "create trigger refuse before insert on xjx_xyb for each row execute "
                          "function refuse()"};
    for (const QString &sql : refuse) ASSERT_TRUE(execSql(env->db(), sql).ok);
    Row last = student("刘建华", "440106750512123");
    const ImportReport r = run(sheetOf(
        {student("王小明", "440106199806152315"), student("陈丽", "440111200001018826"), last}));
    // Every row passes validation; the refusal comes from the write and is reported in failure,
    // not as a row problem.
    EXPECT_TRUE(r.problems.empty());
    EXPECT_TRUE(r.failure.contains("refused by trigger")) << r.failure.toStdString();
    EXPECT_EQ(r.imported, 0);
    // The first two inserts were rolled back with the third, leaving only the seeded student.
    EXPECT_EQ(students(), 1);
}

// A workbook written by the file export reads back and imports: IDs and phone numbers
// as text, the tuition as a number cell.
TEST_P(StudentImport, WorkbookFromTheFileExportImports) {
    // The tuition values are numbers while the IDs and phone numbers are strings, so the written
    // workbook holds number cells and text cells.
    std::unique_ptr<QStandardItemModel> grid(test::gridModel(kCaptions, {{"王小明",
                                                                          "440106199806152315",
                                                                          {},
                                                                          {},
                                                                          "13800138000",
                                                                          "C1",
                                                                          "普通班",
                                                                          3800,
                                                                          "2024-06-01",
                                                                          "总校区",
                                                                          {},
                                                                          "DA1",
                                                                          {}},
                                                                         {"陈丽",
                                                                          "440111200001018826",
                                                                          {},
                                                                          {},
                                                                          "13912345678",
                                                                          "C2",
                                                                          {},
                                                                          4200.5,
                                                                          "2024-06-03",
                                                                          "总校区",
                                                                          {},
                                                                          {},
                                                                          {}}}));
    const QString file = QDir(env->home()).filePath("学员.xls");
    ASSERT_TRUE(writeBiff2(*grid, {}, file).ok);
    auto sheet = readFirstWorksheet(file);
    ASSERT_TRUE(sheet.ok()) << sheet.message().toStdString();
    // The tuition arrives as a number cell after the round trip through the file.
    EXPECT_EQ(sheet->cell(1, 7).kind, SheetCell::Kind::Number);
    const ImportReport r = run(*sheet);
    ASSERT_TRUE(r.ok()) << reasonsOf(r).join('\n').toStdString() << r.failure.toStdString();
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(stored(env->db(), "440111200001018826").value("xfje"), "4200.5");
    EXPECT_EQ(stored(env->db(), "440106199806152315").value("lxdh"), "13800138000");
}

// A long file: the registered numbers are found wherever their rows are, among thousands
// of new ones, and each is named on its own row with the name it is registered under.
TEST_P(StudentImport, RegisteredNumbersAreFoundAnywhereInALongFile) {
    const int kRows = 2600;
    // 14 fixed digits plus i zero-padded to 4, for example idOf(777) is 440106199001010777, a
    // valid 18-digit ID.
    auto idOf = [](int i) {
        return QStringLiteral("44010619900101%1").arg(i, 4, 10, QLatin1Char('0'));
    };
    std::vector<Row> rows;
    for (int i = 0; i < kRows; ++i)
        rows.push_back(student(QStringLiteral("学员%1").arg(i), idOf(i)));
    // Registered: early, late in the first thousands, in the last rows, and a final x typed
    // in the other case than the stored one.
    const struct {
        int index;
        QString registeredAs, name;
    } registered[] = {{0, idOf(0), "甲"},       {777, idOf(777), "乙"},
                      {1999, idOf(1999), "丙"}, {2000, idOf(2000), "丁"},
                      {2599, idOf(2599), "戊"}, {2301, "44010619900101230X", "己"}};
    // Row 2301 is typed with a lower-case x and registered below with a capital X.
    rows[2301].id = "44010619900101230x";
    // One prepared insert is rebound and run again for each registered student.
    Query add(env->db(), "insert into xjx_xyb(xyxm,sfzh,fxmc) values(:n,:s,:f)");
    for (const auto &r : registered) {
        add.bind(":n", r.name).bind(":s", r.registeredAs).bind(":f", QStringLiteral("总校区"));
        ASSERT_TRUE(add.exec()) << add.error().toStdString();
    }
    const ImportReport r = run(sheetOf(rows));
    // Each reported row is the index plus 2, and the list follows sheet order, so 2301 comes
    // before 2599. The ID shown is the stored one, with its capital X.
    EXPECT_EQ(reasonsOf(r), QStringList({"2:身份证号440106199001010000已登记（学员“甲”）",
                                         "779:身份证号440106199001010777已登记（学员“乙”）",
                                         "2001:身份证号440106199001011999已登记（学员“丙”）",
                                         "2002:身份证号440106199001012000已登记（学员“丁”）",
                                         "2303:身份证号44010619900101230X已登记（学员“己”）",
                                         "2601:身份证号440106199001012599已登记（学员“戊”）"}));
    // The one seeded student plus the six registered here; none of the 2600 rows were imported.
    EXPECT_EQ(students(), 1 + 6);
}

// Instantiates the parameterised suite, so GetParam() tells the backends apart, as the trigger
// test does.
QV_BOTH_BACKENDS(StudentImport);
