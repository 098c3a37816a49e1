#pragma once
// "考试合格率统计": pass rates worked out from the students' examination progress,
// grouped by subject, coach, branch or month, with a bar chart of the first-attempt
// and overall rates beside the table.
//
// ComboBox1 grouping, Edit1/Edit2 period of the sittings, ComboBox8 branch,
// spSkinButton1 "统计", spSkinButton3 "导出Excel", spSkinButton4 "保存图表",
// spSkinButton2 "返回"; the table DBGrid1 and the chart Chart1.

#include <QStandardItemModel>

#include "app/ui/list_window.h"
#include "exams/pass_stats.h"

class QComboBox;
class QChartView;

namespace qv {
class BranchCombo;
class DateField;
}  // namespace qv

namespace qv::exams {

class TFormhgltj : public ListWindow {
    Q_OBJECT
public:
    explicit TFormhgltj(AppContext &context, QWidget *parent = nullptr);

    void runStats();    // "统计"
    void exportList();  // "导出Excel"
    void saveChart();   // "保存图表": the chart as a PNG picture
    const PassStats &stats() const { return stats_; }
    QChartView *chartView() const { return chartView_; }

    // The figures on the bars: over them while the bars are wide enough to read them,
    // otherwise on hover only.
    void fitBarLabels();

private:
    void showChart();

    QStandardItemModel table_;
    PassStats stats_;
    QComboBox *groupBox_;
    DateField *from_, *to_;
    BranchCombo *branchBox_;
    QChartView *chartView_;
};

}  // namespace qv::exams
