#pragma once
// TFormxyjfqkcx, "学员缴费情况查询": every student's tuition, paid and owed amounts and
// fees, filtered by name, ID-card number or telephone, branch and whether the tuition
// is paid off, with the five sums in the status bar.
//
// Buttons: spSkinButton1 "查询", spSkinButton2 "导出Excel", spSkinButton3 "返回".

#include "app/paged_model.h"
#include "app/ui/list_window.h"

class QLineEdit;
class QRadioButton;

namespace qv {
class BranchCombo;
}

namespace qv::finance {

class TFormxyjfqkcx : public ListWindow {
    Q_OBJECT
public:
    explicit TFormxyjfqkcx(AppContext &context, QWidget *parent = nullptr);

    void runQuery();     // "查询"
    void exportExcel();  // "导出Excel"

    PagedTableModel &students() { return students_; }
    // The five sums as shown: tuition, paid, owed, make-up fees, other fees.
    QStringList sumTexts() const;

private:
    PagedTableModel students_;
    QLineEdit *textEdit_;
    BranchCombo *branchBox_;
    QRadioButton *all_;
    QRadioButton *paid_;
    QRadioButton *owing_;
};

}  // namespace qv::finance
