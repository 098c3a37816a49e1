#pragma once
// The progress and overview windows: the head count TFormxytj "学员人数统计", one
// coach's students TFormxyjdcx2 "学员进度查询信息" (modal, from the coach picture board),
// and over the older student table the training progress TFormxyjdcx "学员进度查询",
// the overall management TFormxyzhglcx "学员综合管理信息" with the licence pick-up
// dialog TFormlqjz "领取驾照", and the summary TFormxyhzcx "学员汇总查询信息".
//
// Buttons are spSkinButton1.. in the order of their captions.

#include <QDialog>
#include <QWidget>

#include "app/paged_model.h"
#include "app/ui/list_window.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QStandardItemModel;
class QStatusBar;
class QTableView;

namespace qv {
class BranchCombo;
class DateField;
}  // namespace qv

namespace qv::training {

class TFormxytj : public QWidget {
    Q_OBJECT
public:
    explicit TFormxytj(AppContext &context, QWidget *parent = nullptr);
    void count();  // "统计"
    void exportExcel();
    QString totalText() const;
    QStandardItemModel *groups(int which) const { return models_[which]; }
    int shownGrid() const;

private:
    void choose(int which);
    AppContext &ctx_;
    DateField *from_, *to_;
    QRadioButton *by_[3];
    QTableView *grids_[3];
    QStandardItemModel *models_[3];
    QStatusBar *status_;
    QLabel *total_;
};

// The list inside TFormxyjdcx2: a list window so it has the "序号" column, the count
// and the export of every list.
class CoachStudentList : public ListWindow {
    Q_OBJECT
public:
    CoachStudentList(AppContext &context, const QString &coach, QWidget *parent);
    void showCoach();  // what the window lists when it opens
    void runQuery();   // "查询"
    void details();    // "详细信息"
    void exportExcel();
    PagedTableModel &students() { return students_; }

private:
    void list(bool byQuery);
    PagedTableModel students_;
    QLineEdit *nameEdit_, *coachEdit_;
    DateField *from_, *to_;
    BranchCombo *branchBox_;
    QRadioButton *all_, *finished_, *unfinished_;
};

class TFormxyjdcx2 : public QDialog {
    Q_OBJECT
public:
    TFormxyjdcx2(AppContext &context, const QString &coach, QWidget *parent = nullptr);
    CoachStudentList *list() const { return list_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    CoachStudentList *list_;
    bool shown_ = false;
};

// Opens TFormxyjdcx2 modally on the coach's students (the picture board's double click).
void showCoachProgress(AppContext &context, QWidget *parent, const QString &coach);

class TFormxyjdcx : public ListWindow {
    Q_OBJECT
public:
    // The coach box Edit5 is filled by the coach board and read-only, unless the
    // window is opened from the main menu.
    TFormxyjdcx(AppContext &context, QWidget *parent = nullptr, bool coachEditable = false,
                const QString &coach = {});
    void runQuery();
    void exportExcel();
    PagedTableModel &students() { return students_; }

private:
    PagedTableModel students_;
    QLineEdit *nameEdit_, *dahEdit_, *coachEdit_;
    DateField *from_, *to_;
};

class TFormxyzhglcx : public ListWindow {
    Q_OBJECT
public:
    explicit TFormxyzhglcx(AppContext &context, QWidget *parent = nullptr);
    void runQuery();
    void examResults();  // "考试状况"
    void licence();      // "领取驾照"
    void makeUpQuery();  // "补考查询"
    void exportExcel();
    PagedTableModel &students() { return students_; }

Q_SIGNALS:
    // The result windows of the older table, which live with the exam windows.
    void examResultsRequested(const QVariantMap &student);
    void makeUpQueryRequested();

private:
    bool refusedRefunded(int row);
    PagedTableModel students_;
    QLineEdit *nameEdit_, *dahEdit_;
    DateField *from_, *to_;
    QRadioButton *states_[4];
};

class TFormlqjz : public QDialog {
    Q_OBJECT
public:
    TFormlqjz(AppContext &context, const QString &xybh, const QString &xyxm,
              const QString &collected, QWidget *parent = nullptr);
    void confirm();  // "确定"

private:
    AppContext &ctx_;
    QLineEdit *numberEdit_, *nameEdit_;
    QComboBox *choice_;
};

class TFormxyhzcx : public ListWindow {
    Q_OBJECT
public:
    explicit TFormxyhzcx(AppContext &context, QWidget *parent = nullptr);
    void runQuery();
    void exportExcel();
    PagedTableModel &students() { return students_; }

private:
    PagedTableModel students_;
    QLineEdit *nameEdit_, *idEdit_;
    DateField *from_, *to_;
    QComboBox *kind_, *cls_, *licence_;
    QRadioButton *states_[3];
};

}  // namespace qv::training
