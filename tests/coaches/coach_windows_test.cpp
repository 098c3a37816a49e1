#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "coach_support.h"
#include "coaches/coach_store.h"
#include "coaches/ui/coach_list_window.h"
#include "coaches/ui/picture_board.h"

using namespace qv;
using namespace qv::coaches;
using namespace qv::test::coaches;
using qv::test::BackendTest;

namespace {
QLineEdit *edit(QWidget *w, const char *name) {
    return w->findChild<QLineEdit *>(name);
}
QComboBox *box(QWidget *w, const char *name) {
    return w->findChild<QComboBox *>(name);
}
void click(QWidget *w, const char *name) {
    auto *b = w->findChild<QPushButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}
void fillRequired(QWidget *d, const QString &name) {
    edit(d, "Edit2")->setText(name);
    box(d, "ComboBox1")->setCurrentText("男");
    edit(d, "Edit6")->setText("110101198001011234");
    box(d, "ComboBox3")->setCurrentText("在职");
}
}  // namespace

class CoachWindows : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        env->loginAs("admin");
        exec(db(), "insert into jx_dwmcb(dwmc) values('总校区')");
        env->settings().setValue("strfgs", "所有分校");
    }
    const Db &db() { return env->db(); }
    QString picture(const QString &name, const QSize &size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = files.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    QTemporaryDir files;
};

TEST_P(CoachWindows, AddDialogSavesOneCoachAfterAnotherWithNumbersAndAPicture) {
    TFormjlcx w(env->ctx());
    EXPECT_EQ(w.windowTitle(), "教练信息管理");
    QStringList numbers;
    env->ui().files = {picture("p.png", {60, 80})};
    env->ui().onExec = [&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), "新增教练");
        for (const char *name : {"王一", "王二"}) {
            numbers << edit(d, "Edit1")->text();
            fillRequired(d, QString::fromUtf8(name));
            box(d, "ComboBox8")->setCurrentText("总校区");
            if (numbers.size() == 1) click(d, "BitBtn1");
            click(d, "spSkinButton1");
        }
        // After a save the dialog is ready for the next coach.
        EXPECT_TRUE(edit(d, "Edit2")->text().isEmpty());
        EXPECT_TRUE(edit(d, "Edit13")->text().isEmpty());
        numbers << edit(d, "Edit1")->text();
        return int(QDialog::Rejected);
    };
    click(&w, "spSkinButton3");
    const QString stem =
        "JL" + QDate::currentDate().toString("yyMMdd") + env->ctx().login().operatorId;
    EXPECT_EQ(numbers, (QStringList{stem + "00001", stem + "00002", stem + "00003"}));
    EXPECT_TRUE(env->ui().texts().isEmpty()) << env->ui().texts().join('|').toStdString();
    EXPECT_EQ(w.coaches().rowCount(), 2);
    EXPECT_EQ(count(db(), "select count(*) from jx_jlzpb"), 1);
    // The third number was drawn and not used: the next dialog gets it again.
    CoachDialog again(env->ctx(), -1, {});
    again.prepareNew();
    EXPECT_EQ(edit(&again, "Edit1")->text(), stem + "00003");
}

TEST_P(CoachWindows, RefusalsKeepTheDialogOpenWithTheFocusOnTheField) {
    CoachDialog d(env->ctx(), -1, {});
    d.prepareNew();
    d.show();
    fillRequired(&d, "王一");
    box(&d, "ComboBox8")->setCurrentText("所有分校");
    click(&d, "spSkinButton1");
    env->ui().files = {picture("huge.png", {coach::kMaxPictureSide + 10, 10})};
    click(&d, "BitBtn1");
    EXPECT_EQ(env->ui().texts(),
              (QStringList{coach::kBranchAll, "照片文件太大（不能超过4MB），照片没有保存！"}));
    EXPECT_FALSE(d.hasPicture());
    EXPECT_EQ(count(db(), "select count(*) from jx_jlb"), 0);
}

TEST_P(CoachWindows, ChangeKeepsTheStoredPictureUnlessANewOneIsChosen) {
    CoachRecord r;
    r.jlbh = "JL1", r.jlxm = "王一", r.xb = "男", r.sgrq = "2020-01-02", r.sfzh = "1";
    r.zzzt = "在职", r.fxmc = "总校区", r.jzbh = "JZ1", r.sfjl = "否";
    ASSERT_TRUE(addCoach(db(), r, *loadPictureFile(picture("a.png", {40, 50}))).ok);
    TFormjlcx w(env->ctx());
    w.setCurrentRow(0);
    bool shown = false;
    env->ui().onExec = [&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), "教练信息修改");
        EXPECT_TRUE(edit(d, "Edit2")->isReadOnly());
        EXPECT_TRUE(edit(d, "Edit12")->text().isEmpty());  // no birth date
        EXPECT_FALSE(d->findChild<QCheckBox *>("cbb1")->isChecked());
        shown = static_cast<CoachDialog *>(d)->hasPicture();
        edit(d, "Edit7")->setText("13900000000");
        click(d, "spSkinButton1");
        return d->result();
    };
    click(&w, "spSkinButton4");
    EXPECT_TRUE(shown);
    EXPECT_EQ(env->ui().texts(), QStringList{coach::kChanged});
    EXPECT_EQ(column(db(), "select lxdh from jx_jlb"), "13900000000");
    EXPECT_EQ(decodePicture(*storedPicture(db(), "JZ1")).size(), QSize(40, 50));
}

// A row clicked and then left with the arrow keys: 修改 works on the row reached, and the
// list comes back on that row, not on the one clicked before.
TEST_P(CoachWindows, ChangeFollowsTheRowTheArrowKeysReached) {
    for (const char *name : {"王一", "王二"}) {
        CoachRecord r;
        r.jlbh = QStringLiteral("JL-") + name, r.jlxm = name, r.xb = "男", r.sgrq = "2020-01-02";
        r.sfzh = name, r.zzzt = "在职", r.fxmc = "总校区", r.jzbh = QStringLiteral("JZ-") + name;
        r.sfjl = "否";
        ASSERT_TRUE(addCoach(db(), r, {}).ok);
    }
    TFormjlcx w(env->ctx());
    w.resize(1000, 600);
    w.show();
    QTableView *grid = w.grid();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    const QModelIndex first = grid->model()->index(0, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
    ASSERT_EQ(w.currentRow(), 0);
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(w.currentRow(), 1);
    QString shown;
    env->ui().onExec = [&](QDialog *d) {
        shown = edit(d, "Edit2")->text();
        return int(QDialog::Rejected);
    };
    click(&w, "spSkinButton4");
    EXPECT_EQ(shown, "王二");
    EXPECT_EQ(w.currentRow(), 1);
}

TEST_P(CoachWindows, BoardLoadsThumbnailsInTheBackgroundAndShowsTheCard) {
    // Two hundred coaches in service, every third with a picture.
    const auto jpeg = loadPictureFile(picture("c.png", {300, 400}));
    ASSERT_TRUE(jpeg.ok());
    for (int i = 0; i < 200; ++i) {
        CoachRecord r;
        r.jlbh = QString("JL%1").arg(i), r.jlxm = QString("教练%1").arg(i, 3, 10, QChar('0'));
        r.xb = "男", r.sgrq = "2020-01-02", r.sfzh = "1", r.zzzt = i == 5 ? "离职" : "在职";
        r.fxmc = "总校区", r.jzbh = QString("JZ%1").arg(i), r.cphm = "京A" + QString::number(i);
        r.mz = "汉族";
        ASSERT_TRUE(addCoach(db(), r, i % 3 == 0 ? std::optional(*jpeg) : std::nullopt).ok);
    }
    exec(db(), "insert into xjx_xyb(xyxm,sfzh,jlxm,jszcbrq) values('甲','1','教练000','')");

    TFormftgl board(env->ctx());
    QSignalSpy loaded(&board, &TFormftgl::thumbnailsLoaded);
    // The board is filled at once with stand-ins; the pictures follow.
    EXPECT_EQ(board.view()->count(), 199);
    EXPECT_GT(board.pendingThumbnails(), 0);
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_EQ(board.pendingThumbnails(), 0);
    EXPECT_TRUE(board.showsPicture(0));
    EXPECT_FALSE(board.showsPicture(1));
    EXPECT_EQ(board.view()->item(0)->text(), "教练000 京A0");
    EXPECT_EQ(box(&board, "cb3")->currentText(), "所有");

    board.view()->setCurrentRow(0);
    EXPECT_TRUE(board.toast()->isVisibleTo(&board));
    EXPECT_EQ(board.toast()->title(), "在职状态：在职");
    EXPECT_TRUE(board.toast()->text().endsWith("已学完学员：0人\n未学完学员：1人"));
    QSignalSpy progress(&board, &TFormftgl::progressRequested);
    board.openCoach(0);
    EXPECT_FALSE(board.toast()->isVisibleTo(&board));
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress[0][0].toString(), "教练000");

    // The query shows every coach found with the stand-in.
    edit(&board, "Edit2")->setText("教练00");
    click(&board, "spSkinButton1");
    EXPECT_EQ(board.view()->count(), 10);
    EXPECT_FALSE(board.showsPicture(0));
}

TEST_P(CoachWindows, BoardWithoutCoachesInServiceIsEmpty) {
    TFormftgl board(env->ctx());
    EXPECT_EQ(board.view()->count(), 0);
    EXPECT_EQ(board.pendingThumbnails(), 0);
}

// A list that cannot be filled is told, not left empty without a word.
TEST_P(CoachWindows, ListsThatCannotBeFilledAreTold) {
    // The system codes gone: the board's titles and the coach dialog's lists.
    ASSERT_TRUE(execSql(db(), "drop table jx_xtbmb").ok);
    {
        TFormftgl board(env->ctx());
        EXPECT_EQ(env->ui().messages.size(), 1u) << env->ui().texts().join('|').toStdString();
    }
    env->ui().messages.clear();
    TFormjlcx w(env->ctx());
    EXPECT_TRUE(env->ui().messages.empty()) << env->ui().texts().join('|').toStdString();
    env->ui().onExec = [](QDialog *) { return int(QDialog::Rejected); };
    click(&w, "spSkinButton3");  // 新增
    EXPECT_EQ(env->ui().execed, QStringList{"TFormxzjl"});
    EXPECT_EQ(env->ui().messages.size(), 1u) << env->ui().texts().join('|').toStdString();

    // The branches gone: the list's branch box.
    ASSERT_TRUE(execSql(db(), "drop table jx_dwmcb").ok);
    env->ui().messages.clear();
    TFormjlcx again(env->ctx());
    EXPECT_EQ(env->ui().messages.size(), 1u) << env->ui().texts().join('|').toStdString();
}

QV_BOTH_BACKENDS(CoachWindows);
