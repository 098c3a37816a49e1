#pragma once
// TFormxyzlx, "学员信息查询": the office's list of trainees with the 42 conditions,
// the operator and branch filters, the editor, export, the sign-up sheet and the
// import of new students from a workbook.

#include <optional>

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

    void showStartList();     // "全部"
    void runQuery();          // "查询"
    void advancedQuery();     // "高级查询"
    void addStudent();        // "新增"
    void changeStudent();     // "修改" (and double click after its own rule)
    void deleteStudent();     // "删除"
    void exportExcel();       // "导出Excel"
    void printSheet();        // "打印"
    void importStudents();    // "导入学员信息"
    void openImportSample();  // "导入学员信息格式"
    // The sample workbook of the student import, in excel/dygs/ of the program folder.
    QString importSamplePath() const;

    StudentCursor &cursor() { return cursor_; }
    PagedTableModel &model() { return model_; }
    QString selectedId() const { return selectedId_; }

private:
    void conditionChanged(int index);
    void openEditor(bool changeMode);
    void showCount();
    void followCursor(int row);
    void standOn(int row);
    // True (after emptying the list and saying why) when the branch box has no branch.
    bool refusedBranch(const Status &branch);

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
    std::optional<bool> idSearchIndexed_;  // asked of the database at the first query
};

}  // namespace qv::students
