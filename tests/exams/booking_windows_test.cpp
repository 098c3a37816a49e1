#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

#include "exam_support.h"
#include "exams/ui/booking_windows.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::exams;
using namespace qv::test::exams;
using qv::test::BackendTest;

namespace {

const QString kZhang = QStringLiteral("110101199003071234");
const QString kLi = QStringLiteral("110101199104052345");

void click(QWidget &w, const char *name) {
    auto *b = w.findChild<QPushButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

QComboBox *box(QWidget &w, const char *name) {
    return w.findChild<QComboBox *>(name);
}

QString countText(QWidget &w) {
    return w.findChild<QLabel *>("sb1_1")->text();
}

QDate back(int days) {
    return QDate::currentDate().addDays(-days);
}

}  // namespace

class BookingWindows : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        env->loginAs("admin");
        // Due for a first booking of subject 2; Li waits for the result of his booking.
        addStudent(env->db(), kZhang, {{"km1yyksrq", back(30)}});
        addStudent(env->db(), kLi, {{"km1yyksrq", back(30)}, {"km2yyksrq", back(2)}},
                   QStringLiteral("李四"));
    }
};

TEST_P(BookingWindows, SettingsFillTheBoxesAndClosingStoresThem) {
    env->settings().setValue("strgts", "7");
    env->settings().setValue("strkm", "科目3");
    env->settings().setValue("strbk", "是");
    {
        TFormyycx w(env->ctx());
        EXPECT_EQ(w.findChild<QLineEdit *>("Edit1")->text(), "7");
        EXPECT_EQ(box(w, "ComboBox1")->currentText(), "科目3");
        EXPECT_EQ(box(w, "ComboBox2")->currentText(), "是");
        w.findChild<QLineEdit *>("Edit1")->clear();
        box(w, "ComboBox1")->setCurrentText("科目2");
        w.show();
        w.close();
    }
    const TGlobal reread(env->settings().path());
    EXPECT_EQ(reread.str("strgts"), "10");
    EXPECT_EQ(reread.str("strkm"), "科目2");
    EXPECT_EQ(reread.str("strbk"), "是");

    // A stored value that is in no list leaves that box empty.
    env->settings().setValue("strkm", "科目9");
    TFormyycx again(env->ctx());
    EXPECT_EQ(box(again, "ComboBox1")->currentIndex(), -1);
    click(again, "BitBtn1");
    EXPECT_EQ(env->ui().lastText(), eligibility::kSubjectEmpty);
}

TEST_P(BookingWindows, QueryListsTheDueStudentAndTheNextOpeningShowsTheLastRun) {
    {
        TFormyycx w(env->ctx());
        box(w, "ComboBox1")->setCurrentText("科目2");
        box(w, "ComboBox2")->setCurrentText("否");
        click(w, "BitBtn1");
        ASSERT_EQ(w.rows().rowCount(), 1);
        EXPECT_EQ(w.rows().text(0, "sfzh"), kZhang);
        EXPECT_EQ(countText(w), "1");
        EXPECT_EQ(w.findChild<QLabel *>("sb1_0")->text(), "总记录数：");

        // Days that are no number: told, and the list stays as it was.
        w.findChild<QLineEdit *>("Edit1")->setText("十");
        click(w, "BitBtn1");
        EXPECT_EQ(env->ui().lastText(), eligibility::kDaysNotNumber);
        EXPECT_EQ(w.rows().rowCount(), 1);
    }
    TFormyycx reopened(env->ctx());
    EXPECT_EQ(reopened.rows().rowCount(), 1);
}

TEST_P(BookingWindows, StudentInformationOpensTheEditorOnTheCurrentRow) {
    TFormyycx w(env->ctx());
    click(w, "BitBtn4");  // empty list: nothing opens
    EXPECT_TRUE(env->ui().execed.isEmpty());
    click(w, "BitBtn1");
    QString shownId;
    env->ui().onExec = [&](QDialog *d) {
        if (auto *e = d->findChild<QLineEdit *>("Edit4")) shownId = e->text();
        return int(QDialog::Rejected);
    };
    click(w, "BitBtn4");
    EXPECT_EQ(env->ui().execed, QStringList{"TFormxzxyqk"});
    EXPECT_EQ(shownId, kZhang);
}

TEST_P(BookingWindows, BookedButNotExaminedRunsWhenTheSubjectChanges) {
    TFormyycx w(env->ctx());
    click(w, "BitBtn1");
    int shown = -1, afterChange = -1, afterBack = -1;
    env->ui().onExec = [&](QDialog *d) {
        auto *dialog = qobject_cast<TFormyykwkscx *>(d);
        if (!dialog) return int(QDialog::Rejected);
        shown = dialog->list()->rows().rowCount();
        EXPECT_EQ(box(*dialog, "ComboBox1")->currentText(), "科目2");
        box(*dialog, "ComboBox1")->setCurrentText("科目3");
        afterChange = dialog->list()->rows().rowCount();
        box(*dialog, "ComboBox1")->setCurrentText("科目2");
        afterBack = dialog->list()->rows().rowCount();
        EXPECT_EQ(dialog->list()->rows().text(0, "sfzh"), kLi);
        return int(QDialog::Rejected);
    };
    click(w, "BitBtn5");
    EXPECT_EQ(env->ui().execed, QStringList{"TFormyykwkscx"});
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(afterChange, 0);
    EXPECT_EQ(afterBack, 1);
}

TEST_P(BookingWindows, RetakeWindowStartsWithoutSubject) {
    addStudent(env->db(), "110101199204050011", {{"km2yyksrq", back(20)}, {"km2yyksjgf", "否"}},
               QStringLiteral("王五"));
    TFormyycx2 w(env->ctx());
    EXPECT_EQ(box(w, "ComboBox1")->currentIndex(), -1);
    click(w, "BitBtn1");
    EXPECT_EQ(env->ui().lastText(), eligibility::kSubjectEmpty);
    box(w, "ComboBox1")->setCurrentText("科目2");
    click(w, "BitBtn1");
    ASSERT_EQ(w.rows().rowCount(), 1);
    EXPECT_EQ(w.rows().text(0, "scbkrq"), back(20).toString("yyyy-MM-dd"));
}

QV_BOTH_BACKENDS(BookingWindows);
