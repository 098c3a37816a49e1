#pragma once
// Pass rates typed per coach and subject: the list TFormhggl "合格率管理" with its sums
// and overall rate, and the editor TFormxzhgl "编辑合格率".
//
// List: spSkinButton1 "查询", spSkinButton3 "新增", spSkinButton4 "修改", spSkinButton5
// "删除", spSkinButton6 "导出Excel", spSkinButton2 "返回", BitBtn4 "选择" (coach).
// Editor: BitBtn4 ">>>" (coach), BitBtn2 "保存", BitBtn3 "返回".

#include <QDialog>
#include <functional>

#include "app/paged_model.h"
#include "app/ui/list_window.h"

class QComboBox;
class QLineEdit;

namespace qv {
class BranchCombo;
class DateField;
}  // namespace qv

namespace qv::exams {

class TFormhggl : public ListWindow {
    Q_OBJECT
public:
    explicit TFormhggl(AppContext &context, QWidget *parent = nullptr);

    void runQuery();
    void chooseCoach();
    void addRecord();
    void changeRecord();
    void deleteRecord();
    void exportList();
    PagedTableModel &rows() { return rows_; }
    QStringList totals() const;  // the eight status panels

private:
    PagedTableModel rows_;
    QLineEdit *coachEdit_, *subjectEdit_;
    DateField *from_, *to_;
    BranchCombo *branchBox_;
};

class TFormxzhgl : public QDialog {
    Q_OBJECT
public:
    // saved runs after every stored record (the list reopens its query).
    TFormxzhgl(AppContext &context, std::function<void()> saved, QWidget *parent = nullptr);
    ~TFormxzhgl() override;

    // Empties the record for a new one and draws its number.
    void reset();
    // Fills the editor from a row of the list.
    void setRecord(const QVariantMap &row);
    void chooseCoach();  // ">>>"
    void save();         // "保存"
    void recompute();    // after a change of the total, passed or failed count

private:
    AppContext &ctx_;
    std::function<void()> saved_;
    QLineEdit *numberEdit_, *coachEdit_, *totalEdit_, *passedEdit_, *failedEdit_, *rateEdit_,
        *dateEdit_;
    QComboBox *subjectBox_;
    BranchCombo *branchBox_;
    bool recomputing_ = false;
    QString drawnNumber_;  // drawn for a new record and not saved yet; given back on close

    void giveBackNumber();
};

}  // namespace qv::exams
