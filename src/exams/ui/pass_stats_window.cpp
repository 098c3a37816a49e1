#include "exams/ui/pass_stats_window.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QSplitter>
#include <QTableView>
#include <QToolTip>
#include <algorithm>

#include "app/app_context.h"
#include "app/grid_column.h"
#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"
#include "app/ui/named_button.h"

namespace qv::exams {

namespace {

const QString kFirstRate = QStringLiteral("首次合格率");
const QString kOverallRate = QStringLiteral("总合格率");
const QString kChartSaveFailed = QStringLiteral("图表保存失败！");
// Percent of the scale left above 100% for the figures over the highest bars.
constexpr int kLabelRoomPercent = 18;

QLabel *label(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QList<QStandardItem *> rowItems(const PassStatsRow &r) {
    QList<QStandardItem *> items{new QStandardItem(r.key)};
    for (qint64 n : {r.sittings, r.passes, r.firstSittings, r.firstPasses}) {
        auto *i = new QStandardItem(QString::number(n));
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        items << i;
    }
    for (const QString &t : {r.firstRateText(), r.overallRateText()}) {
        auto *i = new QStandardItem(t);
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        items << i;
    }
    return items;
}

}  // namespace

TFormhgltj::TFormhgltj(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormhgltj"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent) {
    setWindowTitle(QStringLiteral("考试合格率统计"));
    groupBox_ = new QComboBox(this);
    groupBox_->setObjectName(QStringLiteral("ComboBox1"));
    for (PassGrouping g :
         {PassGrouping::Subject, PassGrouping::Coach, PassGrouping::Branch, PassGrouping::Month})
        groupBox_->addItem(QStringLiteral("按%1").arg(groupingCaption(g)), int(g));
    from_ = new DateField(ctx_, QStringLiteral("Edit1"), this);
    to_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    branchBox_->setMinimumContentsLength(8);

    auto *row = new QHBoxLayout;
    row->addWidget(label(this, QStringLiteral("统计方式")));
    row->addWidget(groupBox_);
    row->addWidget(label(this, QStringLiteral("考试日期从")));
    row->addWidget(from_);
    row->addWidget(label(this, QStringLiteral("到")));
    row->addWidget(to_);
    row->addWidget(label(this, QStringLiteral("分校名称")));
    row->addWidget(branchBox_);
    const struct {
        const char *name, *caption;
        void (TFormhgltj::*slot)();
    } defs[] = {{"spSkinButton1", "统计", &TFormhgltj::runStats},
                {"spSkinButton3", "导出Excel", &TFormhgltj::exportList},
                {"spSkinButton4", "保存图表", &TFormhgltj::saveChart},
                {"spSkinButton2", "返回", nullptr}};
    for (const auto &d : defs) {
        auto *b = namedButton(this, d.name, QString::fromUtf8(d.caption));
        if (d.slot)
            connect(b, &QPushButton::clicked, this, d.slot);
        else
            connect(b, &QPushButton::clicked, this, &QWidget::close);
        row->addWidget(b);
    }
    row->addStretch(1);
    topArea()->addLayout(row);

    // The table on the left, the chart beside it.
    chartView_ = new QChartView(this);
    chartView_->setObjectName(QStringLiteral("Chart1"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumWidth(420);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    delete layout()->replaceWidget(grid(), splitter);
    splitter->addWidget(grid());
    splitter->addWidget(chartView_);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    setModel(&table_);
    branchBox_->fill();
    runStats();
}

void TFormhgltj::runStats() {
    if (auto s = branchBox_->check(); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    PassStatsFilter f;
    f.by = PassGrouping(groupBox_->currentData().toInt());
    f.from = from_->text();
    f.to = to_->text();
    f.branch = branchBox_->branch();
    // The count shows how far it is and can be stopped, leaving the last figures.
    const auto progress = ctx_.ui.progress(this, QStringLiteral("正在统计合格率……"), 100);
    auto s = passStats(ctx_.central(), f, [&progress](int done, int parts) {
        return progress->step(done * 100 / parts);
    });
    if (!s && s.message() == passstats::kCancelled) return;
    if (!s) {
        ctx_.ui.warn(this, s.message());
        if (auto *w = findChild<QWidget *>(s.status().control)) w->setFocus();
        return;
    }
    stats_ = *s;
    table_.clear();
    table_.setHorizontalHeaderLabels({groupingCaption(f.by), QStringLiteral("考试人次"),
                                      QStringLiteral("合格人次"), QStringLiteral("首次考试人次"),
                                      QStringLiteral("首次合格人次"), kFirstRate, kOverallRate});
    for (const PassStatsRow &r : stats_.rows) table_.appendRow(rowItems(r));
    if (!stats_.rows.isEmpty()) table_.appendRow(rowItems(stats_.total));
    grid()->resizeColumnsToContents();
    showChart();
}

void TFormhgltj::showChart() {
    auto *first = new QBarSet(kFirstRate);
    auto *overall = new QBarSet(kOverallRate);
    QStringList keys;
    for (const PassStatsRow &r : stats_.rows) {
        keys << r.key;
        // A key nobody sat has no rate; its bar stays at 0.
        *first << std::max<qint64>(r.firstRateBp(), 0) / 100.0;
        *overall << std::max<qint64>(r.overallRateBp(), 0) / 100.0;
    }
    auto *series = new QBarSeries;
    series->append(first);
    series->append(overall);
    // The figures stand above their bars in the text colour while the bars are wide
    // enough for them (fitBarLabels); every bar tells its figure on hover.
    series->setLabelsFormat(QStringLiteral("@value%"));
    series->setLabelsPrecision(4);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setBarWidth(0.8);
    for (QBarSet *set : {first, overall}) {
        set->setLabelColor(palette().color(QPalette::WindowText));
        connect(set, &QBarSet::hovered, this, [this, set](bool over, int index) {
            if (!over || index < 0 || index >= stats_.rows.size()) {
                QToolTip::hideText();
                return;
            }
            const PassStatsRow &r = stats_.rows.at(index);
            const bool isFirst = set->label() == kFirstRate;
            QToolTip::showText(
                QCursor::pos(),
                QStringLiteral("%1  %2：%3")
                    .arg(r.key, set->label(), isFirst ? r.firstRateText() : r.overallRateText()),
                chartView_);
        });
    }

    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("%1合格率").arg(groupBox_->currentText()));
    chart->addSeries(series);
    const auto by = PassGrouping(groupBox_->currentData().toInt());
    auto *axisX = new QBarCategoryAxis;
    axisX->append(keys);
    axisX->setTitleText(groupingCaption(by));
    if (keys.size() > 12) axisX->setLabelsAngle(-90);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    // Room above 100% for the figures over the highest bars; the scale stops at 100%.
    auto *axisY = new QCategoryAxis;
    axisY->setRange(0, 100 + kLabelRoomPercent);
    for (int p = 0; p <= 100; p += 20) axisY->append(QStringLiteral("%1%").arg(p), p);
    axisY->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisY->setTitleText(QStringLiteral("合格率"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Queued: the plot area is final only once the chart has laid itself out.
    connect(chart, &QChart::plotAreaChanged, this, &TFormhgltj::fitBarLabels, Qt::QueuedConnection);

    QChart *old = chartView_->chart();
    chartView_->setChart(chart);
    delete old;
    fitBarLabels();
}

void TFormhgltj::fitBarLabels() {
    QChart *chart = chartView_->chart();
    const QList<QAbstractSeries *> all = chart ? chart->series() : QList<QAbstractSeries *>();
    auto *series = all.isEmpty() ? nullptr : qobject_cast<QBarSeries *>(all.first());
    if (!series || series->count() == 0 || stats_.rows.isEmpty()) return;
    const qreal bar =
        chart->plotArea().width() / stats_.rows.size() * series->barWidth() / series->count();
    const QFontMetricsF m(series->barSets().first()->labelFont());
    qreal widest = 0;
    for (const PassStatsRow &r : stats_.rows)
        for (const QString &t : {r.firstRateText(), r.overallRateText()})
            widest = std::max(widest, m.horizontalAdvance(t));
    // Over the bar when the widest figure fits its width, otherwise left to the hover
    // and the table (turned figures would overlap their bars' tops).
    series->setLabelsVisible(widest + 2 <= bar);
}

void TFormhgltj::exportList() {
    if (!allowed(QStringLiteral("导出Excel"))) return;
    if (table_.rowCount() == 0) return;
    exportGrid(Export::File);
}

void TFormhgltj::saveChart() {
    QString path = ctx_.ui.saveFileName(this, QStringLiteral("保存图表"), QDir::homePath(),
                                        QStringLiteral("PNG 图片 (*.png)"));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    if (!chartView_->grab().save(path, "PNG")) ctx_.ui.warn(this, kChartSaveFailed);
}

}  // namespace qv::exams
