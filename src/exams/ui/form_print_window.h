#pragma once
// "体检办理" TFormxyzlsl: finds students and prints the medical certificate and the
// licence application for them through the report templates "stzm" and "stsq" (the
// fronts) and "stzmfm" and "stsqfm" (the backs, an entry of their own) over the local
// print table tb_sqb, or as workbooks laid out like the official forms.
//
// Edit1 name or pinyin initials, Edit2/Edit3 enrolment dates, Edit4 ID number,
// ComboBox8 branch, spSkinButton1 "查询", spSkinButton2 "返回"; FileToolButton10
// "体检打印" (N7 "单个打印", N8 "批量打印", N13 "反面报表打印", N1 "体检办理正面打印", N2
// "体检办理反面打印", N10 "报表设计", N11 "反面报表设计"); spSkinMenuButton1 "申请单管理" (N3
// "单个打印", N4 "批量打印", N14 "申请单反面报表打印", MenuItem2 "申请办理反面打印",
// MenuItem1 "申请办理正面打印", N6 "申请单报表设计", N12 "申请单反面报表设计"); the grid
// DBGrid1 and the photo Image1.

#include <QVariantMap>

#include "app/paged_model.h"
#include "app/ui/list_window.h"
#include "exams/forms.h"

class QLineEdit;

namespace qv {
class BranchCombo;
class DateField;
}  // namespace qv
namespace qv::students {
class ImageView;
}

namespace qv::exams {

class TFormxyzlsl : public ListWindow {
    Q_OBJECT
public:
    explicit TFormxyzlsl(AppContext &context, QWidget *parent = nullptr);

    void runQuery();                                     // "查询"
    void printReport(bool medical, bool batch);          // N7/N8 (medical), N3/N4 (application)
    void printBacks(bool medical);                       // N13 (medical), N14 (application)
    void designReport(bool medical, bool back = false);  // N10, N6; N11, N12
    void printWorkbook(FormSheet form);                  // N1, N2, MenuItem1, MenuItem2
    void showPhoto(int row);                             // a click on a row
    PagedTableModel &rows() { return rows_; }
    students::ImageView *photo() const { return photo_; }

private:
    QList<QVariantMap> taken(bool batch) const;

    PagedTableModel rows_;
    QLineEdit *nameEdit_, *idEdit_;
    DateField *from_, *to_;
    BranchCombo *branchBox_;
    students::ImageView *photo_;
};

}  // namespace qv::exams
