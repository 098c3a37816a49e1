#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "exam_support.h"
#include "exams/exam_results.h"
#include "exams/ui/result_windows.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::exams;
using namespace qv::test::exams;
using qv::test::BackendTest;

namespace {
void click(QWidget &w, const char *name) {
    auto *b = w.findChild<QPushButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}
QDate back(int days) {
    return QDate::currentDate().addDays(-days);
}
}  // namespace

class ResultWindows : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        env->loginAs("admin");
        addStudent(env->db(), "A",
                   {{"km1yyksrq", back(200)},
                    {"km2yyksrq", back(20)},
                    {"km2yyksjgf", "否"},
                    {"km2bkksrq1", back(5)},
                    {"km2bkksjgf1", "是"},
                    {"km3yyksrq", back(1)}});
    }
    int exports = 0;
    void countExports() {
        env->ctx().exportGrid = [this](QWidget *, const QAbstractItemModel &, const GridExport &) {
            ++exports;
        };
    }
};

TEST_P(ResultWindows, RecordsShowTheSubjectsAttemptsWithTheirFigures) {
    countExports();
    env->ctx().lines = PermissionLines({"修改"});
    TFormxyksqk w(env->ctx());
    EXPECT_EQ(w.findChild<QLineEdit *>("Edit2")->text(), back(30).toString("yyyy-MM-dd"));
    w.findChild<QComboBox *>("ComboBox1")->setCurrentText("科目2");
    click(w, "spSkinButton1");
    EXPECT_EQ(w.rows().rowCount(), 2);
    EXPECT_EQ(w.figures(), (QStringList{"总记录数：", "2", "合格记录数：", "1", "不合格记录数：",
                                        "1", "通过率：", "50%"}));
    click(w, "spSkinButton3");
    EXPECT_EQ(env->ui().lastText(), PermissionLines::kDenied);
    EXPECT_EQ(exports, 0);

    env->ctx().lines = PermissionLines({"导出Excel"});
    TFormxyksqk allowed(env->ctx());
    click(allowed, "spSkinButton3");  // nothing listed yet: nothing to export
    EXPECT_EQ(exports, 0);
    click(allowed, "spSkinButton1");
    // Every subject: the subject-3 booking without a result is neither shown nor counted.
    EXPECT_EQ(allowed.figures().at(1), "2");
    EXPECT_EQ(allowed.figures().at(7), "50%");
    click(allowed, "spSkinButton3");
    EXPECT_EQ(exports, 1);
}

TEST_P(ResultWindows, CountsAreReportedAndListed) {
    TFormxycscx w(env->ctx());
    EXPECT_TRUE(w.findChild<QLineEdit *>("Edit1")->text().isEmpty());
    EXPECT_EQ(w.findChild<QLineEdit *>("Edit2")->text(), back(365).toString("yyyy-MM-dd"));
    // Enrolled on 2025-12-01: outside the last year only if today is far on; widen it.
    w.findChild<QLineEdit *>("Edit2")->setText("2000-01-01");
    click(w, "BitBtn1");
    EXPECT_EQ(env->ui().lastText(), results::kCounted);
    ASSERT_EQ(w.rows().rowCount(), 1);
    EXPECT_EQ(w.rows().text(0, "km2cs"), "2");
    EXPECT_EQ(w.rows().text(0, "km3cs"), "1");
}

QV_BOTH_BACKENDS(ResultWindows);
