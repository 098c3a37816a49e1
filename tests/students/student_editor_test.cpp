// The student editor window as the student list opens it: the opening protocol, the
// rules that answer typing, the pickers, save and navigation, photos and devices.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "app/password.h"
#include "app/ui/pick_list.h"
#include "fake_camera.h"
#include "student_support.h"
#include "students/ui/photo_capture_window.h"
#include "students/ui/student_editor.h"
#include "students/ui/student_editor_launch.h"
#include "students/ui/student_list_window.h"

using namespace qv;
using namespace qv::students;
using qv::test::BackendTest;
using qv::test::countWhere;
using qv::test::run;
using qv::test::storedRow;

namespace {

// A number whose check character is right: saved without a question.
const QString kId = QStringLiteral("110101199003071233");

QLineEdit *line(QWidget &w, const char *name) {
    auto *e = w.findChild<QLineEdit *>(name);
    EXPECT_NE(e, nullptr) << name;
    return e;
}
QComboBox *box(QWidget &w, const char *name) {
    auto *c = w.findChild<QComboBox *>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}
void click(QWidget &w, const char *name) {
    auto *b = w.findChild<QAbstractButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}
// A key as a Chinese input method in full-width mode sends it.
void pressKey(QWidget *w, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
}
// Text an input method commits at the end of a composition.
void commitText(QWidget *w, const QString &text) {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(w, &commit);
}
QStringList items(QComboBox *c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

void fillRequired(QWidget &e, const QString &name = QStringLiteral("张三"),
                  const QString &id = kId) {
    line(e, "Edit1")->setText(name);
    line(e, "Edit4")->setText(id);
    box(e, "ComboBox2")->setCurrentText("C1");
    line(e, "Edit5")->setText("13800000000");
    line(e, "Edit8")->setText("3000");
}

}  // namespace

class StudentEditor : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        test::installPlaceholder(env->home());
        env->loginAs("admin");
    }

    // Stores a student enrolled today, so the list's start list shows him.
    void addStudent(const QString &id, const QString &name, const QString &extraColumn = {},
                    const QString &extraValue = {}) {
        StudentRecord r = test::validStudent(id, name);
        r.set("bmrq", QDate::currentDate().toString("yyyy-MM-dd"));
        if (!extraColumn.isEmpty()) r.set(extraColumn, extraValue);
        ASSERT_TRUE(r.save(env->db(), test::saveRequest(*env)).ok);
    }

    // What happens while the editor is open; other modal dialogs go to `nested`.
    void whileOpen(std::function<void(TFormxzxyqk &)> inside) {
        env->ui().onExec = [this, inside](QDialog *d) -> int {
            if (auto *editor = qobject_cast<TFormxzxyqk *>(d)) {
                ++editorsShown;
                inside(*editor);
                return editor->result();
            }
            return nested ? nested(d) : int(QDialog::Rejected);
        };
    }
    // Chooses a row in a pick list.
    void chooseRow(int row) {
        nested = [row](QDialog *d) {
            static_cast<PickList *>(d)->setCurrentRow(row);
            return int(PickList::Yes);
        };
    }

    std::function<int(QDialog *)> nested;
    int editorsShown = 0;
};

TEST_P(StudentEditor, AddModeOpensOnAFreshFormWithItsPickLists) {
    run(env->db(), "insert into jx_bjb(bjmc,dj) values('标准班',3800)");
    run(env->db(), "insert into xjx_bzb(bz,nr) values('推荐人','王五')");
    TFormxyzlx list(env->ctx());
    whileOpen([](TFormxzxyqk &e) {
        EXPECT_EQ(e.windowTitle(), "学员信息管理");
        EXPECT_EQ(e.mode(), EditMode::Add);
        EXPECT_FALSE(line(e, "Edit4")->isReadOnly());
        EXPECT_EQ(line(e, "Edit3")->text(), QDate::currentDate().toString("yyyy-MM-dd"));
        EXPECT_EQ(box(e, "cbfk")->currentText(), "否");
        EXPECT_EQ(box(e, "cbtj")->currentText(), "是");
        EXPECT_EQ(line(e, "Edit72")->text(), "0");
        EXPECT_FALSE(e.findChild<QCheckBox *>("cblz")->isChecked());
        EXPECT_TRUE(items(box(e, "ComboBox2")).contains("C1"));
        EXPECT_EQ(box(e, "ComboBox2")->currentText(), "");
        EXPECT_EQ(items(box(e, "ComboBox31")), QStringList{"标准班"});
        EXPECT_EQ(items(box(e, "ComboBox28")), QStringList{"王五"});
        // The branches by pinyin: 所 suǒ before 总 zǒng.
        EXPECT_EQ(items(box(e, "ComboBox29")), (QStringList{"所有分校", "总校区"}));
        EXPECT_EQ(box(e, "ComboBox29")->currentText(), "总校区");
        EXPECT_TRUE(box(e, "ComboBox29")->isEnabled());
        EXPECT_FALSE(e.hasPhoto());
        // Boxes hold no more than their columns (and the reasons and remarks their limits).
        EXPECT_EQ(line(e, "Edit1")->maxLength(), 50);
        EXPECT_EQ(line(e, "Edit17")->maxLength(), 250);
        EXPECT_EQ(box(e, "ComboBox7")->lineEdit()->maxLength(), 4);
        auto *memo = e.findChild<QPlainTextEdit *>("Memo1");
        memo->setPlainText(QString(300, QLatin1Char('x')));
        EXPECT_EQ(memo->toPlainText().size(), 255);
        // Hidden boxes exist for their columns but are never shown.
        for (const char *hidden :
             {"Edit10", "Edit68", "Edit69", "Edit70", "Edit71", "Edit72", "Edit26", "Edit66"})
            EXPECT_FALSE(line(e, hidden)->isVisibleTo(&e)) << hidden;
    });
    list.addStudent();
    EXPECT_EQ(editorsShown, 1);
}

TEST_P(StudentEditor, ABranchOperatorCannotChangeTheBranchBoxWhichShowsTheMainSchool) {
    run(env->db(), "insert into jx_dwmcb(dwmc) values('城东分校')");
    run(env->db(),
        "insert into userk(dm,loginuser,pd,userid,fdmc,qxmc) values(:dm,:n,:pd,'002',:f,'所有|')",
        {{":dm", QStringLiteral("cd01")},
         {":n", QStringLiteral("城东")},
         {":pd", hashPassword("1")},
         {":f", QStringLiteral("城东分校")}});
    run(env->db(), "insert into yhqxb(loginuser,funcename,funccname) values('cd01','s_xydj','')");
    env->loginAs("cd01");
    TFormxyzlx list(env->ctx());
    whileOpen([](TFormxzxyqk &e) {
        EXPECT_FALSE(box(e, "ComboBox29")->isEnabled());
        EXPECT_EQ(box(e, "ComboBox29")->currentText(), "总校区");
    });
    list.addStudent();
    EXPECT_EQ(editorsShown, 1);
}

TEST_P(StudentEditor, TypingTheIdNumberSetsSexAndBirthDateOnlyForEighteenCharacters) {
    TFormxyzlx list(env->ctx());
    whileOpen([](TFormxzxyqk &e) {
        QTest::keyClicks(line(e, "Edit4"), "110101900307123");
        EXPECT_EQ(box(e, "ComboBox1")->currentText(), "");
        EXPECT_EQ(line(e, "Edit16")->text(), "");
        line(e, "Edit4")->clear();
        QTest::keyClicks(line(e, "Edit4"), "11010119900307124X");
        EXPECT_EQ(box(e, "ComboBox1")->currentText(), "女");
        EXPECT_EQ(line(e, "Edit16")->text(), "1990-03-07");
    });
    list.addStudent();
}

TEST_P(StudentEditor, ClassTypeFillsTheTuitionAndClearingItMakesTheSaveRefuse) {
    run(env->db(), "insert into jx_bjb(bjmc,dj) values('标准班',3800.5)");
    TFormxyzlx list(env->ctx());
    whileOpen([this](TFormxzxyqk &e) {
        fillRequired(e);
        box(e, "ComboBox31")->setCurrentText("标准班");
        EXPECT_EQ(line(e, "Edit8")->text(), "3800.5");
        box(e, "ComboBox31")->clearEditText();
        EXPECT_EQ(line(e, "Edit8")->text(), "0");
        click(e, "BitBtn16");
        EXPECT_EQ(env->ui().lastText(), "学费不能为0");
        EXPECT_EQ(e.focusWidget(), line(e, "Edit8"));
        // Amount boxes take digits and the point only.
        line(e, "Edit8")->clear();
        QTest::keyClicks(line(e, "Edit8"), "12a-3.5");
        EXPECT_EQ(line(e, "Edit8")->text(), "123.5");
    });
    list.addStudent();
    EXPECT_EQ(countWhere(env->db(), "select count(*) from xjx_xyb"), 0);
}

TEST_P(StudentEditor, AnAddedStudentIsSavedAndTheFormStartsAgain) {
    addStudent("110101199003071200", "阿一");
    TFormxyzlx list(env->ctx());
    whileOpen([this, &list](TFormxzxyqk &e) {
        fillRequired(e);
        // Boxes that keep their value for the next student.
        box(e, "cbtj")->setCurrentText("否");
        box(e, "cbfs")->setCurrentText("现金");
        box(e, "ComboBox23")->setCurrentText("学生");
        box(e, "ComboBox24")->setCurrentText("城市职业学院");
        // Boxes that are emptied.
        line(e, "Edit2")->setText("北京市");
        e.findChild<QPlainTextEdit *>("Memo1")->setPlainText("备注");
        e.findChild<QCheckBox *>("cblz")->setChecked(true);
        line(e, "Edit25")->setText("2024-05-01");
        box(e, "ComboBox11")->setCurrentText("是");
        line(e, "Edit27")->setText("倒库压线");
        click(e, "BitBtn16");
        EXPECT_EQ(env->ui().lastText(), "新增成功！");
        EXPECT_TRUE(e.isVisible());

        for (const char *empty : {"Edit1", "Edit4", "Edit2", "Edit5", "Edit8", "Edit25", "Edit27"})
            EXPECT_EQ(line(e, empty)->text(), "") << empty;
        EXPECT_EQ(box(e, "ComboBox11")->currentText(), "");
        EXPECT_EQ(box(e, "ComboBox2")->currentText(), "");
        EXPECT_EQ(e.findChild<QPlainTextEdit *>("Memo1")->toPlainText(), "");
        EXPECT_FALSE(e.findChild<QCheckBox *>("cblz")->isChecked());
        EXPECT_EQ(line(e, "Edit3")->text(), QDate::currentDate().toString("yyyy-MM-dd"));
        EXPECT_EQ(box(e, "cbfk")->currentText(), "否");
        for (const char *zero : {"Edit69", "Edit70", "Edit72"})
            EXPECT_EQ(line(e, zero)->text(), "0") << zero;
        EXPECT_FALSE(e.hasPhoto());
        EXPECT_EQ(box(e, "cbtj")->currentText(), "否");
        EXPECT_EQ(box(e, "cbfs")->currentText(), "现金");
        EXPECT_EQ(box(e, "ComboBox23")->currentText(), "学生");
        EXPECT_EQ(box(e, "ComboBox24")->currentText(), "城市职业学院");
        EXPECT_TRUE(items(box(e, "ComboBox24")).contains("城市职业学院"));
        EXPECT_EQ(box(e, "ComboBox29")->currentText(), "总校区");
        // The list was read again and stands on its last record.
        EXPECT_EQ(list.model().rowCount(), 2);
        EXPECT_EQ(list.cursor().row(), 1);
    });
    list.addStudent();

    const QVariantMap row = storedRow(env->db(), kId);
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(row.value("xyxm").toString(), "张三");
    EXPECT_EQ(row.value("sflq").toString(), "是");
    EXPECT_EQ(row.value("km2hgsj").toString(), "2024-05-01");
    EXPECT_EQ(row.value("czy").toString(), "admin");
    EXPECT_EQ(countWhere(env->db(), "select count(*) from x_xpb where sfzh= :s", {{":s", kId}}), 1);
    EXPECT_EQ(countWhere(env->db(), "select count(*) from xjx_bkyyb where bkyy='倒库压线'"), 1);
}

// The class type stays for the next student, and so does its tuition; the branch box
// shows the branch the student was stored with.
TEST_P(StudentEditor, AfterAnAddTheKeptClassKeepsItsTuitionAndTheBranchIsTheOneStored) {
    run(env->db(), "insert into jx_bjb(bjmc,dj) values('标准班',3800.5)");
    run(env->db(), "insert into jx_dwmcb(dwmc) values('宝安分校')");
    TFormxyzlx list(env->ctx());
    whileOpen([this](TFormxzxyqk &e) {
        fillRequired(e);
        box(e, "ComboBox31")->setCurrentText("标准班");
        box(e, "ComboBox29")->setCurrentText("宝安分校");
        click(e, "BitBtn16");
        ASSERT_EQ(env->ui().lastText(), "新增成功！");
        EXPECT_EQ(box(e, "ComboBox31")->currentText(), "标准班");
        EXPECT_EQ(line(e, "Edit8")->text(), "3800.5");
        EXPECT_EQ(box(e, "ComboBox29")->currentText(), "宝安分校");
        // The next student needs no class chosen again, nor the branch.
        line(e, "Edit1")->setText("李四");
        line(e, "Edit4")->setText("11010119900307125X");
        box(e, "ComboBox2")->setCurrentText("C1");
        line(e, "Edit5")->setText("13900000000");
        click(e, "BitBtn16");
        EXPECT_EQ(env->ui().lastText(), "新增成功！");
    });
    list.addStudent();
    for (const char *id : {"110101199003071233", "11010119900307125X"}) {
        const QVariantMap row = storedRow(env->db(), id);
        EXPECT_EQ(row.value("fxmc").toString(), "宝安分校") << id;
        EXPECT_EQ(row.value("bjmc").toString(), "标准班") << id;
        EXPECT_EQ(row.value("xfje").toDouble(), 3800.5) << id;
    }
}

// A new registration under a registered ID number would replace that student,
// examination progress and all: the editor asks first, naming him, and No writes nothing.
TEST_P(StudentEditor, RegisteringARegisteredIdNumberAsksBeforeReplacingTheStudent) {
    addStudent(kId, "张三", "km1yyksjgf", "是");
    const QString question =
        QStringLiteral("身份证号码为%1的学员“张三”已经登记，确定要用新资料替换吗？").arg(kId);
    const struct {
        const char *what;
        QString id;
        std::optional<bool> answer;  // nothing: the operator is not asked
        const char *storedName;
    } cases[] = {
        {"No keeps the registered student", kId, false, "张三"},
        {"another ID number is not asked about", "110101199003071209", std::nullopt, "李四"},
        {"Yes replaces him", kId, true, "李四"},
    };
    TFormxyzlx list(env->ctx());
    for (const auto &c : cases) {
        whileOpen([this, &c, &question](TFormxzxyqk &e) {
            fillRequired(e, "李四", c.id);
            env->ui().messages.clear();
            if (c.answer) env->ui().answers = {*c.answer};
            click(e, "BitBtn16");
            QStringList expected;
            if (c.answer) expected << question;
            if (c.answer != false) expected << QStringLiteral("新增成功！");
            EXPECT_EQ(env->ui().texts(), expected) << c.what;
            if (c.answer) {
                EXPECT_EQ(env->ui().messages.front().kind, "ask") << c.what;
            }
            // No leaves the form as the operator filled it.
            if (c.answer == false) {
                EXPECT_EQ(line(e, "Edit1")->text(), "李四") << c.what;
            }
        });
        list.addStudent();
        const QVariantMap row = storedRow(env->db(), c.id);
        EXPECT_EQ(row.value("xyxm").toString(), c.storedName) << c.what;
        if (c.id == kId) {
            EXPECT_EQ(row.value("km1yyksjgf").toString(), c.answer == true ? "" : "是") << c.what;
        }
    }
    EXPECT_EQ(countWhere(env->db(), "select count(*) from xjx_xyb"), 2);
}

TEST_P(StudentEditor, AChangeRefreshesTheAmountsAndKeepsTheDropOutFlag) {
    addStudent(kId, "张三");
    run(env->db(), "insert into jx_fyb(djh,sfzh,zje,sfbk,sfzf) values('CW1',:s,1000,'否','否')",
        {{":s", kId}});
    run(env->db(), "insert into jx_fyb(djh,sfzh,zje,sfbk,sfzf) values('CW2',:s,80,'是','否')",
        {{":s", kId}});
    run(env->db(), "update xjx_xyb set sftx='是', tcjs2='是' where sfzh= :s", {{":s", kId}});
    TFormxyzlx list(env->ctx());
    int result = -1;
    whileOpen([this, &result](TFormxzxyqk &e) {
        EXPECT_EQ(e.mode(), EditMode::Change);
        EXPECT_TRUE(line(e, "Edit4")->isReadOnly());
        EXPECT_EQ(line(e, "Edit4")->text(), kId);
        EXPECT_EQ(line(e, "Edit1")->text(), "张三");
        EXPECT_EQ(line(e, "Edit69")->text(), "1000");
        EXPECT_EQ(line(e, "Edit70")->text(), "2000");
        EXPECT_EQ(line(e, "Edit71")->text(), "80");
        EXPECT_EQ(line(e, "Edit72")->text(), "0");
        EXPECT_EQ(box(e, "cbfk")->currentText(), "否");
        EXPECT_TRUE(e.hasPhoto());
        line(e, "Edit5")->setText("13911112222");
        click(e, "BitBtn16");
        EXPECT_EQ(env->ui().lastText(), "修改成功！");
        EXPECT_FALSE(e.isVisible());
        result = e.result();
    });
    list.changeStudent();
    EXPECT_EQ(result, int(QDialog::Accepted));
    const QVariantMap row = storedRow(env->db(), kId);
    EXPECT_EQ(row.value("lxdh").toString(), "13911112222");
    EXPECT_EQ(row.value("sftx").toString(), "是");
    EXPECT_EQ(row.value("tcjs2").toString(), "是");
    EXPECT_EQ(dbv::money(row.value("yfkje")), Money::fromCents(100000));
    EXPECT_EQ(dbv::money(row.value("bkje")), Money::fromCents(8000));
    EXPECT_EQ(list.model().text(list.cursor().row(), "lxdh"), "13911112222");
}

// However the editor was reached (a coach's students, a reminder's 详细信息), its save
// asks the operator's own word: an operator who may only add cannot change a student.
TEST_P(StudentEditor, ASaveAsksTheOperatorsWordWhereverTheEditorWasOpened) {
    addStudent(kId, "张三");
    TFormxyzlx list(env->ctx());
    ASSERT_FALSE(list.cursor().isEmpty());
    const struct {
        const char *words;
        bool saved;
    } cases[] = {{"新增保存|", false}, {"导出Excel|", false}, {"修改|", true}};
    for (const auto &c : cases) {
        env->ctx().lines = PermissionLines::fromList(QString::fromUtf8(c.words));
        env->ctx().grants = Grants::of({"s_xydj"});
        env->ui().messages.clear();
        const QString phone = c.saved ? "13911112222" : "13900000000";
        whileOpen([&](TFormxzxyqk &e) {
            line(e, "Edit5")->setText(phone);
            click(e, "BitBtn16");
        });
        openStudentEditor(env->ctx(), nullptr, &list.cursor(), true);
        EXPECT_EQ(env->ui().lastText(), c.saved ? "修改成功！" : "您没有此权限！") << c.words;
        EXPECT_EQ(storedRow(env->db(), kId).value("lxdh").toString() == phone, c.saved) << c.words;
    }
    // Without the register's grant the editor does not open at all.
    env->ctx().grants = Grants::of({"N13"});
    editorsShown = 0;
    openStudentEditor(env->ctx(), nullptr, &list.cursor(), true);
    EXPECT_EQ(editorsShown, 0);
    EXPECT_EQ(env->ui().lastText(), "您没有此使用权限，请和管理员联系！");
}

TEST_P(StudentEditor, NavigationWalksTheListAndSaysWhenItEnds) {
    addStudent("110101199003071200", "阿一", "lxdh", "111");
    addStudent("110101199003071300", "阿雨", "lxdh", "222");
    TFormxyzlx list(env->ctx());
    ASSERT_EQ(list.model().text(0, "xyxm"), "阿一");
    whileOpen([this](TFormxzxyqk &e) {
        click(e, "BitBtn34");
        EXPECT_EQ(env->ui().lastText(), "已是第一条记录了！");
        line(e, "Edit5")->setText("discarded");
        click(e, "BitBtn35");
        EXPECT_EQ(line(e, "Edit1")->text(), "阿雨");
        EXPECT_EQ(line(e, "Edit5")->text(), "222");
        EXPECT_EQ(line(e, "Edit4")->text(), "110101199003071300");
        const size_t before = env->ui().messages.size();
        click(e, "BitBtn35");
        EXPECT_EQ(env->ui().messages.size(), before + 1);
        EXPECT_EQ(env->ui().lastText(), "已是最后一条记录了！");
        click(e, "BitBtn34");
        EXPECT_EQ(line(e, "Edit1")->text(), "阿一");
        EXPECT_EQ(line(e, "Edit5")->text(), "111");
        EXPECT_EQ(e.mode(), EditMode::Change);
    });
    list.changeStudent();
    EXPECT_EQ(storedRow(env->db(), "110101199003071200").value("lxdh").toString(), "111");
}

TEST_P(StudentEditor, PickersFillTheirBoxesAndMoveTheFocusOn) {
    run(env->db(), "insert into jx_jlb(jlxm,cphm) values('李教练','京A1234学')");
    run(env->db(), "insert into jx_jlb(jlxm,cphm) values('王教练','京A5678学')");
    run(env->db(), "insert into xjx_bkyyb(bkyy) values('倒库压线')");
    TFormxyzlx list(env->ctx());
    whileOpen([this](TFormxzxyqk &e) {
        chooseRow(1);
        click(e, "BitBtn26");
        EXPECT_EQ(line(e, "Edit6")->text(), "京A5678学");
        EXPECT_EQ(line(e, "Edit7")->text(), "王教练");
        chooseRow(0);
        click(e, "BitBtn45");
        EXPECT_EQ(line(e, "Edit62")->text(), "京A1234学");
        EXPECT_EQ(line(e, "Edit59")->text(), "李教练");
        click(e, "BitBtn22");
        EXPECT_EQ(line(e, "Edit27")->text(), "倒库压线");
        nested = [](QDialog *) { return int(PickList::No); };
        click(e, "BitBtn47");
        EXPECT_EQ(line(e, "Edit67")->text(), "");

        const struct {
            const char *edit, *button, *next;
            int page;
        } dates[] = {{"Edit3", "BitBtn20", "Edit4", 0},
                     {"Edit42", "BitBtn32", "Edit43", 0},
                     {"Edit40", "BitBtn15", "Edit41", 0},
                     {"Edit21", "BitBtn27", "Edit22", 1}};
        for (const auto &d : dates) {
            env->ui().dates.push_back(QDate(2024, 3, 6));
            e.findChild<QTabWidget *>("PageControl1")->setCurrentIndex(d.page);
            line(e, d.edit)->setFocus();
            click(e, d.button);
            EXPECT_EQ(line(e, d.edit)->text(), "2024-03-06") << d.edit;
            EXPECT_EQ(e.focusWidget(), line(e, d.next)) << d.edit;
        }
    });
    list.addStudent();
    EXPECT_EQ(env->ui().execed.count("TFormdcjlxx"), 2);
    EXPECT_EQ(env->ui().execed.count("TFormdcbkyy"), 2);
}

TEST_P(StudentEditor, ARememberedReasonIsOfferedByTheReasonPicker) {
    TFormxyzlx list(env->ctx());
    QStringList offered;
    whileOpen([this, &offered](TFormxzxyqk &e) {
        fillRequired(e);
        line(e, "Edit27")->setText("起步熄火");
        line(e, "Edit49")->setText("坡道停车");
        click(e, "BitBtn16");
        ASSERT_EQ(env->ui().lastText(), "新增成功！");
        nested = [&offered](QDialog *d) {
            auto *p = static_cast<PickList *>(d);
            for (int r = 0; r < p->rowCount(100); ++r) {
                p->setCurrentRow(r);
                offered << p->text("bkyy");
            }
            return int(PickList::No);
        };
        click(e, "BitBtn18");
    });
    list.addStudent();
    EXPECT_TRUE(offered.contains("起步熄火"));
    EXPECT_FALSE(offered.contains("坡道停车"));
}

TEST_P(StudentEditor, CodeValueDeleteButtonsForgetTheShownValue) {
    for (const char *pair : {"学校名称|城市职业学院", "推荐人|王五", "年级|2023级"}) {
        const QStringList p = QString::fromUtf8(pair).split('|');
        run(env->db(), "insert into xjx_bzb(bz,nr) values(:b,:n)", {{":b", p[0]}, {":n", p[1]}});
    }
    TFormxyzlx list(env->ctx());
    whileOpen([this](TFormxzxyqk &e) {
        const struct {
            const char *button, *box, *category, *value;
        } cases[] = {{"BitBtn49", "ComboBox24", "学校名称", "城市职业学院"},
                     {"BitBtn48", "ComboBox28", "推荐人", "王五"},
                     {"BitBtn50", "ComboBox26", "年级", "2023级"}};
        for (const auto &c : cases) {
            click(e, c.button);
            EXPECT_EQ(env->ui().lastText(), QString::fromUtf8(c.category) + "不能为空！");
            box(e, c.box)->setCurrentText(c.value);
            click(e, c.button);
            EXPECT_EQ(box(e, c.box)->count(), 0) << c.box;
            EXPECT_EQ(box(e, c.box)->currentText(), "") << c.box;
        }
    });
    list.addStudent();
    EXPECT_EQ(countWhere(env->db(), "select count(*) from xjx_bzb"), 0);
}

TEST_P(StudentEditor, PhotoFromFileReachesTheDatabaseOnSave) {
    QImage picture(90, 120, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString file = QDir(env->home()).filePath("me.png");
    ASSERT_TRUE(picture.save(file));
    TFormxyzlx list(env->ctx());
    whileOpen([this, &file](TFormxzxyqk &e) {
        fillRequired(e);
        env->ui().files.push_back(QDir(env->home()).filePath("missing.png"));
        click(e, "BitBtn52");
        EXPECT_FALSE(e.hasPhoto());
        EXPECT_TRUE(env->ui().lastText().contains("missing.png"));
        env->ui().files.push_back(file);
        click(e, "BitBtn52");
        EXPECT_TRUE(e.hasPhoto());
        EXPECT_FALSE(e.findChild<QLabel *>("Image1")->pixmap().isNull());
        click(e, "BitBtn16");
    });
    list.addStudent();
    const auto stored = loadPhoto(env->db(), kId);
    ASSERT_TRUE(stored.ok());
    const QImage back = QImage::fromData(*stored);
    EXPECT_EQ(back.size(), QSize(90, 120));
}

TEST_P(StudentEditor, DevicesThatAreMissingSaySoAndChangeNothing) {
    TFormxyzlx list(env->ctx());
    whileOpen([this](TFormxzxyqk &e) {
        line(e, "Edit1")->setText("原名");
        click(e, "BitBtn28");
        EXPECT_EQ(env->ui().lastText(), "打开设备失败");
        EXPECT_EQ(line(e, "Edit1")->text(), "原名");
        // The capture window without a camera; closed with "取消".
        nested = [](QDialog *d) {
            auto *capture = qobject_cast<TFormxpp *>(d);
            EXPECT_NE(capture, nullptr);
            capture->setSource(std::make_unique<test::FakeCamera>());
            click(*capture, "Button6");
            click(*capture, "btnCancel");
            return capture->result();
        };
        click(e, "BitBtn53");
        EXPECT_EQ(env->ui().lastText(), "摄像头选择不对");
        EXPECT_FALSE(e.hasPhoto());
        nested = nullptr;

        e.setIdCardHook([](QWidget *) {
            return std::optional<IdCard>(IdCard{"王小明         ", "1", "19900307",
                                                "北京市东城区   ", "11010119900307124X", "01"});
        });
        e.setCameraHook([](QWidget *) {
            QImage frame(40, 50, QImage::Format_RGB32);
            frame.fill(Qt::gray);
            return std::optional<QImage>(frame);
        });
        click(e, "BitBtn28");
        EXPECT_EQ(line(e, "Edit1")->text(), "王小明");
        EXPECT_EQ(line(e, "Edit2")->text(), "北京市东城区");
        EXPECT_EQ(line(e, "Edit4")->text(), "11010119900307124X");
        // The ID number, written last, has the final word on sex and birth date.
        EXPECT_EQ(box(e, "ComboBox1")->currentText(), "女");
        EXPECT_EQ(line(e, "Edit16")->text(), "1990-03-07");
        click(e, "BitBtn53");
        EXPECT_TRUE(e.hasPhoto());
    });
    list.addStudent();
}

TEST_P(StudentEditor, ReferrerSettingsReloadThePickListsAndKeepTheBranch) {
    run(env->db(), "insert into jx_dwmcb(dwmc) values('城东分校')");
    TFormxyzlx list(env->ctx());
    whileOpen([this](TFormxzxyqk &e) {
        box(e, "ComboBox29")->setCurrentText("城东分校");
        nested = [this](QDialog *d) {
            EXPECT_EQ(d->objectName(), "TFormdwmcsz");
            run(env->db(), "insert into xjx_bzb(bz,nr) values('推荐人','赵六')");
            return int(QDialog::Rejected);
        };
        click(e, "BitBtn51");
        EXPECT_EQ(items(box(e, "ComboBox28")), QStringList{"赵六"});
        EXPECT_EQ(box(e, "ComboBox29")->currentText(), "城东分校");
    });
    list.addStudent();
    EXPECT_TRUE(env->ui().execed.contains("TFormdwmcsz"));
}

TEST_P(StudentEditor, ABadDateStopsTheSaveOnItsBoxAndKeepsTheStudent) {
    addStudent(kId, "张三");
    TFormxyzlx list(env->ctx());
    QVariantMap before;
    whileOpen([this, &before](TFormxzxyqk &e) {
        // As the editor opened it, after the amount refresh.
        before = storedRow(env->db(), kId);
        line(e, "Edit1")->setText("李四");
        line(e, "Edit35")->setText("2024-02-30");
        click(e, "BitBtn16");
        EXPECT_EQ(env->ui().lastText(), "“2024-02-30”不是正确的日期");
        EXPECT_EQ(e.findChild<QTabWidget *>("PageControl1")->currentIndex(), 1);
        EXPECT_EQ(e.focusWidget(), line(e, "Edit35"));
        EXPECT_TRUE(e.isVisible());
    });
    list.changeStudent();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_TRUE(storedRow(env->db(), kId) == before);
}

TEST_P(StudentEditor, ADateBoxThatHoldsNoDateIsRefusedWhateverItsColumnKeeps) {
    // Birth date, stored and taken-out times and the licence date keep their text; the
    // enrolment date is a date column. None takes what is no date.
    const struct {
        const char *box;
        const char *text;
        int page;
    } cases[] = {
        {"Edit16", "2024-13-45", 0}, {"Edit42", "2024-02-30", 0}, {"Edit43", "昨天", 0},
        {"Edit40", "2024-1-32", 0},  {"Edit3", "2024-13-45", 0},  {"Edit14", "2024-04-31", 1},
    };
    TFormxyzlx list(env->ctx());
    whileOpen([this, &cases](TFormxzxyqk &e) {
        for (const auto &c : cases) {
            fillRequired(e);
            const QString before = line(e, c.box)->text();
            line(e, c.box)->setText(QString::fromUtf8(c.text));
            env->ui().messages.clear();
            click(e, "BitBtn16");
            EXPECT_EQ(
                env->ui().texts(),
                QStringList{QStringLiteral("“%1”不是正确的日期").arg(QString::fromUtf8(c.text))})
                << c.box;
            EXPECT_EQ(e.findChild<QTabWidget *>("PageControl1")->currentIndex(), c.page) << c.box;
            EXPECT_EQ(e.focusWidget(), line(e, c.box)) << c.box;
            line(e, c.box)->setText(before);
        }
        // The forms staff type are dates; a birth date keeps the text typed.
        line(e, "Edit16")->setText("1990.3.7");
        line(e, "Edit40")->setText("20240506");
        line(e, "Edit3")->setText("2024/3/6");
        env->ui().messages.clear();
        click(e, "BitBtn16");
        EXPECT_EQ(env->ui().lastText(), "新增成功！");
    });
    list.addStudent();
    const QVariantMap row = storedRow(env->db(), kId);
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(row.value("csrq").toString(), "1990.3.7");
    EXPECT_EQ(row.value("jszcbrq").toString(), "20240506");
    EXPECT_EQ(qv::dbv::dateText(row.value("bmrq")), "2024-03-06");
    EXPECT_EQ(countWhere(env->db(), "select count(*) from xjx_xyb"), 1);
}

TEST_P(StudentEditor, AWrongIdCheckCharacterIsAskedAboutAndNoKeepsTheFormUnsaved) {
    const QString mistyped = QStringLiteral("110101199003071234");  // ends in 3
    TFormxyzlx list(env->ctx());
    whileOpen([this, &mistyped](TFormxzxyqk &e) {
        fillRequired(e, QStringLiteral("张三"), mistyped);
        click(e, "BitBtn16");  // no answer scripted: "No", the question's default
        ASSERT_EQ(env->ui().messages.size(), 1u);
        EXPECT_EQ(env->ui().messages[0].kind, "ask");
        EXPECT_EQ(env->ui().messages[0].text, "身份证号码校验位不正确，确定要保存吗？");
        EXPECT_EQ(e.focusWidget(), line(e, "Edit4"));
        EXPECT_EQ(countWhere(env->db(), "select count(*) from xjx_xyb"), 0);

        // The staff have the card in hand: the number is real and goes in.
        env->ui().answers = {true};
        click(e, "BitBtn16");
        EXPECT_EQ(env->ui().lastText(), "新增成功！");

        // A number whose check character is right is saved without a question.
        env->ui().messages.clear();
        fillRequired(e, QStringLiteral("李四"), QStringLiteral("11010519491231002X"));
        click(e, "BitBtn16");
        EXPECT_EQ(env->ui().texts(), QStringList{"新增成功！"});
    });
    list.addStudent();
    EXPECT_FALSE(storedRow(env->db(), mistyped).isEmpty());
    EXPECT_FALSE(storedRow(env->db(), "11010519491231002X").isEmpty());

    // Changing that student does not ask again about the number he was saved with.
    TFormxzxyqk e(env->ctx(), nullptr, EditMode::Change);
    e.reset();
    e.loadPickLists();
    ASSERT_TRUE(e.showStudent(mistyped));
    line(e, "Edit2")->setText("北京市");
    env->ui().messages.clear();
    click(e, "BitBtn16");
    EXPECT_EQ(env->ui().texts(), QStringList{"修改成功！"});
    EXPECT_EQ(storedRow(env->db(), mistyped).value("jtaddr").toString(), "北京市");
}

TEST_P(StudentEditor, FullWidthDigitsOfAChineseInputMethodArriveAsDigits) {
    TFormxyzlx list(env->ctx());
    whileOpen([this](TFormxzxyqk &e) {
        fillRequired(e);
        QLineEdit *tuition = line(e, "Edit8");
        tuition->clear();
        tuition->setFocus();
        for (const char *key : {"３", "２", "Ａ", "－", "０", "０"})
            pressKey(tuition, QString::fromUtf8(key));
        commitText(tuition, QStringLiteral("．５元"));
        EXPECT_EQ(tuition->text(), "3200.5");
        click(e, "BitBtn16");
        EXPECT_EQ(env->ui().lastText(), "新增成功！");
    });
    list.addStudent();
    EXPECT_EQ(qv::dbv::money(storedRow(env->db(), kId).value("xfje")).toText(), "3200.5");
}

TEST_P(StudentEditor, TheFormShowsItsCaptionsWhole) {
    run(env->db(), "insert into jx_bjb(bjmc,dj) values('标准班',3800)");
    StudentRecord r = test::validStudent(kId);
    for (const auto &[column, value] :
         QList<QPair<QString, QString>>{{"jtaddr", "北京市东城区东华门大街12号"},
                                        {"bjmc", "标准班"},
                                        {"xb", "男"},
                                        {"csrq", "1990-03-07"},
                                        {"km1yyksrq", "2024-04-02"},
                                        {"km1yyksjgf", "是"},
                                        {"km2yyksrq", "2024-05-10"},
                                        {"km2yyksjgf", "否"},
                                        {"km2bkksrq1", "2024-05-24"},
                                        {"km2bkksjgf1", "是"},
                                        {"km2bkyy1", "倒库压线"}})
        r.set(column, value);
    ASSERT_TRUE(r.save(env->db(), test::saveRequest(*env)).ok);
    TFormxzxyqk e(env->ctx(), nullptr, EditMode::Change);
    e.reset();
    e.loadPickLists();
    ASSERT_TRUE(e.showStudent(kId));
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    // As on the smallest screen the office uses, 1280x800 with room for the frame.
    EXPECT_LE(e.minimumSizeHint().width(), 1240);
    EXPECT_LE(e.minimumSizeHint().height(), 740);
    e.resize(1240, 740);
    auto *pages = e.findChild<QTabWidget *>("PageControl1");
    const QString dir = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR");
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QCoreApplication::processEvents();
        EXPECT_EQ(test::cutCaptions(&e), QStringList()) << "page " << i;
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            EXPECT_TRUE(
                e.grab().save(QDir(dir).filePath(QStringLiteral("TFormxzxyqk-%1.png").arg(i))));
        }
    }
}

QV_BOTH_BACKENDS(StudentEditor);
