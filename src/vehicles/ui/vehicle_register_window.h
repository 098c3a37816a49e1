#pragma once
// The vehicle register: the list TFormclcx "车辆查询信息" and its two dialogs,
// TFormxzcl2 "新增车辆" (stays open for the next vehicle) and TFormxgcl2 "车辆信息修改".
//
// List buttons: spSkinButton1 "查询", spSkinButton2 "新增", spSkinButton3 "修改",
// spSkinButton4 "删除", spSkinButton5 "导出Excel", spSkinButton6 "返回".
// Dialog: Edit1 plate, ComboBox1 model, Edit3 name, Edit4 purchase date, Edit5 engine,
// Edit6 chassis, ComboBox2 user, ComboBox3 colour, Edit7 displacement, Edit8 remark,
// ComboBox8 branch; BitBtn1 "保存", BitBtn2 "返回".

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

namespace qv::vehicles {

class TFormclcx : public ListWindow {
    Q_OBJECT
public:
    explicit TFormclcx(AppContext &context, QWidget *parent = nullptr);

    void runQuery();       // "查询"
    void addVehicle();     // "新增"
    void changeVehicle();  // "修改"
    void deleteVehicle();  // "删除"
    void exportExcel();    // "导出Excel"
    // Runs the list's last query again (after a save).
    void reopen();

    PagedTableModel &vehicles() { return vehicles_; }
    int currentRow() const;
    void setCurrentRow(int row);

private:
    PagedTableModel vehicles_;
    QLineEdit *plateEdit_;
    DateField *fromField_;
    DateField *toField_;
    BranchCombo *branchBox_;
};

class VehicleDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Change };
    // saved runs after every stored vehicle (the list reopens its query).
    VehicleDialog(AppContext &context, Mode mode, std::function<void()> saved,
                  QWidget *parent = nullptr);

    // Empties the fields and fills the pick lists; the branch box selects the current
    // branch (adding) or the given one (changing).
    void prepare(const QString &branch = {});
    // Fills the fields from a row of the list (changing).
    void setValues(const QVariantMap &row);
    void save();  // "保存"

private:
    void fillPickLists();

    AppContext &ctx_;
    Mode mode_;
    std::function<void()> saved_;
    QLineEdit *plateEdit_;
    QComboBox *modelBox_;
    QLineEdit *nameEdit_;
    QLineEdit *boughtEdit_;  // the date field's edit when adding
    DateField *boughtField_ = nullptr;
    QLineEdit *engineEdit_;
    QLineEdit *chassisEdit_;
    QComboBox *userBox_;
    QComboBox *colourBox_;
    QLineEdit *displacementEdit_;
    QLineEdit *remarkEdit_;
    BranchCombo *branchBox_;
};

}  // namespace qv::vehicles
