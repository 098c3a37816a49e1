#pragma once
// TFormxyzlx, "学员信息查询": the office's list of trainees with the 42 conditions,
// the operator and branch filters, the editor, export and the sign-up sheet.

#include "app/ui/list_window.h"
#include "students/student_cursor.h"
#include "students/student_query.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {
class BranchCombo;
}

namespace qv::students {

class TFormxyzlx : public ListWindow {
    Q_OBJECT
public:
    explicit TFormxyzlx(AppContext &context, QWidget *parent = nullptr);

    void showStartList();   // "全部"
    void runQuery();        // "查询"
    void advancedQuery();   // "高级查询"
    void addStudent();      // "新增"
    void changeStudent();   // "修改" (and double click after its own rule)
    void deleteStudent();   // "删除"
    void exportExcel();     // "导出Excel"
    void printSheet();      // "打印"

    StudentCursor &cursor() { return cursor_; }
    PagedTableModel &model() { return model_; }
    QString selectedId() const { return selectedId_; }

private:
    void conditionChanged(int index);
    void openEditor(bool changeMode);
    void showCount();
    void followCursor(int row);

    PagedTableModel model_;
    StudentCursor cursor_;
    QComboBox *conditionBox_;
    QLineEdit *valueEdit_;
    QLabel *valueLabel_;
    QPushButton *dateButton_;
    QComboBox *operatorBox_;
    BranchCombo *branchBox_;
    QRadioButton *byEnrolment_;
    QRadioButton *byRegistration_;
    QRadioButton *byName_;
    QString selectedId_;
    int lastCondition_ = -1;
    QString lastValue_;
};

}  // namespace qv::students
