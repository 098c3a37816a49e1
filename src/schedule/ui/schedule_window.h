#pragma once
// "练车排课": a coach's week, days across and hours down. Arrow keys move between slots;
// Enter books the chosen trainee into the slot (one hour, the subject they train for, the
// car in Edit1), Delete cancels the lesson there; PageUp/PageDown change the week.
//
// ComboBox1 coach, ComboBox3 trainee, Edit1 car, StringGrid1 the week, spSkinButton1
// "上一周", spSkinButton3 "下一周", spSkinButton4 "导出日程", spSkinButton2 "返回".

#include <QDate>
#include <QWidget>
#include <vector>

#include "schedule/lessons.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace qv {
struct AppContext;
}

namespace qv::schedule {

class TFormpkb : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstHour = 7;
    static constexpr int kHours = 14;  // 7:00 to 21:00

    explicit TFormpkb(AppContext &context, QWidget *parent = nullptr);

    void showWeek(const QDate &monday);
    void bookAtCurrent();    // Enter
    void cancelAtCurrent();  // Delete
    void exportCalendar();   // "导出日程"
    QTableWidget *board() const { return grid_; }
    const std::vector<Lesson> &lessons() const { return lessons_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void coachChanged();
    QDateTime slotStart(int row, int column) const;
    const Lesson *lessonAt(int row, int column) const;

    AppContext &ctx_;
    QDate monday_;
    std::vector<Lesson> lessons_;
    std::vector<Trainee> trainees_;
    QComboBox *coachBox_, *traineeBox_;
    QLineEdit *carEdit_;
    QLabel *weekLabel_;
    QTableWidget *grid_;
};

}  // namespace qv::schedule

namespace qv {
class WindowRegistry;
}

namespace qv::schedule {

void registerScheduleWindows(WindowRegistry &registry);

}  // namespace qv::schedule
