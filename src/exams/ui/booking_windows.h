#pragma once
// Booking eligibility: TFormyycx (first booking and retake, with the days, subject and
// retake choice kept in the settings), TFormyycx2 (retake after a failed first attempt)
// and the modal TFormyykwkscx (booked but not examined). Each runs its list into this
// workstation's rows of jx_yyksb and shows them.
//
// Buttons: BitBtn1 "查询", BitBtn2 "导出Excel", BitBtn3 "返回", BitBtn4 "学员信息",
// BitBtn5 "已约考还没有考试学员" (TFormyycx only).

#include <QDialog>

#include "app/paged_model.h"
#include "app/ui/list_window.h"
#include "exams/eligibility.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QHBoxLayout;

namespace qv {
class BranchCombo;
}

namespace qv::exams {

// What the three lists share: subject and branch boxes, progress bar, the grid on
// jx_yyksb, export and "学员信息".
class BookingListWindow : public ListWindow {
    Q_OBJECT
public:
    BookingListWindow(AppContext &context, const QString &className, BookingList columns,
                      QWidget *parent = nullptr);

    void runQuery();     // "查询"
    void exportList();   // "导出Excel"
    void showStudent();  // "学员信息"

    PagedTableModel &rows() { return rows_; }
    QComboBox *subjectBox() const { return subjectBox_; }
    // The run of the last "查询" (candidates read, rows written).
    const BookingRun &lastRun() const { return lastRun_; }
    // Shows what this workstation's jx_yyksb holds now.
    void showRows();

protected:
    // The list to run, or a failure to tell (the boxes are checked here).
    virtual Result<BookingList> chosenList() const = 0;
    virtual QString daysText() const { return eligibility::kDefaultDays; }
    QHBoxLayout *controlRow() const { return row_; }
    QLabel *hint(const QString &text);

    BranchCombo *branchBox_;
    QComboBox *subjectBox_;
    QProgressBar *progress_;

private:
    PagedTableModel rows_;
    QHBoxLayout *row_;
    BookingRun lastRun_;
};

class TFormyycx : public BookingListWindow {
    Q_OBJECT
public:
    explicit TFormyycx(AppContext &context, QWidget *parent = nullptr);

    void showBooked();  // "已约考还没有考试学员"
    // Stores the days, subject and retake choice (what closing the window does).
    void storeSettings();

protected:
    Result<BookingList> chosenList() const override;
    QString daysText() const override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLineEdit *daysEdit_;
    QComboBox *retakeBox_;
};

class TFormyycx2 : public BookingListWindow {
    Q_OBJECT
public:
    explicit TFormyycx2(AppContext &context, QWidget *parent = nullptr);

protected:
    Result<BookingList> chosenList() const override;
    QString daysText() const override;

private:
    QLineEdit *daysEdit_;
};

// The list part of TFormyykwkscx.
class BookedList : public BookingListWindow {
    Q_OBJECT
public:
    explicit BookedList(AppContext &context, QWidget *parent = nullptr);

protected:
    Result<BookingList> chosenList() const override;
};

class TFormyykwkscx : public QDialog {
    Q_OBJECT
public:
    explicit TFormyykwkscx(AppContext &context, QWidget *parent = nullptr);
    BookedList *list() const { return list_; }

private:
    BookedList *list_;
};

}  // namespace qv::exams
