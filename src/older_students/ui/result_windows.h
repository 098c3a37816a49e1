#pragma once
// Results of the older student table: TFormxykscj "学员考试成绩" (the four results of
// one student, saved with their history), TFormdgxycj (that student's attempts, one
// of which can be deleted) and TFormbkcx "补考学员查询" (students in training with a
// failed result).
//
// TFormxykscj buttons: spSkinButton2 "确定", spSkinButton3 "该学员考试情况", spSkinButton1 "返回".
// TFormdgxycj buttons: spSkinButton1 "删除一条记录", spSkinButton2 "返回".
// TFormbkcx buttons: spSkinButton1 "补考学员查询", spSkinButton6 "导出Excel", spSkinButton2 "返回".

#include <QDialog>
#include <array>

#include "older_students/older_results.h"
#include "older_students/ui/older_list.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qv {
struct AppContext;
}

namespace qv::applications {

class TFormxykscj : public QDialog {
    Q_OBJECT
public:
    // Shows the results of the older student with this number (none: an empty form).
    TFormxykscj(AppContext &context, const QString &xybh, QWidget *parent = nullptr);

    void save();         // "确定"
    void showHistory();  // "该学员考试情况"
    QComboBox *resultBox(int subject) const { return boxes_[std::size_t(subject)]; }
    DateField *dateField(int subject) const { return dates_[std::size_t(subject)]; }
    QLabel *dateLabel(int subject) const { return labels_[std::size_t(subject)]; }

private:
    void relabel(int subject);

    AppContext &ctx_;
    QLineEdit *numberEdit_;
    QLineEdit *nameEdit_;
    QLineEdit *coachEdit_;
    QLineEdit *classEdit_;
    QLineEdit *enrolledEdit_;
    std::array<QComboBox *, SubjectCount> boxes_{};
    std::array<DateField *, SubjectCount> dates_{};
    std::array<QLabel *, SubjectCount> labels_{};
};

class HistoryList : public PagedList {
    Q_OBJECT
public:
    HistoryList(AppContext &context, const QString &xybh, QWidget *parent = nullptr);
    void deleteRow();  // "删除一条记录"
};

class TFormdgxycj : public ListDialog {
    Q_OBJECT
public:
    TFormdgxycj(AppContext &context, const QString &xybh, QWidget *parent = nullptr);
    HistoryList *list() const { return list_; }

private:
    HistoryList *list_;
};

class MakeUpList : public PagedList {
    Q_OBJECT
public:
    explicit MakeUpList(AppContext &context, QWidget *parent = nullptr);
    void runQuery();  // "补考学员查询"

private:
    QLineEdit *nameEdit_;
    DateField *from_;
    DateField *to_;
    QLineEdit *dahEdit_;
    QLineEdit *cardEdit_;
    std::array<QRadioButton *, 4> which_{};
};

class TFormbkcx : public ListDialog {
    Q_OBJECT
public:
    explicit TFormbkcx(AppContext &context, QWidget *parent = nullptr);
    MakeUpList *list() const { return list_; }

private:
    MakeUpList *list_;
};

}  // namespace qv::applications
