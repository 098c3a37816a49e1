#pragma once
// The coach register: the list TFormjlcx "教练信息管理" and its dialogs TFormxzjl
// "新增教练" and TFormxgjl "教练信息修改", which share one layout (CoachDialog).
//
// List buttons: spSkinButton1 "查询", spSkinButton3 "新增", spSkinButton4 "修改",
// spSkinButton6 "导出Excel", spSkinButton2 "返回".
// Dialog buttons: BitBtn1 "照片", spSkinButton2 "删除图片", spSkinButton1 "保存",
// spSkinButton3 "返回"; the vehicle button Edit8Button ">>>".

#include <QDialog>
#include <functional>
#include <optional>

#include "app/paged_model.h"
#include "app/ui/list_window.h"
#include "coaches/coach_store.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {
class BranchCombo;
class DateField;
}  // namespace qv

namespace qv::coaches {

class TFormjlcx : public ListWindow {
    Q_OBJECT
public:
    explicit TFormjlcx(AppContext &context, QWidget *parent = nullptr);
    void runQuery();     // "查询"
    void addCoach();     // "新增"
    void changeCoach();  // "修改"
    void exportExcel();  // "导出Excel"
    PagedTableModel &coaches() { return coaches_; }
    int currentRow() const;
    void setCurrentRow(int row);

private:
    void reopen();
    PagedTableModel coaches_;
    QLineEdit *nameEdit_;
    DateField *fromField_, *toField_;
    BranchCombo *branchBox_;
    qint64 lastClicked_ = -1;
};

class CoachDialog : public QDialog {
    Q_OBJECT
public:
    // changing < 0: the add dialog TFormxzjl; otherwise TFormxgjl for that coach.
    CoachDialog(AppContext &context, qint64 changing, std::function<void()> saved,
                QWidget *parent = nullptr);
    ~CoachDialog() override;

    // The add dialog: a new number, today's dates, every other field empty.
    void prepareNew();
    // The change dialog: every field from the stored coach, his picture shown.
    Status load();
    void choosePicture();  // "照片"
    void clearPicture();   // "删除图片"
    void chooseVehicle();  // ">>>" beside Edit8
    void save();           // "保存"
    bool hasPicture() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CoachRecord record() const;
    void fillLists();
    void giveBackNumber();

    AppContext &ctx_;
    qint64 changing_;
    std::function<void()> saved_;
    QString drawnNumber_;  // drawn for a new coach and not yet saved
    std::optional<CoachPicture> picture_;
    QLineEdit *numberEdit_, *nameEdit_, *originEdit_, *licenceEdit_, *idEdit_, *phoneEdit_,
        *plateEdit_, *homeEdit_, *addressEdit_, *remarkEdit_, *pathEdit_, *cardEdit_;
    QComboBox *sexBox_, *nationBox_, *stateBox_, *licenceTypeBox_, *positionBox_, *titleBox_;
    DateField *startField_, *birthField_;
    BranchCombo *branchBox_;
    QCheckBox *coachBox_;
    QLabel *image_;
    QToolButton *vehicleButton_;
};

}  // namespace qv::coaches
