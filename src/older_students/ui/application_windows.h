#pragma once
// TFormkssqcx "考试申请信息管理": the application list, where applications are filed
// and withdrawn; TFormkssqtj "考试申请打印": the roster of a period's applications,
// printed through TFormksslbb.
//
// TFormkssqcx buttons: spSkinButton1 "查询", spSkinButton4 "申请考试", spSkinButton3
// "取消申请考试", spSkinButton5 "打印考试申请", spSkinButton6 "导出Excel", spSkinButton2 "返回".
// TFormkssqtj buttons: spSkinButton1 "查询", spSkinButton4 "打印受理表", spSkinButton6
// "导出Excel", spSkinButton2 "返回".

#include "older_students/ui/older_list.h"

class QLineEdit;
class QRadioButton;

namespace qv::applications {

class TFormkssqcx : public PagedList {
    Q_OBJECT
public:
    explicit TFormkssqcx(AppContext &context, QWidget *parent = nullptr);

    void runQuery();    // "查询"
    void apply();       // "申请考试"
    void withdraw();    // "取消申请考试"
    void openRoster();  // "打印考试申请"

private:
    QLineEdit *nameEdit_;
    DateField *from_;
    DateField *to_;
    QLineEdit *idEdit_;
    QRadioButton *applied_;
    QRadioButton *notApplied_;
};

// The list part of TFormkssqtj.
class ApplicationRosterList : public RosterList {
    Q_OBJECT
public:
    explicit ApplicationRosterList(AppContext &context, QWidget *parent = nullptr);

    void runQuery() override;     // "查询"
    void printRoster() override;  // "打印受理表"
};

class TFormkssqtj : public ListDialog {
    Q_OBJECT
public:
    explicit TFormkssqtj(AppContext &context, QWidget *parent = nullptr);
    ApplicationRosterList *list() const { return list_; }

private:
    ApplicationRosterList *list_;
};

}  // namespace qv::applications
