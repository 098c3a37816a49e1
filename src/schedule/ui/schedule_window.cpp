#include "schedule/ui/schedule_window.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/lookups.h"
#include "app/ui/named_button.h"
#include "app/ui/window_registry.h"

namespace qv::schedule {

namespace {
const QStringList kDays{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                        QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                        QStringLiteral("日")};

QLabel *caption(QWidget *parent, const QString &text, QWidget *buddy) {
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}
}  // namespace

TFormpkb::TFormpkb(AppContext &context, QWidget *parent) : QWidget(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormpkb"));
    setWindowTitle(QStringLiteral("练车排课"));
    coachBox_ = new QComboBox(this);
    coachBox_->setObjectName(QStringLiteral("ComboBox1"));
    traineeBox_ = new QComboBox(this);
    traineeBox_->setObjectName(QStringLiteral("ComboBox3"));
    traineeBox_->setMinimumContentsLength(10);
    carEdit_ = new QLineEdit(this);
    carEdit_->setObjectName(QStringLiteral("Edit1"));
    carEdit_->setMaximumWidth(110);
    weekLabel_ = new QLabel(this);
    grid_ = new QTableWidget(kHours, 7, this);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QStringList hours;
    for (int h = 0; h < kHours; ++h)
        hours << QStringLiteral("%1:00").arg(kFirstHour + h, 2, 10, QLatin1Char('0'));
    grid_->setVerticalHeaderLabels(hours);
    grid_->installEventFilter(this);

    auto *row = new QHBoxLayout;
    row->addWidget(caption(this, QStringLiteral("教练(&J)"), coachBox_));
    row->addWidget(coachBox_);
    row->addWidget(caption(this, QStringLiteral("学员(&X)"), traineeBox_));
    row->addWidget(traineeBox_);
    row->addWidget(caption(this, QStringLiteral("车辆(&C)"), carEdit_));
    row->addWidget(carEdit_);
    auto *prev = namedButton(this, "spSkinButton1", QStringLiteral("上一周"));
    auto *next = namedButton(this, "spSkinButton3", QStringLiteral("下一周"));
    auto *ics = namedButton(this, "spSkinButton4", QStringLiteral("导出日程(&E)"));
    auto *back = namedButton(this, "spSkinButton2", QStringLiteral("返回"));
    connect(prev, &QPushButton::clicked, this, [this] { showWeek(monday_.addDays(-7)); });
    connect(next, &QPushButton::clicked, this, [this] { showWeek(monday_.addDays(7)); });
    connect(ics, &QPushButton::clicked, this, &TFormpkb::exportCalendar);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    for (QPushButton *b : {prev, next, ics, back}) row->addWidget(b);
    row->addStretch(1);
    auto *hint =
        new QLabel(QStringLiteral("方向键选时段，回车排入所选学员（一小时），Delete 取消该课，"
                                  "PageUp/PageDown 换周。"),
                   this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(weekLabel_);
    layout->addWidget(grid_, 1);
    layout->addWidget(hint);

    if (auto names = lookups::coachNames(ctx_.central()))
        coachBox_->addItems(*names);
    else
        ctx_.ui.warn(this, names.message());
    connect(coachBox_, &QComboBox::currentIndexChanged, this, &TFormpkb::coachChanged);
    const QDate today = QDate::currentDate();
    monday_ = today.addDays(1 - today.dayOfWeek());
    coachChanged();
}

void TFormpkb::coachChanged() {
    traineeBox_->clear();
    auto list = traineesOf(ctx_.central(), coachBox_->currentText());
    if (!list) {
        ctx_.ui.warn(this, list.message());
        return;
    }
    trainees_ = *list;
    for (const Trainee &t : trainees_)
        traineeBox_->addItem(QStringLiteral("%1 %2").arg(t.name, t.sfzh), t.sfzh);
    if (!trainees_.empty()) carEdit_->setText(trainees_.front().car);
    showWeek(monday_);
}

void TFormpkb::showWeek(const QDate &monday) {
    monday_ = monday;
    weekLabel_->setText(QStringLiteral("%1 至 %2")
                            .arg(monday.toString(QStringLiteral("yyyy-MM-dd")),
                                 monday.addDays(6).toString(QStringLiteral("yyyy-MM-dd"))));
    QStringList days;
    for (int d = 0; d < 7; ++d)
        days << QStringLiteral("周%1 %2").arg(kDays[d],
                                              monday.addDays(d).toString(QStringLiteral("MM-dd")));
    grid_->setHorizontalHeaderLabels(days);
    auto found = week(ctx_.central(), coachBox_->currentText(), monday);
    if (!found) {
        ctx_.ui.warn(this, found.message());
        return;
    }
    lessons_ = *found;
    for (int r = 0; r < kHours; ++r)
        for (int c = 0; c < 7; ++c) grid_->setItem(r, c, new QTableWidgetItem);
    for (const Lesson &l : lessons_) {
        const int c = int(monday.daysTo(l.start.date()));
        for (int h = l.start.time().hour();
             h < l.end.time().hour() + (l.end.time().minute() ? 1 : 0); ++h) {
            const int r = h - kFirstHour;
            if (r < 0 || r >= kHours || c < 0 || c >= 7) continue;
            grid_->item(r, c)->setText(
                QStringLiteral("%1 科目%2 %3").arg(l.name).arg(l.km).arg(l.cphm));
            grid_->item(r, c)->setBackground(QColor(0xdd, 0xee, 0xff));
        }
    }
}

QDateTime TFormpkb::slotStart(int row, int column) const {
    return QDateTime(monday_.addDays(column), QTime(kFirstHour + row, 0));
}

const Lesson *TFormpkb::lessonAt(int row, int column) const {
    const QDateTime t = slotStart(row, column);
    for (const Lesson &l : lessons_)
        if (l.start <= t && t < l.end) return &l;
    return nullptr;
}

void TFormpkb::bookAtCurrent() {
    const int r = grid_->currentRow(), c = grid_->currentColumn();
    if (r < 0 || c < 0) return;
    if (traineeBox_->currentIndex() < 0) {
        ctx_.ui.warn(this, QStringLiteral("请选择学员！"));
        return;
    }
    Lesson l;
    l.sfzh = traineeBox_->currentData().toString();
    l.jlxm = coachBox_->currentText();
    l.cphm = carEdit_->text().trimmed();
    l.start = slotStart(r, c);
    l.end = l.start.addSecs(3600);
    if (auto subject = trainingSubject(ctx_.central(), l.sfzh); subject && *subject > 0)
        l.km = *subject;
    auto booked =
        bookLesson(ctx_.central(), l, ctx_.dbhouse.login.operatorCode, ctx_.settings.str("strfgs"));
    if (!booked) {
        ctx_.ui.warn(this, booked.message());
        return;
    }
    showWeek(monday_);
    grid_->setCurrentCell(r, c);
}

void TFormpkb::cancelAtCurrent() {
    const Lesson *l = lessonAt(grid_->currentRow(), grid_->currentColumn());
    if (!l) return;
    if (!ctx_.ui.ask(this, QStringLiteral("取消%1 %2的课吗？")
                               .arg(l->name, l->start.toString(QStringLiteral("MM-dd HH:mm")))))
        return;
    const int r = grid_->currentRow(), c = grid_->currentColumn();
    if (Status s = cancelLesson(ctx_.central(), l->iid); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    showWeek(monday_);
    grid_->setCurrentCell(r, c);
}

void TFormpkb::exportCalendar() {
    const QString file = ctx_.ui.saveFileName(this, QStringLiteral("导出日程"),
                                              coachBox_->currentText() + QStringLiteral(".ics"),
                                              QStringLiteral("日历文件 (*.ics)"));
    if (file.isEmpty()) return;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(icsOf(lessons_, coachBox_->currentText())) < 0) {
        ctx_.ui.warn(this, QStringLiteral("无法写入：%1（%2）").arg(file, out.errorString()));
        return;
    }
    ctx_.ui.inform(this, QStringLiteral("日程已导出到：") + file);
}

bool TFormpkb::eventFilter(QObject *watched, QEvent *event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                bookAtCurrent();
                return true;
            case Qt::Key_Delete:
                cancelAtCurrent();
                return true;
            case Qt::Key_PageUp:
                showWeek(monday_.addDays(-7));
                return true;
            case Qt::Key_PageDown:
                showWeek(monday_.addDays(7));
                return true;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void registerScheduleWindows(WindowRegistry &registry) {
    registry.add(QStringLiteral("s_lcpk"), {QStringLiteral("TFormpkb"), false, false,
                                            [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                                return new TFormpkb(ctx, parent);
                                            }});
}

}  // namespace qv::schedule
