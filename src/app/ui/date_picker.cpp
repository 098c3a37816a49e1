#include "app/ui/date_picker.h"
#include "app/ui/named_button.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

TBrDateForm::TBrDateForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TBrDateForm"));
    setWindowTitle(QStringLiteral("选择日期"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("Calendar"));
    calendar_->setFirstDayOfWeek(Qt::Sunday);
    calendar_->setSelectedDate(QDate::currentDate());
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    year_ = new QLabel(this);
    year_->setObjectName(QStringLiteral("nf"));
    month_ = new QLabel(this);
    month_->setObjectName(QStringLiteral("yf"));
    day_ = new QLabel(this);
    day_->setObjectName(QStringLiteral("rq"));

    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(year_);
    top->addWidget(new QLabel(QStringLiteral("年"), this));
    top->addWidget(month_);
    top->addWidget(new QLabel(QStringLiteral("月"), this));
    top->addWidget(day_);
    top->addWidget(new QLabel(QStringLiteral("日"), this));
    top->addStretch();

    auto *prevYear = namedButton(this, "prioryear", QStringLiteral("上年&P"));
    auto *prevMonth = namedButton(this, "PrevMonthBtn", QStringLiteral("上月&S"));
    auto *nextMonth = namedButton(this, "NextMonthBtn", QStringLiteral("下月&X"));
    auto *nextYear = namedButton(this, "nextyear", QStringLiteral("下年&N"));
    auto *ok = namedButton(this, "OKBtn", QStringLiteral("确定&Y"));
    auto *cancel = namedButton(this, "cancelBtn", QStringLiteral("关闭&C "));
    ok->setDefault(true);

    auto *nav = new QHBoxLayout;
    for (auto *b : {prevYear, prevMonth, nextMonth, nextYear}) nav->addWidget(b);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(ok);
    actions->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(calendar_);
    layout->addLayout(nav);
    layout->addLayout(actions);

    auto shift = [this](int months) { setDate(calendar_->selectedDate().addMonths(months)); };
    connect(prevMonth, &QPushButton::clicked, this, [shift] { shift(-1); });
    connect(nextMonth, &QPushButton::clicked, this, [shift] { shift(1); });
    connect(prevYear, &QPushButton::clicked, this, [shift] { shift(-12); });
    connect(nextYear, &QPushButton::clicked, this, [shift] { shift(12); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(calendar_, &QCalendarWidget::selectionChanged, this, &TBrDateForm::refreshLabels);
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
    refreshLabels();
}

QDate TBrDateForm::date() const {
    return calendar_->selectedDate();
}

void TBrDateForm::setDate(const QDate &d) {
    if (!d.isValid()) return;
    calendar_->setSelectedDate(d);
    calendar_->setCurrentPage(d.year(), d.month());
    refreshLabels();
}

void TBrDateForm::refreshLabels() {
    const QDate d = calendar_->selectedDate();
    year_->setText(QString::number(d.year()));
    month_->setText(QString::number(d.month()));
    day_->setText(QString::number(d.day()));
}

}  // namespace qv
