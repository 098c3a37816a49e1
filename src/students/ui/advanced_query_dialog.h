#pragma once
// TFormgjcx, "时间段查询 ": the student list's date-range query with the student-group
// fields and the referral commission total.

#include <QDialog>

#include "students/student_query.h"

class QComboBox;
class QLineEdit;

namespace qv {
struct AppContext;
class BranchCombo;
class DateField;
}  // namespace qv

namespace qv::students {

class TFormgjcx : public QDialog {
    Q_OBJECT
public:
    TFormgjcx(AppContext &context, QWidget *parent = nullptr);
    AdvancedFilter filter() const;
    // Whether the branch box names a branch (BranchCombo::check).
    Status checkBranch() const;

private:
    void confirm();  // "确定"

    AppContext &ctx_;
    DateField *from_;
    DateField *to_;
    QLineEdit *fileNo_;
    BranchCombo *branch_;
    QComboBox *licence_;
    QComboBox *medical_;
    QComboBox *kind_;
    QComboBox *group_[5];
};

}  // namespace qv::students
