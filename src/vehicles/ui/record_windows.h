#pragma once
// The vehicle record windows: one list and two dialogs per family, built from the
// family's description (vehicles/vehicle_records.h).
//   TFormnjcx "年检查询" (annual inspections, or reviews), TFormxznj / TFormxgnj;
//   TFormbxcx "保险信息" (insurance and other periodic items), TFormxzbx / TFormxgbx;
//   TFormwbcx "维修信息管理" (repairs), TFormxzwb / TFormxgwb.
//
// List: Edit1 plate, Edit2 / Edit3 dates, ComboBox8 branch; spSkinButton1 "查询",
// spSkinButton2 "新增", spSkinButton3 "修改", spSkinButton4 "删除",
// spSkinButton5 "导出Excel", spSkinButton6 "返回". Dialogs: the fields of the family,
// SpeedButton1 ">>>" beside the plate, BitBtn1 "保存", BitBtn2 "返回".

#include <QDialog>
#include <QMap>
#include <functional>

#include "app/paged_model.h"
#include "app/ui/list_window.h"
#include "vehicles/vehicle_records.h"

class QLineEdit;

namespace qv {
class BranchCombo;
class DateField;
}  // namespace qv

namespace qv::vehicles {

class RecordListWindow : public ListWindow {
    Q_OBJECT
public:
    RecordListWindow(AppContext &context, RecordKind kind, InspectionMode mode, Lines lines,
                     QWidget *parent = nullptr);

    void runQuery();      // "查询"
    void addRecord();     // "新增"
    void changeRecord();  // "修改"
    void deleteRecord();  // "删除"
    void exportExcel();   // "导出Excel"
    // The list as on opening: the last 360 days (repairs: every record).
    void showOpening();

    RecordKind kind() const { return kind_; }
    InspectionMode mode() const { return mode_; }
    PagedTableModel &records() { return records_; }
    int currentRow() const;
    void setCurrentRow(int row);

private:
    RecordKind kind_;
    InspectionMode mode_;
    PagedTableModel records_;
    QLineEdit *plateEdit_;
    DateField *fromField_;
    DateField *toField_;
    BranchCombo *branchBox_;
};

class TFormnjcx : public RecordListWindow {
    Q_OBJECT
public:
    // The menu chooses the mode: "年检记录" inspections (with the permission lines),
    // the hidden "年审记录" reviews (without them).
    TFormnjcx(AppContext &context, InspectionMode mode, Lines lines, QWidget *parent = nullptr)
        : RecordListWindow(context, RecordKind::Inspection, mode, lines, parent) {}
};
class TFormbxcx : public RecordListWindow {
    Q_OBJECT
public:
    explicit TFormbxcx(AppContext &context, QWidget *parent = nullptr)
        : RecordListWindow(context, RecordKind::Insurance, InspectionMode::Inspection,
                           Lines::Copied, parent) {}
};
class TFormwbcx : public RecordListWindow {
    Q_OBJECT
public:
    explicit TFormwbcx(AppContext &context, QWidget *parent = nullptr)
        : RecordListWindow(context, RecordKind::Repair, InspectionMode::Inspection, Lines::Copied,
                           parent) {}
};

class RecordDialog : public QDialog {
    Q_OBJECT
public:
    // saved runs after every stored record (the list shows its opening query again).
    RecordDialog(AppContext &context, RecordKind kind, InspectionMode mode, bool change,
                 std::function<void()> saved, QWidget *parent = nullptr);

    // Empties the fields (the record's date: today when adding), fills the code lists
    // and the branch box (the current branch, or the given one).
    void prepare(const QString &branch = {});
    void setValues(const RecordValues &values, qint64 iid);
    RecordValues values() const;

    void pickVehicle();  // ">>>"
    void save();         // "保存"

private:
    AppContext &ctx_;
    RecordKind kind_;
    InspectionMode mode_;
    bool change_;
    std::function<void()> saved_;
    QList<RecordField> fields_;
    QMap<QString, QWidget *> widgets_;  // column -> control
    qint64 iid_ = 0;
};

}  // namespace qv::vehicles
