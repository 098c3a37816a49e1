#pragma once
// Examination records TFormxyksqk "学员考试情况查询" (one row per attempt, with the
// passed and failed counts and the pass rate) and examination counts TFormxycscx
// "学员考试次数查询" (attempts per subject and student).
//
// TFormxyksqk: spSkinButton1 "查询", spSkinButton3 "导出", spSkinButton2 "返回".
// TFormxycscx: BitBtn1 "统计", BitBtn2 "导出", BitBtn3 "返回"; BitBtn4, BitBtn5 the date buttons.

#include "app/paged_model.h"
#include "app/ui/list_window.h"

class QComboBox;
class QLineEdit;
class QProgressBar;

namespace qv {
class BranchCombo;
class DateField;
}  // namespace qv

namespace qv::exams {

class TFormxyksqk : public ListWindow {
    Q_OBJECT
public:
    explicit TFormxyksqk(AppContext &context, QWidget *parent = nullptr);

    void runQuery();    // "查询"
    void exportList();  // "导出"
    PagedTableModel &rows() { return rows_; }
    // The eight status panels as they read.
    QStringList figures() const;

private:
    PagedTableModel rows_;
    QLineEdit *nameEdit_, *dabhEdit_, *coachEdit_;
    DateField *from_, *to_;
    QComboBox *subjectBox_, *interviewBox_;
    BranchCombo *branchBox_;
    QProgressBar *progress_;
};

class TFormxycscx : public ListWindow {
    Q_OBJECT
public:
    explicit TFormxycscx(AppContext &context, QWidget *parent = nullptr);

    void count();       // "统计"
    void exportList();  // "导出"
    PagedTableModel &rows() { return rows_; }

private:
    PagedTableModel rows_;
    QLineEdit *textEdit_;
    DateField *from_, *to_;
    QProgressBar *progress_;
};

}  // namespace qv::exams
