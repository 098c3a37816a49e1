// The student editor's rules without the window: checks, the row written with its
// empty-value rules, replacement, carried-over columns, the one-transaction save,
// remembered values, photos and pass dates.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <functional>

#include "app/lookups.h"
#include "student_support.h"
#include "students/student_record.h"

using namespace qv;
using namespace qv::students;
using qv::test::BackendTest;
using qv::test::countWhere;
using qv::test::run;
using qv::test::saveRequest;
using qv::test::storedRow;
using qv::test::validStudent;

namespace {
const QString kId = QStringLiteral("110101199003071234");

QString dateOf(const QVariant &v) {
    return dbv::dateText(v);
}
}  // namespace

TEST(StudentRecordRules, IdNumberOfEighteenCharactersGivesSexAndBirthDate) {
    struct Case {
        QString id;
        std::optional<QString> sex;
        QString birth;
    };
    const Case cases[] = {
        {"11010119900307124X", "女", "1990-03-07"}, {"110101199003071234", "男", "1990-03-07"},
        {"320102200512310020", "女", "2005-12-31"}, {"320102200512310090", "男", "2005-12-31"},
        {"110101900307123", std::nullopt, {}},      // 15 characters: nothing derived
        {"11010119900307123", std::nullopt, {}},    // 17
        {"1101011990030712345", std::nullopt, {}},  // 19
        {"1101011990030712X4", std::nullopt, {}},   // 17th is no digit
    };
    for (const Case &c : cases) {
        const auto d = deriveFromId(c.id);
        ASSERT_EQ(d.has_value(), c.sex.has_value()) << c.id.toStdString();
        if (!d) continue;
        EXPECT_EQ(d->sex, *c.sex) << c.id.toStdString();
        EXPECT_EQ(d->birthDate, c.birth) << c.id.toStdString();
    }
}

TEST(StudentRecordRules, IdCardFieldsAreTrimmedAndTheBirthDateWrittenInChinese) {
    const IdCardTexts t =
        idCardTexts({"王小明       ", "2", "19900307", "北京市东城区  ", "11010119900307124X "});
    EXPECT_EQ(t.name, "王小明");
    EXPECT_EQ(t.sex, "女");
    EXPECT_EQ(t.birthDate, "1990年03月07日");
    EXPECT_EQ(t.address, "北京市东城区");
    EXPECT_EQ(t.idNumber, "11010119900307124X");
    EXPECT_EQ(idCardTexts({"a", "1", "20000101", "b", "c"}).sex, "男");
}

TEST(StudentRecordRules, EveryBoxButTheMakeUpFeeTotalIsInTheInsert) {
    QStringList written = insertColumns();
    written.removeAll("pyzjh");
    written.removeAll("czy");
    QStringList boxes;
    for (const EditorField &f : editorFields())
        if (f.storage != Storage::Shown) boxes << QString::fromLatin1(f.column);
    written.sort();
    boxes.sort();
    EXPECT_EQ(written, boxes);
    QStringList unique = insertColumns();
    EXPECT_EQ(unique.removeDuplicates(), 0);
    ASSERT_NE(fieldOfColumn("bkje"), nullptr);
    EXPECT_FALSE(insertColumns().contains("bkje"));
}

TEST(StudentRecordRules, ResetKeepsTheBoxesThatAreNotReset) {
    StudentRecord r = validStudent();
    for (const char *kept :
         {"sftj", "bjmc", "skfs", "fxmc", "sylx", "xxmc", "xmz", "nj", "bj", "tjr"})
        r.set(kept, QStringLiteral("v_") + kept);
    r.set("sflq", "是");
    r.set("km3bkyy2", "压线");
    r.set("qtje", "12");
    r.reset(QDate(2025, 1, 2));
    for (const EditorField &f : editorFields()) {
        const QString column = QString::fromLatin1(f.column);
        QString expected;
        if (f.reset == OnReset::Keep) expected = QStringLiteral("v_") + column;
        if (column == "bmrq") expected = "2025-01-02";
        if (column == "qtje") expected = "0";
        if (column == "sffk" || column == "sflq") expected = "否";
        EXPECT_EQ(r.value(column), expected) << f.control;
    }
}

TEST(StudentRecordRules, YesNoBoxesTakeTheirOwnValuesOnly) {
    const struct {
        const char *column, *value;
        QString message, control;  // empty message: accepted
    } cases[] = {
        {"xb", "男", {}, {}},
        {"xb", "女", {}, {}},
        {"xb", "", {}, {}},
        {"xb", "男生", "性别只能是“男”或“女”！", "ComboBox1"},
        {"xb", "M", "性别只能是“男”或“女”！", "ComboBox1"},
        {"sfwd", "是", {}, {}},
        {"sfwd", "否", {}, {}},
        {"sfwd", "", {}, {}},
        {"sfwd", "外地", "是否外地只能是“是”或“否”！", "ComboBox3"},
        {"sftj", "否", {}, {}},
        {"sftj", "已体检", "是否已体检只能是“是”或“否”！", "cbtj"},
    };
    for (const auto &c : cases) {
        StudentRecord r = test::validStudent();
        r.set(c.column, QString::fromUtf8(c.value));
        const Status s = r.check();
        EXPECT_EQ(s.ok, c.message.isEmpty()) << c.column << " " << c.value;
        EXPECT_EQ(s.message, c.message) << c.column << " " << c.value;
        EXPECT_EQ(s.control, c.control) << c.column << " " << c.value;
    }
}

class StudentRecordDb : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        test::installPlaceholder(env->home());
    }
    const Db &db() { return env->db(); }
    Status save(const StudentRecord &r, EditMode mode = EditMode::Add,
                const QString &changing = {}) {
        return r.save(db(), saveRequest(*env, mode, changing));
    }
    int students() { return countWhere(db(), "select count(*) from xjx_xyb"); }
};

TEST_P(StudentRecordDb, ChecksComeInOrderWithMessageAndControlAndWriteNothing) {
    struct Step {
        QString column, value;  // what the operator fills in before saving again
        QString message, control;
    };
    const Step steps[] = {
        {{}, {}, "是否发卡不能为空！", "cbfk"},
        {"sffk", "否", "姓名不能为空！", ""},
        {"xyxm", "张三", "报名日期不能为空！", ""},
        {"bmrq", "2024-03-06", "身份证号不能为空！", ""},
        {"sfzh", "11010119900307123", "身份证号长度应为15位或18位！", ""},
        {"sfzh", "1101011990030712345", "身份证号长度应为15位或18位！", ""},
        {"sfzh", "110101900307123", "报考车型不能为空！", "ComboBox2"},
        {"bkcx", "C1", "联系电话不能为空！", "Edit5"},
        {"lxdh", "13800000000", "分校名称不能为空！", "ComboBox29"},
        {"fxmc", "所有分校", "分校名称不能为所有分校！", "ComboBox29"},
        {"fxmc", "总校区", "学费不能为空！", "Edit8"},
        {"xfje", "0", "学费不能为0", "Edit8"},
        {"xfje", "0.00", "学费不能为0", "Edit8"},
    };
    StudentRecord r;
    for (const Step &s : steps) {
        if (!s.column.isEmpty()) r.set(s.column, s.value);
        const Status st = save(r);
        EXPECT_FALSE(st.ok) << s.message.toStdString();
        EXPECT_EQ(st.message, s.message);
        EXPECT_EQ(st.control, s.control) << s.message.toStdString();
        EXPECT_EQ(students(), 0);
        EXPECT_EQ(countWhere(db(), "select count(*) from x_xpb"), 0);
        EXPECT_EQ(countWhere(db(), "select count(*) from xjx_bzb"), 0);
    }
    r.set("xfje", "3000");
    ASSERT_TRUE(save(r).ok);
    // A 15-character number is accepted and derives nothing.
    const QVariantMap row = storedRow(db(), "110101900307123");
    EXPECT_EQ(row.value("xb").toString(), "");
    EXPECT_EQ(row.value("csrq").toString(), "");
}

TEST_P(StudentRecordDb, EveryBoxComesBackAsItWasSaved) {
    StudentRecord r = validStudent();
    int i = 0;
    for (const EditorField &f : editorFields()) {
        const QString column = QString::fromLatin1(f.column);
        ++i;
        switch (f.storage) {
            case Storage::Text:
                // Boxes with a date picker keep a date as typed.
                if (QStringList{"csrq", "crsj", "qcsj", "jszcbrq"}.contains(column))
                    r.set(column, QDate(2020, 1, 1).addDays(i).toString("yyyy/M/d"));
                // The yes/no boxes take their own values only.
                else if (column == "xb")
                    r.set(column, QStringLiteral("女"));
                else if (column == "sfwd" || column == "sftj")
                    r.set(column, QStringLiteral("否"));
                else if (column != "sfzh" && column != "fxmc" && column != "xyxm")
                    r.set(column, QStringLiteral("t%1").arg(i));
                break;
            case Storage::Date:
                r.set(column, QDate(2020, 1, 1).addDays(i).toString("yyyy-MM-dd"));
                break;
            case Storage::Amount:
            case Storage::AmountOrNull:
                r.set(column, QStringLiteral("%1.25").arg(i));
                break;
            case Storage::Shown:
                break;
        }
    }
    ASSERT_TRUE(save(r).ok);
    const auto loaded = StudentRecord::load(db(), kId);
    ASSERT_TRUE(loaded.ok()) << loaded.message().toStdString();
    for (const EditorField &f : editorFields()) {
        const QString column = QString::fromLatin1(f.column);
        if (f.storage == Storage::Shown) {
            EXPECT_EQ(loaded->value(column), "0") << f.column;  // a new student's make-up fees
            continue;
        }
        // What was paid, owed and taken for other fees follows the receipts (none yet),
        // whatever the boxes held.
        if (column == "yfkje" || column == "qtje") {
            EXPECT_EQ(loaded->value(column), "0") << f.column;
            continue;
        }
        if (column == "qkje") {
            EXPECT_EQ(loaded->value(column), r.value("xfje")) << f.column;
            continue;
        }
        EXPECT_EQ(loaded->value(column), r.value(column)) << f.column;
    }
    const QVariantMap row = storedRow(db(), kId);
    EXPECT_EQ(row.value("pyzjh").toString(), "zs");
    EXPECT_EQ(row.value("czy").toString(), "admin");
}

TEST_P(StudentRecordDb, EmptyBoxesAreWrittenByTheirKindsRule) {
    ASSERT_TRUE(save(validStudent()).ok);
    const QVariantMap row = storedRow(db(), kId);
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(dateOf(row.value("bmrq")), "2024-03-06");
    for (const EditorField &f : editorFields()) {
        const QString column = QString::fromLatin1(f.column);
        const QVariant v = row.value(column);
        if (column == "bmrq") continue;
        switch (f.storage) {
            case Storage::Date:
                EXPECT_TRUE(v.isNull()) << f.column;
                break;
            case Storage::AmountOrNull:
                EXPECT_TRUE(v.isNull()) << f.column;  // the subject-1 make-up fees
                break;
            case Storage::Amount:
            case Storage::Shown:
                if (column == "xfje" || column == "qkje") continue;
                EXPECT_FALSE(v.isNull()) << f.column;
                EXPECT_EQ(dbv::money(v), Money()) << f.column;
                break;
            case Storage::Text: {
                if (QStringList{"xyxm", "sfzh", "bkcx", "lxdh", "fxmc", "sffk", "sflq"}.contains(
                        column))
                    continue;
                EXPECT_FALSE(v.isNull()) << f.column;
                const QString expected = column == "km4bkyy2" ? "0" : "";
                EXPECT_EQ(v.toString(), expected) << f.column;
                break;
            }
        }
    }
    EXPECT_EQ(row.value("sffk").toString(), "否");
    EXPECT_EQ(row.value("sflq").toString(), "否");
    EXPECT_EQ(dbv::money(row.value("xfje")), Money::fromCents(300000));
    EXPECT_EQ(dbv::money(row.value("qkje")), Money::fromCents(300000));  // nothing paid yet
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(row.value(QStringLiteral("km%1hgsj").arg(n)).isNull());
    // Columns the editor does not write start with the table's defaults.
    EXPECT_EQ(row.value("sftx").toString(), "否");
    EXPECT_EQ(row.value("rs").toInt(), 1);
    // The list's "training not attended" condition finds the empty flag.
    EXPECT_EQ(countWhere(db(), "select count(*) from xjx_xyb where km1pxcjf= :e",
                         {{":e", QStringLiteral("")}}),
              1);
}

TEST_P(StudentRecordDb, AddingAnExistingIdNumberReplacesTheStudent) {
    ASSERT_TRUE(save(validStudent(kId, "张三")).ok);
    const QVariant firstIid = storedRow(db(), kId).value("iid");
    ASSERT_TRUE(save(validStudent(kId, "张三丰")).ok);
    EXPECT_EQ(students(), 1);
    const QVariantMap row = storedRow(db(), kId);
    EXPECT_EQ(row.value("xyxm").toString(), "张三丰");
    EXPECT_EQ(row.value("pyzjh").toString(), "zsf");
    EXPECT_NE(row.value("iid").toLongLong(), firstIid.toLongLong());
    EXPECT_EQ(countWhere(db(), "select count(*) from x_xpb"), 1);
}

TEST_P(StudentRecordDb, TheInitialsReadTheNamesFirstCharacterAsASurname) {
    const struct {
        const char *name, *initials;
    } cases[] = {
        {"曾国藩", "zgf"},    {"单田芳", "stf"}, {"仇英", "qy"}, {"查良镛", "zly"},
        {"区志坚", "ozj"},    {"翟志刚", "zzg"}, {"覃明", "qm"}, {"解缙", "xj"},
        {"长孙无忌", "zswj"}, {"尉迟恭", "ycg"}, {"乐嘉", "yj"}, {"朴槿惠", "pjh"},
        {"张曾", "zc"},       {"王单", "wd"},    {"尉缭", "wl"}, {"张三", "zs"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(save(validStudent(kId, QString::fromUtf8(c.name))).ok) << c.name;
        EXPECT_EQ(storedRow(db(), kId).value("pyzjh").toString(), QString::fromUtf8(c.initials))
            << c.name;
    }
}

TEST_P(StudentRecordDb, AChangeKeepsTheColumnsOtherWindowsOwn) {
    ASSERT_TRUE(save(validStudent()).ok);
    run(db(),
        "update xjx_xyb set sftx= :a, tcjs2= :b, tcjs3= :c, rs= :rs, km2hgsj= :h where sfzh= :s",
        {{":a", QStringLiteral("是")},
         {":b", QStringLiteral("是")},
         {":c", QStringLiteral("是")},
         {":rs", 3},
         {":h", QStringLiteral("2024-01-01")},
         {":s", kId}});
    {
        // A make-up fee taken at the fee window.
        Query q(db(), "insert into jx_fyb(djh,sfzh,zje,sfbk,sfzf) values('CW1',:s,:z,'是','否')");
        q.bindMoney(":z", Money::fromCents(12050)).bind(":s", kId);
        ASSERT_TRUE(q.exec());
    }
    StudentRecord changed = *StudentRecord::load(db(), kId);
    changed.set("lxdh", "13900000000");
    ASSERT_TRUE(save(changed, EditMode::Change, kId).ok);
    const QVariantMap row = storedRow(db(), kId);
    EXPECT_EQ(row.value("lxdh").toString(), "13900000000");
    EXPECT_EQ(row.value("sftx").toString(), "是");
    EXPECT_EQ(row.value("tcjs2").toString(), "是");
    EXPECT_EQ(row.value("tcjs3").toString(), "是");
    EXPECT_EQ(row.value("rs").toInt(), 3);
    EXPECT_EQ(dbv::money(row.value("bkje")), Money::fromCents(12050));
    // Pass dates are not carried: they follow the result boxes, and none says "是".
    EXPECT_TRUE(row.value("km2hgsj").isNull());
    EXPECT_EQ(students(), 1);
}

TEST_P(StudentRecordDb, AChangeCannotMoveTheStudentToAnotherIdNumber) {
    ASSERT_TRUE(save(validStudent()).ok);
    StudentRecord moved = *StudentRecord::load(db(), kId);
    moved.set("sfzh", "110101199003071250");
    const Status s = save(moved, EditMode::Change, kId);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.control, "Edit4");
    EXPECT_EQ(students(), 1);
    EXPECT_FALSE(storedRow(db(), kId).isEmpty());
}

TEST_P(StudentRecordDb, AFailedSaveLeavesEverythingAsItWas) {
    StudentRecord first = validStudent();
    first.set("km2bkksrq1", "2024-04-01");
    first.set("km2bkksjgf1", "是");
    first.set("xxmc", "城市职业学院");
    ASSERT_TRUE(save(first).ok);
    const QByteArray photo = "not a picture, but the bytes must survive";
    run(db(), "update x_xpb set xp= :xp where sfzh= :s", {{":xp", photo}, {":s", kId}});
    const QVariantMap before = storedRow(db(), kId);

    struct Case {
        const char *what;
        std::function<void(StudentRecord &)> change;
        QString message, control;
    };
    const Case cases[] = {
        {"a date box that is no date", [](StudentRecord &r) { r.set("km1bkksrq1", "2024-02-30"); },
         "“2024-02-30”不是正确的日期", "Edit15"},
        {"a hidden date box", [](StudentRecord &r) { r.set("km1jnzrq", "明天"); },
         "“明天”不是正确的日期", "Edit10"},
        {"an amount that is no number", [](StudentRecord &r) { r.set("km2bkje3", "12a"); },
         "“12a”不是正确的金额", "Edit47"},
        {"a failure after the row was replaced",
         [this](StudentRecord &) { ASSERT_TRUE(execSql(db(), "drop table xjx_bkyyb").ok); },
         {},
         {}},
    };
    for (const Case &c : cases) {
        StudentRecord r = *StudentRecord::load(db(), kId);
        r.set("xyxm", "李四");
        r.set("xxmc", "另一学院");
        r.set("km2bkksjgf1", "否");
        c.change(r);
        StudentRecord::SaveRequest request = saveRequest(*env, EditMode::Change, kId);
        request.photo = QByteArray("a new photo, stored only by a save that succeeds");
        const Status s = r.save(db(), request);
        EXPECT_FALSE(s.ok) << c.what;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(s.message, c.message) << c.what;
        }
        EXPECT_EQ(s.control, c.control) << c.what;
        EXPECT_EQ(storedRow(db(), kId), before) << c.what;
        EXPECT_EQ(countWhere(db(), "select count(*) from xjx_bzb where nr= :n",
                             {{":n", QStringLiteral("另一学院")}}),
                  0);
        Query p(db(), "select xp from x_xpb where sfzh= :s");
        p.bind(":s", kId);
        ASSERT_TRUE(p.exec() && p.next());
        EXPECT_EQ(p.value(0).toByteArray(), photo) << c.what;
    }
}

TEST_P(StudentRecordDb, CodeValuesAreRememberedOnceEachEmptyOnesToo) {
    StudentRecord r = validStudent();
    r.set("xxmc", "城市职业学院");
    r.set("nj", "2023级");
    r.set("tjr", "王五");
    ASSERT_TRUE(save(r).ok);
    ASSERT_TRUE(save(r).ok);
    struct Expect {
        QString bz, nr;
    };
    const Expect expected[] = {{"学校名称", "城市职业学院"},
                               {"系名", ""},
                               {"年级", "2023级"},
                               {"班级", ""},
                               {"推荐人", "王五"}};
    for (const Expect &e : expected)
        EXPECT_EQ(
            countWhere(db(), "select count(*) from xjx_bzb where bz= :bz and nr= :nr",
                       {{":bz", e.bz},
                        {":nr", e.nr.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(e.nr)}}),
            1)
            << e.bz.toStdString();
    EXPECT_EQ(countWhere(db(), "select count(*) from xjx_bzb"), 5);
    EXPECT_EQ(*lookups::codeValues(db(), "推荐人"), QStringList{"王五"});
    ASSERT_TRUE(forgetCodeValue(db(), "推荐人", "王五").ok);
    EXPECT_EQ(*lookups::codeValues(db(), "推荐人"), QStringList());
}

TEST_P(StudentRecordDb, OnlyTheFirstTwoMakeUpReasonsOfSubjectsOneToThreeAreRemembered) {
    StudentRecord r = validStudent();
    r.set("km2bkyy1", "倒库压线");
    r.set("km2bkyy3", "侧方停车出线");
    r.set("km1bkyy2", "倒库压线");
    r.set("km4bkyy1", "夜间灯光");
    ASSERT_TRUE(save(r).ok);
    ASSERT_TRUE(save(r).ok);
    auto reasons = [this](const QString &text) {
        return countWhere(db(), "select count(*) from xjx_bkyyb where bkyy= :b", {{":b", text}});
    };
    EXPECT_EQ(reasons("倒库压线"), 1);
    EXPECT_EQ(reasons("侧方停车出线"), 0);
    EXPECT_EQ(reasons("夜间灯光"), 0);
    // The four empty boxes among the six are remembered as one empty reason.
    EXPECT_EQ(countWhere(db(), "select count(*) from xjx_bkyyb"), 2);
}

TEST_P(StudentRecordDb, PassDatesFollowTheLastAttemptMarkedPassed) {
    using Marks = QList<QPair<QString, QString>>;
    struct Case {
        const char *what;
        Marks marks;
        std::array<const char *, 4> expected;  // nullptr: no pass date
    };
    const Case cases[] = {
        {"subject 3, make-up 2",
         {{"km3bkksrq2", "2024-05-10"}, {"km3bkksjgf2", "是"}},
         {nullptr, nullptr, "2024-05-10", nullptr}},
        {"subject 3, first attempt too",
         {{"km3yyksrq", "2024-04-01"},
          {"km3yyksjgf", "是"},
          {"km3bkksrq2", "2024-05-10"},
          {"km3bkksjgf2", "是"}},
         {nullptr, nullptr, "2024-05-10", nullptr}},
        {"subject 4, make-up 2",
         {{"km4bkksrq2", "2024-06-03"}, {"km4bkksjgf2", "是"}},
         {nullptr, nullptr, nullptr, "2024-06-03"}},
        {"subject 2, make-up 4 after a failed make-up 3",
         {{"km2bkksrq3", "2024-02-01"},
          {"km2bkksjgf3", "否"},
          {"km2bkksrq4", "2024-03-01"},
          {"km2bkksjgf4", "是"}},
         {nullptr, "2024-03-01", nullptr, nullptr}},
        {"subject 1, make-up 1 passed, make-up 2 failed",
         {{"km1bkksrq1", "2024-01-15"},
          {"km1bkksjgf1", "是"},
          {"km1bkksrq2", "2024-01-20"},
          {"km1bkksjgf2", "否"}},
         {"2024-01-15", nullptr, nullptr, nullptr}},
        {"a date typed another way",
         {{"km1yyksrq", "2024/1/5"}, {"km1yyksjgf", "是"}},
         {"2024-01-05", nullptr, nullptr, nullptr}},
        {"only 否 and blanks",
         {{"km2yyksrq", "2024-01-05"}, {"km2yyksjgf", "否"}, {"km3yyksjgf", ""}},
         {nullptr, nullptr, nullptr, nullptr}},
    };
    for (const Case &c : cases) {
        StudentRecord r = validStudent();
        for (const auto &[column, value] : c.marks) r.set(column, value);
        ASSERT_TRUE(save(r).ok) << c.what;
        const QVariantMap row = storedRow(db(), kId);
        for (int n = 0; n < 4; ++n) {
            const QVariant v = row.value(QStringLiteral("km%1hgsj").arg(n + 1));
            if (c.expected[n]) {
                EXPECT_EQ(v.toString(), c.expected[n]) << c.what << " subject " << n + 1;
            } else {
                EXPECT_TRUE(v.isNull()) << c.what << " subject " << n + 1;
            }
        }
    }
}

TEST_P(StudentRecordDb, TurningTheOnlyPassBackToFailedRemovesThePassDate) {
    StudentRecord r = validStudent();
    r.set("km1yyksrq", "2024-01-05");
    r.set("km1yyksjgf", "是");
    ASSERT_TRUE(save(r).ok);
    EXPECT_EQ(storedRow(db(), kId).value("km1hgsj").toString(), "2024-01-05");
    StudentRecord again = *StudentRecord::load(db(), kId);
    again.set("km1yyksjgf", "否");
    ASSERT_TRUE(save(again, EditMode::Change, kId).ok);
    EXPECT_TRUE(storedRow(db(), kId).value("km1hgsj").isNull());
}

TEST_P(StudentRecordDb, LoaderShowsStoredValuesAsText) {
    ASSERT_TRUE(save(validStudent()).ok);
    Query q(db(),
            "update xjx_xyb set km4bkksrq2= :d, km2bkksrq1= :d2, tjje= :t, km1bkje1= null where "
            "sfzh= :s");
    q.bindDate(":d", QDate(1899, 12, 30)).bindDate(":d2", QDate(2024, 7, 8));
    q.bindMoney(":t", Money::fromCents(5050)).bind(":s", kId);
    ASSERT_TRUE(q.exec()) << q.error().toStdString();
    const auto r = StudentRecord::load(db(), kId);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->value("km4bkksrq2"), "");
    EXPECT_EQ(r->value("km2bkksrq1"), "2024-07-08");
    EXPECT_EQ(r->value("tjje"), "50.5");
    EXPECT_EQ(r->value("km1bkje1"), "");
    EXPECT_EQ(r->value("xfje"), "3000");
    EXPECT_FALSE(StudentRecord::load(db(), "999").ok());
}

TEST_P(StudentRecordDb, ClassTypeSetsTheTuition) {
    run(db(), "insert into jx_bjb(bjmc,dj) values(:n,:d)",
        {{":n", QStringLiteral("标准班")}, {":d", 3800.5}});
    EXPECT_EQ(**lookups::classTypePrice(db(), "标准班"), "3800.5");
    EXPECT_EQ(**lookups::classTypePrice(db(), ""), "0");
    EXPECT_FALSE(lookups::classTypePrice(db(), "无此班型")->has_value());
    EXPECT_EQ(*lookups::classTypes(db()), QStringList{"标准班"});
}

TEST_P(StudentRecordDb, AStudentWithoutPhotoGetsThePlaceholderPicture) {
    ASSERT_TRUE(save(validStudent()).ok);
    const auto stored = loadPhoto(db(), kId);
    ASSERT_TRUE(stored.ok());
    QBuffer buffer(const_cast<QByteArray *>(&*stored));
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.read().size(), QSize(150, 200));

    // A photo of his own replaces it.
    QImage own(60, 80, QImage::Format_RGB32);
    own.fill(Qt::darkBlue);
    StudentRecord::SaveRequest request = saveRequest(*env, EditMode::Change, kId);
    request.photo = toJpeg(own);
    ASSERT_TRUE(StudentRecord(*StudentRecord::load(db(), kId)).save(db(), request).ok);
    EXPECT_EQ(*loadPhoto(db(), kId), request.photo);
    EXPECT_EQ(countWhere(db(), "select count(*) from x_xpb"), 1);
}

TEST_P(StudentRecordDb, WithoutThePlaceholderFileTheStudentIsSavedWithoutPhoto) {
    ASSERT_TRUE(QFile::remove(QDir(env->home()).filePath("zhaop.bmp")));
    const Status s = save(validStudent());
    ASSERT_TRUE(s.ok) << s.message.toStdString();
    EXPECT_EQ(students(), 1);
    EXPECT_EQ(storedRow(db(), kId).value("xyxm").toString(), "张三");
    EXPECT_EQ(countWhere(db(), "select count(*) from x_xpb"), 0);
    // A change is saved too, and a photo of his own is stored all the same.
    StudentRecord again = *StudentRecord::load(db(), kId);
    again.set("lxdh", "13911112222");
    ASSERT_TRUE(save(again, EditMode::Change, kId).ok);
    EXPECT_EQ(storedRow(db(), kId).value("lxdh").toString(), "13911112222");
    EXPECT_EQ(countWhere(db(), "select count(*) from x_xpb"), 0);
    QImage own(60, 80, QImage::Format_RGB32);
    own.fill(Qt::darkBlue);
    StudentRecord::SaveRequest request = saveRequest(*env, EditMode::Change, kId);
    request.photo = toJpeg(own);
    ASSERT_TRUE(again.save(db(), request).ok);
    EXPECT_EQ(*loadPhoto(db(), kId), request.photo);
}

TEST_P(StudentRecordDb, RegisteredStudentNamesWhoHoldsTheIdNumber) {
    const auto none = registeredStudent(db(), kId);
    ASSERT_TRUE(none.ok()) << none.message().toStdString();
    EXPECT_FALSE(none->has_value());
    ASSERT_TRUE(save(validStudent()).ok);
    const auto holder = registeredStudent(db(), kId);
    ASSERT_TRUE(holder.ok());
    ASSERT_TRUE(holder->has_value());
    EXPECT_EQ(**holder, "张三");
    EXPECT_FALSE(registeredStudent(db(), "110101199003071235")->has_value());
}

QV_BOTH_BACKENDS(StudentRecordDb);
