#include "app/ui/audit_window.h"

#include <functional>

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/audit.h"
#include "app/lookups.h"
#include "app/ui/date_field.h"
#include "app/ui/fit_columns.h"

namespace qv {

namespace {
const QString kAll = QStringLiteral("所有");

QList<GridColumn> auditColumns() {
    return {{QStringLiteral("czsj"), QStringLiteral("时间")},
            {QStringLiteral("czy"), QStringLiteral("操作员")},
            {QStringLiteral("gzz"), QStringLiteral("工作站")},
            {QStringLiteral("lx"), QStringLiteral("操作")},
            {QStringLiteral("dx"), QStringLiteral("单据号/身份证号")},
            {QStringLiteral("qz"), QStringLiteral("修改前")},
            {QStringLiteral("hz"), QStringLiteral("修改后")}};
}

// Both trail windows: a date typed that is no date stops the query on its box.
bool datesReadable(AppContext &ctx, QWidget *owner, DateField *from, DateField *to) {
    if (!from->text().trimmed().isEmpty() && !from->date().isValid()) {
        ctx.ui.warn(owner, QStringLiteral("开始日期不对！"));
        from->edit()->setFocus();
        return false;
    }
    if (!to->text().trimmed().isEmpty() && !to->date().isValid()) {
        ctx.ui.warn(owner, QStringLiteral("结束日期不对！"));
        to->edit()->setFocus();
        return false;
    }
    return true;
}

// "所有" and every operator code.
QComboBox *operatorBox(AppContext &ctx, QWidget *parent) {
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("ComboBox1"));
    box->addItem(kAll);
    if (auto codes = lookups::operatorCodes(ctx.central())) box->addItems(*codes);
    return box;
}

QPlainTextEdit *makeMemo(QWidget *parent, const char *name) {
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    m->setMaximumHeight(110);
    return m;
}
}  // namespace

const QStringList &TFormczjl::kinds() {
    static const QStringList k = {
        QStringLiteral("收款单据保存"),   QStringLiteral("收款单据修改"),
        QStringLiteral("收款单据删除"),   QStringLiteral("期初金额新增"),
        QStringLiteral("期初金额修改"),   QStringLiteral("期初金额删除"),
        QStringLiteral("学员登记"),       QStringLiteral("学员资料修改"),
        QStringLiteral("学员删除"),       QStringLiteral("欠款登记"),
        QStringLiteral("欠款修改"),       QStringLiteral("欠款删除"),
        QStringLiteral("还款保存"),       QStringLiteral("还款删除"),
        QStringLiteral("提成结算"),       QStringLiteral("提成取消结算"),
        QStringLiteral("支出单据保存"),   QStringLiteral("支出单据修改"),
        QStringLiteral("支出单据删除"),   QStringLiteral("收费项目新增"),
        QStringLiteral("收费项目修改"),   QStringLiteral("收费项目删除"),
        QStringLiteral("操作员新增"),     QStringLiteral("操作员修改"),
        QStringLiteral("操作员删除"),     QStringLiteral("操作员口令修改"),
        QStringLiteral("操作员权限修改"), QStringLiteral("操作员分校修改"),
        QStringLiteral("操作授权"),       QStringLiteral("撤消授权"),
        QStringLiteral("数据恢复"),       QStringLiteral("系统初始化")};
    return k;
}

TFormczjl::TFormczjl(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormczjl"), QStringLiteral("DBGrid1"), Lines::None,
                 parent),
      entries_(context.central(), QStringLiteral("jx_czjl"), auditColumns(), this) {
    setWindowTitle(QStringLiteral("操作审计记录"));

    fromField_ = new DateField(ctx_, QStringLiteral("Edit1"), this);
    toField_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    fromField_->setDate(QDate::currentDate().addDays(-30));
    toField_->setDate(QDate::currentDate());
    operatorBox_ = operatorBox(ctx_, this);
    kindBox_ = new QComboBox(this);
    kindBox_->setObjectName(QStringLiteral("ComboBox2"));
    kindBox_->addItem(kAll);
    kindBox_->addItems(kinds());
    textEdit_ = new QLineEdit(this);
    textEdit_->setObjectName(QStringLiteral("Edit3"));

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(conditions);
    const auto label = [this](const QString &text) { return new QLabel(text, this); };
    row->addWidget(label(QStringLiteral("日期从")));
    row->addWidget(fromField_);
    row->addWidget(label(QStringLiteral("到")));
    row->addWidget(toField_);
    row->addWidget(label(QStringLiteral("操作员")));
    row->addWidget(operatorBox_);
    row->addWidget(label(QStringLiteral("操作")));
    row->addWidget(kindBox_);
    row->addWidget(label(QStringLiteral("包含")));
    row->addWidget(textEdit_, 1);
    const struct {
        const char *caption;
        void (TFormczjl::*slot)();
    } defs[] = {
        {"查询", &TFormczjl::runQuery}, {"导出Excel", &TFormczjl::exportExcel}, {"返回", nullptr}};
    int n = 0;
    for (const auto &d : defs) {
        auto *b = new QPushButton(QString::fromUtf8(d.caption), this);
        b->setObjectName(QStringLiteral("spSkinButton%1").arg(++n));
        if (d.slot)
            connect(b, &QPushButton::clicked, this, d.slot);
        else
            connect(b, &QPushButton::clicked, this, &QWidget::close);
        row->addWidget(b);
    }
    topArea()->addWidget(conditions);

    // The values of the current row, whole, below the grid.
    beforeText_ = makeMemo(this, "Memo1");
    afterText_ = makeMemo(this, "Memo3");
    auto *values = new QHBoxLayout;
    auto *beforeBox = new QVBoxLayout;
    beforeBox->addWidget(label(QStringLiteral("修改前")));
    beforeBox->addWidget(beforeText_);
    auto *afterBox = new QVBoxLayout;
    afterBox->addWidget(label(QStringLiteral("修改后")));
    afterBox->addWidget(afterText_);
    values->addLayout(beforeBox);
    values->addLayout(afterBox);
    if (auto *outer = qobject_cast<QVBoxLayout *>(layout())) outer->insertLayout(2, values);

    setModel(&entries_, {}, false);
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFormczjl::showCurrent);
    runQuery();
}

void TFormczjl::runQuery() {
    audit::Filter f;
    f.from = fromField_->date();
    f.to = toField_->date();
    if (!datesReadable(ctx_, this, fromField_, toField_)) return;
    if (operatorBox_->currentText() != kAll) f.operatorCode = operatorBox_->currentText();
    if (kindBox_->currentText() != kAll) f.kind = kindBox_->currentText();
    f.contains = textEdit_->text().trimmed();
    if (auto s = entries_.setQuery(audit::listCondition(f)); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    if (entries_.rowCount() > 0) grid()->setCurrentIndex(gridModel()->index(0, 1));
    showCurrent();
}

void TFormczjl::showCurrent() {
    const QModelIndex current = grid()->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    beforeText_->setPlainText(row < 0 ? QString() : entries_.text(row, QStringLiteral("qz")));
    afterText_->setPlainText(row < 0 ? QString() : entries_.text(row, QStringLiteral("hz")));
}

void TFormczjl::exportExcel() {
    exportGrid(Export::File);
}

// ---- the operator log ----------------------------------------------------------------

namespace {
QList<GridColumn> operatorLogColumns() {
    return {{QStringLiteral("drq"), QStringLiteral("日期")},
            {QStringLiteral("yhmc"), QStringLiteral("操作员")},
            {QStringLiteral("sbsj"), QStringLiteral("登录")},
            {QStringLiteral("xbsj"), QStringLiteral("退出")},
            {QStringLiteral("gzz"), QStringLiteral("工作站")}};
}
}  // namespace

TFormczrz::TFormczrz(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormczrz"), QStringLiteral("DBGrid1"), Lines::None,
                 parent),
      entries_(context.central(), QStringLiteral("yhczrz"), operatorLogColumns(), this) {
    setWindowTitle(QStringLiteral("操作员登录日志"));
    fromField_ = new DateField(ctx_, QStringLiteral("Edit1"), this);
    toField_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    fromField_->setDate(QDate::currentDate().addDays(-30));
    toField_->setDate(QDate::currentDate());
    operatorBox_ = operatorBox(ctx_, this);

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(conditions);
    const auto label = [this](const QString &text) { return new QLabel(text, this); };
    row->addWidget(label(QStringLiteral("日期从")));
    row->addWidget(fromField_);
    row->addWidget(label(QStringLiteral("到")));
    row->addWidget(toField_);
    row->addWidget(label(QStringLiteral("操作员")));
    row->addWidget(operatorBox_);
    row->addStretch(1);
    const struct {
        const char *caption;
        std::function<void()> run;
    } defs[] = {{"查询", [this] { runQuery(); }},
                {"导出Excel", [this] { exportGrid(Export::File); }},
                {"返回", [this] { close(); }}};
    int n = 0;
    for (const auto &d : defs) {
        auto *b = new QPushButton(QString::fromUtf8(d.caption), this);
        b->setObjectName(QStringLiteral("spSkinButton%1").arg(++n));
        connect(b, &QPushButton::clicked, this, d.run);
        row->addWidget(b);
    }
    topArea()->addWidget(conditions);
    setModel(&entries_, {}, false);
    runQuery();
}

void TFormczrz::runQuery() {
    const QDate from = fromField_->date(), to = toField_->date();
    if (!datesReadable(ctx_, this, fromField_, toField_)) return;
    const QString code =
        operatorBox_->currentText() == kAll ? QString() : operatorBox_->currentText();
    if (auto s = entries_.setQuery(audit::operatorLogCondition(from, to, code)); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    fitColumns(grid());
}

}  // namespace qv
