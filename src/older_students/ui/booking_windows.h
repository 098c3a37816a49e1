#pragma once
// TFormykcx "约考查询": the bookings of one subject (set by the main menu's
// "一科约考", "二科约考" or "三科约考" before the window is made), confirmed and
// withdrawn here; TFormyktj "约情况信息": the roster of the confirmed bookings of a
// period, printed through TFormykbb.
//
// TFormykcx buttons: spSkinButton1 "查询", spSkinButton4 "确认约考", spSkinButton3 "取消约考",
// spSkinButton5 "约考表打印", spSkinButton6 "导出Excel", spSkinButton2 "返回".
// TFormyktj buttons: spSkinButton1 "查询", spSkinButton4 "打印受理表", spSkinButton6
// "导出Excel", spSkinButton2 "返回".

#include "older_students/ui/older_list.h"

class QLineEdit;
class QRadioButton;

namespace qv::applications {

class TFormykcx : public PagedList {
    Q_OBJECT
public:
    // The subject is the current booking subject when none is given.
    explicit TFormykcx(AppContext &context, QWidget *parent = nullptr, QString subject = {});

    const QString &subject() const { return subject_; }
    void runQuery();    // "查询"
    void confirm();     // "确认约考"
    void withdraw();    // "取消约考"
    void openRoster();  // "约考表打印"

private:
    QString subject_;
    QLineEdit *nameEdit_;
    QLineEdit *idEdit_;
    QRadioButton *booked_;
    QRadioButton *notBooked_;
};

class BookingRosterList : public RosterList {
    Q_OBJECT
public:
    BookingRosterList(AppContext &context, QString subject, QWidget *parent = nullptr);

    void runQuery() override;     // "查询"
    void printRoster() override;  // "打印受理表"

private:
    QString subject_;
};

class TFormyktj : public ListDialog {
    Q_OBJECT
public:
    TFormyktj(AppContext &context, const QString &subject, QWidget *parent = nullptr);
    BookingRosterList *list() const { return list_; }

private:
    BookingRosterList *list_;
};

}  // namespace qv::applications
