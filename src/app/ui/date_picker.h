#pragma once
// TBrDateForm, "选择日期": the calendar dialog behind every ">>>" date button.

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;

namespace qv {

class TBrDateForm : public QDialog {
    Q_OBJECT
public:
    explicit TBrDateForm(QWidget *parent = nullptr);
    QDate date() const;
    void setDate(const QDate &d);

private:
    void refreshLabels();

    QCalendarWidget *calendar_;
    QLabel *year_;
    QLabel *month_;
    QLabel *day_;
};

}  // namespace qv
