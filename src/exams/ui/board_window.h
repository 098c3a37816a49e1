#pragma once
// "学员约考资格一览": every trainee in training with the next subject and whether its
// exam may be booked now, or each reason that stops it; counts per reason below.
//
// ComboBox8 branch, ComboBox1 subject, Edit1 coach, ComboBox2 status or reason, Edit2
// waiting days; spSkinButton1 "查询", spSkinButton3 "导出Excel", spSkinButton2 "返回";
// the list DBGrid1.

#include <QStandardItemModel>

#include "app/ui/list_window.h"
#include "exams/board.h"

class QComboBox;
class QLineEdit;

namespace qv {
class BranchCombo;
}

namespace qv::exams {

class TFormyyzg : public ListWindow {
    Q_OBJECT
public:
    explicit TFormyyzg(AppContext &context, QWidget *parent = nullptr);

    void runQuery();    // "查询"
    void exportList();  // "导出Excel"
    const std::vector<board::Row> &rows() const { return rows_; }

private:
    QStandardItemModel table_;
    std::vector<board::Row> rows_;
    BranchCombo *branchBox_;
    QComboBox *subjectBox_, *kindBox_;
    QLineEdit *coachEdit_, *daysEdit_;
};

}  // namespace qv::exams
