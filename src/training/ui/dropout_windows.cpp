#include "training/ui/dropout_windows.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/helpers.h"
#include "app/ui/date_field.h"
#include "app/ui/numeric_keys.h"
#include "app/ui/pick_list.h"
#include "app/ui/refusal.h"
#include "printing/report/report_printing.h"
#include "training/ui/training_parts.h"

namespace qv::training {

using ui::box;
using ui::button;
using ui::edit;
using ui::label;

// ---- the list ------------------------------------------------------------------------

TFormtxgl::TFormtxgl(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormtxgl"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      dropouts_(context.central(), QStringLiteral("x_txb"), dropoutColumns(), this) {
    setWindowTitle(QStringLiteral("退学管理"));
    textEdit_ = edit(this, "Edit1", 160);
    from_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    to_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    auto *panel = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(panel);
    row->addWidget(label(this, QStringLiteral("学员姓名或身份证号")));
    row->addWidget(textEdit_);
    row->addWidget(label(this, QStringLiteral("退学日期从")));
    row->addWidget(from_);
    row->addWidget(label(this, QStringLiteral("到")));
    row->addWidget(to_);
    const struct {
        const char *caption;
        void (TFormtxgl::*slot)();
    } defs[] = {{"查询", &TFormtxgl::runQuery},         {"新增", &TFormtxgl::add},
                {"修改", &TFormtxgl::change},           {"删除", &TFormtxgl::remove},
                {"导出Excel", &TFormtxgl::exportExcel}, {"返回", nullptr}};
    auto *buttons = new QHBoxLayout;
    int n = 0;
    for (const auto &d : defs) {
        auto *b =
            button(this, QStringLiteral("spSkinButton%1").arg(++n), QString::fromUtf8(d.caption));
        if (d.slot)
            connect(b, &QPushButton::clicked, this, d.slot);
        else
            connect(b, &QPushButton::clicked, this, &QWidget::close);
        buttons->addWidget(b);
    }
    auto *hint = new QLabel(QStringLiteral("提示：请先点击新增按钮！"), this);
    hint->setObjectName(QStringLiteral("Label4"));
    buttons->addWidget(hint);
    buttons->addStretch();
    topArea()->addWidget(panel);
    topArea()->addLayout(buttons);
    statusPanel(0)->setText(QStringLiteral("总记录数"));
    addStatusPanel(QStringLiteral("总金额"));
    addStatusPanel()->setMinimumWidth(100);
    setModel(&dropouts_, {}, false);

    textEdit_->clear();
    from_->setText(QDateTime::currentDateTime().addDays(-30).toString(kDateTimeFormat));
    to_->setText(QDateTime::currentDateTime().toString(kDateTimeFormat));
    runQuery();
}

QString TFormtxgl::totalText() const {
    return statusPanel(3)->text();
}

void TFormtxgl::runQuery() {
    auto c = dropoutList({textEdit_->text(), box(from_, "退学日期从"), box(to_, "退学日期到")});
    if (!ui::showRows(ctx_, this, dropouts_, c)) return;
    statusPanel(3)->clear();
    if (auto total = dropoutTotal(ctx_.central(), *c))
        statusPanel(3)->setText(total->toText());
    else
        ctx_.ui.warn(this, total.message());
    ui::selectRow(grid(), 0);
    fitColumns(grid());
}

void TFormtxgl::openDialog(const QVariantMap *row) {
    TFormbjtx dialog(
        ctx_, [this] { runQuery(); }, this);
    if (row) dialog.fill(*row);
    ctx_.ui.exec(&dialog);
}

void TFormtxgl::add() {
    openDialog(nullptr);
}

void TFormtxgl::change() {
    const int row = ui::currentRow(grid());
    if (!dropouts_.isOpen() || dropouts_.rowCount() == 0 || row < 0) return;
    const QVariantMap values = dropouts_.rowValues(row);
    openDialog(&values);
}

void TFormtxgl::remove() {
    const int row = ui::currentRow(grid());
    if (!dropouts_.isOpen() || dropouts_.rowCount() == 0 || row < 0) return;
    if (!ctx_.ui.ask(this, texts::kDropoutDeleteQuestion, QStringLiteral("询问"))) return;
    if (Status s = deleteDropout(ctx_.central(), dropouts_.text(row, QStringLiteral("sfzh"))); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    runQuery();
}

void TFormtxgl::exportExcel() {
    if (!dropouts_.isOpen() || dropouts_.rowCount() == 0) return;
    exportGrid(Export::File, true);
}

// ---- the dialog ----------------------------------------------------------------------

TFormbjtx::TFormbjtx(AppContext &context, std::function<void()> saved, QWidget *parent)
    : QDialog(parent), ctx_(context), saved_(std::move(saved)) {
    setObjectName(QStringLiteral("TFormbjtx"));
    setWindowTitle(QStringLiteral("退学管理"));
    nameEdit_ = edit(this, "Edit1", 180);
    idEdit_ = edit(this, "Edit2", 180);
    enrolEdit_ = edit(this, "Edit3", 180);
    classEdit_ = edit(this, "Edit4", 180);
    for (QLineEdit *e : {idEdit_, enrolEdit_, classEdit_}) e->setReadOnly(true);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setMaximumHeight(80);
    amountEdit_ = edit(this, "Edit5", 180);
    acceptNumericKeysOnly(amountEdit_, NumberSign::Refused);
    date_ = new DateField(ctx_, QStringLiteral("Edit6"), this, QStringLiteral("BitBtn5"));
    auto *search = button(this, QStringLiteral("BitBtn4"), QStringLiteral(">>>"));
    connect(search, &QPushButton::clicked, this, &TFormbjtx::findStudent);

    auto *form = new QGridLayout;
    form->addWidget(label(this, QStringLiteral("学员姓名")), 0, 0);
    form->addWidget(nameEdit_, 0, 1);
    form->addWidget(search, 0, 2);
    form->addWidget(label(this, QStringLiteral("身份证号")), 1, 0);
    form->addWidget(idEdit_, 1, 1);
    form->addWidget(label(this, QStringLiteral("报名日期")), 2, 0);
    form->addWidget(enrolEdit_, 2, 1);
    form->addWidget(label(this, QStringLiteral("报考车型")), 3, 0);
    form->addWidget(classEdit_, 3, 1);
    form->addWidget(label(this, QStringLiteral("退学说明")), 4, 0, Qt::AlignTop | Qt::AlignRight);
    form->addWidget(memo_, 4, 1, 1, 2);
    form->addWidget(label(this, QStringLiteral("退款金额")), 5, 0);
    form->addWidget(amountEdit_, 5, 1);
    form->addWidget(label(this, QStringLiteral("日期")), 6, 0);
    form->addWidget(date_, 6, 1);

    const struct {
        const char *caption;
        void (TFormbjtx::*slot)();
    } defs[] = {{"重填", &TFormbjtx::reset},
                {"保存", &TFormbjtx::save},
                {"返回", nullptr},
                {"打印预览", &TFormbjtx::preview},
                {"报表设计", &TFormbjtx::design}};
    auto *buttons = new QHBoxLayout;
    int n = 0;
    for (const auto &d : defs) {
        auto *b =
            button(this, QStringLiteral("spSkinButton%1").arg(++n), QString::fromUtf8(d.caption));
        if (d.slot)
            connect(b, &QPushButton::clicked, this, d.slot);
        else
            connect(b, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    reset();
}

void TFormbjtx::reset() {
    for (QLineEdit *e : {nameEdit_, idEdit_, enrolEdit_, classEdit_, amountEdit_}) e->clear();
    memo_->clear();
    date_->setDate(QDate::currentDate());
}

void TFormbjtx::fill(const QVariantMap &row) {
    auto v = [&row](const char *name) { return row.value(QString::fromLatin1(name)).toString(); };
    nameEdit_->setText(v("xyxm"));
    idEdit_->setText(v("sfzh"));
    enrolEdit_->setText(v("bmrq"));
    classEdit_->setText(v("bkcx"));
    memo_->setPlainText(v("txsm"));
    amountEdit_->setText(dbv::money(row.value(QStringLiteral("tkje"))).toText());
    date_->setText(v("drq"));
}

Dropout TFormbjtx::values() const {
    return {nameEdit_->text(),    idEdit_->text(),     enrolEdit_->text(), classEdit_->text(),
            memo_->toPlainText(), amountEdit_->text(), date_->text()};
}

void TFormbjtx::findStudent() {
    TFormdcxy picker(ctx_, this);
    picker.startWith(nameEdit_->text());
    const auto outcome =
        picker.pick(dropoutStudentSearch(nameEdit_->text()), PickList::Counting::TakeSingleRow);
    if (outcome == PickList::Outcome::NoRows) {
        ctx_.ui.inform(this, PickList::kNothingFound);
        return;
    }
    if (!PickList::taken(outcome)) return;
    nameEdit_->setText(picker.text(QStringLiteral("xyxm")));
    idEdit_->setText(picker.text(QStringLiteral("sfzh")));
    classEdit_->setText(picker.text(QStringLiteral("bkcx")));
    enrolEdit_->setText(picker.text(QStringLiteral("bmrq")));
}

void TFormbjtx::save() {
    auto saved = saveDropout(ctx_.central(), values(), ctx_.login().operatorName);
    if (!saved) {
        reportRefusal(ctx_, this, saved.status());
        return;
    }
    if (saved_) saved_();
    if (*saved == DropoutSaved::Replaced) {
        ctx_.ui.inform(this, texts::kDropoutChanged);
        accept();
        return;
    }
    reset();
    ctx_.ui.inform(this, texts::kDropoutAdded);
}

void TFormbjtx::preview() {
    if (Status s = fillDropoutNotice(ctx_.local(), values(), ctx_.login().operatorName); !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    report::previewTemplate(ctx_, this, kDropoutTemplate);
}

void TFormbjtx::design() {
    report::designTemplate(ctx_, this, kDropoutTemplate);
}

}  // namespace qv::training
