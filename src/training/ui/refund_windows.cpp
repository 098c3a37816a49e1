#include "training/ui/refund_windows.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/date_field.h"
#include "app/ui/numeric_keys.h"
#include "app/ui/refusal.h"
#include "training/refunds.h"
#include "training/training_queries.h"
#include "training/ui/training_parts.h"

namespace qv::training {

using ui::box;
using ui::button;
using ui::edit;
using ui::label;
using ui::radio;

TFormxytkglcx::TFormxytkglcx(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormxytkglcx"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      students_(context.central(), QStringLiteral("jx_xyb"), refundColumns(), this) {
    setWindowTitle(QStringLiteral("学员退款信息管理"));
    nameEdit_ = edit(this, "Edit1");
    from_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    to_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    idEdit_ = edit(this, "Edit4", 160);
    auto *panel = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *g = new QGridLayout(panel);
    g->addWidget(label(this, QStringLiteral("学员姓名/拼音助记符")), 0, 0);
    g->addWidget(nameEdit_, 0, 1);
    g->addWidget(label(this, QStringLiteral("报名日期从")), 0, 2);
    g->addWidget(from_, 0, 3);
    g->addWidget(label(this, QStringLiteral("到")), 0, 4);
    g->addWidget(to_, 0, 5);
    g->addWidget(label(this, QStringLiteral("身份证号")), 1, 0);
    g->addWidget(idEdit_, 1, 1);
    const char *captions[3] = {"已退费学员", "未退费学员", "所有学员"};
    auto *radios = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        states_[i] = radio(this, QStringLiteral("RadioButton%1").arg(i + 1).toLatin1().constData(),
                           QString::fromUtf8(captions[i]));
        radios->addWidget(states_[i]);
    }
    states_[2]->setChecked(true);
    g->addLayout(radios, 1, 2, 1, 4);
    const struct {
        const char *caption;
        void (TFormxytkglcx::*slot)();
    } defs[] = {{"查询", &TFormxytkglcx::runQuery},
                {"退款", &TFormxytkglcx::refund},
                {"导出Excel", &TFormxytkglcx::exportExcel},
                {"返回", nullptr}};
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
    buttons->addStretch();
    g->addLayout(buttons, 2, 0, 1, 6);
    topArea()->addWidget(panel);
    addStatusPanel(QStringLiteral("金额合计："));
    addStatusPanel()->setMinimumWidth(100);
    setModel(&students_, {}, false);
    connect(grid(), &QTableView::clicked, this,
            [this](const QModelIndex &i) { ui::rememberedIid() = students_.iidAt(i.row()); });

    from_->setText(QDate::currentDate().addDays(-180).toString(QStringLiteral("yyyy-MM-dd")));
    to_->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    RefundFilter f;
    f.from = box(from_, "报名日期从");
    f.to = box(to_, "报名日期到");
    ui::showRows(ctx_, this, students_, refundList(f));
    ui::selectRow(grid(), 0);
    fitColumns(grid());
}

QString TFormxytkglcx::totalText() const {
    return statusPanel(3)->text();
}

void TFormxytkglcx::runQuery() {
    RefundFilter f;
    f.byName = true;
    f.name = nameEdit_->text();
    f.from = box(from_, "报名日期从");
    f.to = box(to_, "报名日期到");
    f.sfzh = idEdit_->text();
    f.state = states_[0]->isChecked()   ? RefundState::Refunded
              : states_[1]->isChecked() ? RefundState::NotRefunded
                                        : RefundState::All;
    auto c = refundList(f);
    if (!ui::showRows(ctx_, this, students_, c)) return;
    statusPanel(3)->clear();
    if (auto total = refundTotal(ctx_.central(), *c))
        statusPanel(3)->setText(total->toText());
    else
        ctx_.ui.warn(this, total.message());
    ui::selectRow(grid(), 0);
}

void TFormxytkglcx::refund() {
    const int row = ui::currentRow(grid());
    if (!students_.isOpen() || students_.rowCount() == 0 || row < 0) return;
    const qint64 iid = students_.iidAt(row);
    TFormxztk dialog(ctx_, students_.text(row, QStringLiteral("xybh")),
                     students_.text(row, QStringLiteral("xyxm")),
                     dbv::money(students_.rowValues(row).value(QStringLiteral("tkje"))).toText(),
                     students_.text(row, QStringLiteral("tkyy")), this);
    if (ctx_.ui.exec(&dialog) == QDialog::Accepted) students_.refresh();
    // Back on the student acted on, however the row was reached.
    ui::rememberedIid() = iid;
    ui::selectIid(grid(), students_, iid);
}

void TFormxytkglcx::exportExcel() {
    if (!students_.isOpen() || students_.rowCount() == 0) return;
    exportGrid(Export::Automation, true);
}

TFormxztk::TFormxztk(AppContext &context, const QString &xybh, const QString &xyxm,
                     const QString &tkje, const QString &tkyy, QWidget *parent)
    : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormxztk"));
    setWindowTitle(QStringLiteral("新增退款"));
    numberEdit_ = edit(this, "Edit1", 180);
    nameEdit_ = edit(this, "Edit2", 180);
    amountEdit_ = edit(this, "Edit3", 180);
    reasonEdit_ = edit(this, "Edit4", 180);
    numberEdit_->setReadOnly(true);
    nameEdit_->setReadOnly(true);
    acceptNumericKeysOnly(amountEdit_, NumberSign::Refused);
    numberEdit_->setText(xybh);
    nameEdit_->setText(xyxm);
    amountEdit_->setText(tkje);
    reasonEdit_->setText(tkyy);
    auto *form = new QGridLayout;
    const struct {
        const char *caption;
        QLineEdit *edit;
    } rows[] = {{"学员编号", numberEdit_},
                {"学员姓名", nameEdit_},
                {"退款金额", amountEdit_},
                {"退款原因", reasonEdit_}};
    int r = 0;
    for (const auto &row : rows) {
        form->addWidget(label(this, QString::fromUtf8(row.caption)), r, 0);
        form->addWidget(row.edit, r++, 1);
        row.edit->installEventFilter(this);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::dialogButtons(this, [this] { confirm(); }));
}

bool TFormxztk::eventFilter(QObject *watched, QEvent *event) {
    // Enter moves from box to box.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormxztk::confirm() {
    if (Status s = recordRefund(ctx_.central(), numberEdit_->text(), amountEdit_->text(),
                                reasonEdit_->text());
        !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    ctx_.ui.inform(this, texts::kRefundDone);
    accept();
}

}  // namespace qv::training
