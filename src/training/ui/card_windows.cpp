#include "training/ui/card_windows.h"

#include <QCheckBox>
#include <QComboBox>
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
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/helpers.h"
#include "app/ui/date_field.h"
#include "app/ui/numeric_keys.h"
#include "app/ui/refusal.h"
#include "training/training_queries.h"
#include "training/ui/training_parts.h"

namespace qv::training {

using ui::box;
using ui::button;
using ui::dialogButtons;
using ui::edit;
using ui::label;
using ui::radio;

// ---- both lists ----------------------------------------------------------------------

CardList::CardList(AppContext &context, const QString &className, bool dateButtons, QWidget *parent)
    : ListWindow(context, className, QStringLiteral("DBGrid1"), Lines::None, parent),
      cards_(context.central(), QStringLiteral("jx_fkb"), cardColumns(), this) {
    nameEdit_ = edit(this, "Edit1");
    from_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    to_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    if (!dateButtons) {
        // The progress list's dates are typed; its date buttons never appear.
        for (DateField *f : {from_, to_}) {
            f->button()->setVisible(false);
            f->button()->setEnabled(false);
        }
    }
    grid()->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(grid(), &QTableView::clicked, this,
            [this](const QModelIndex &i) { ui::rememberedIid() = cards_.iidAt(i.row()); });
    setModel(&cards_, {}, false);
}

void CardList::finishPanel(const QStringList &radioCaptions, int checked,
                           const QList<QPair<QString, std::function<void()>>> &buttons) {
    auto *panel = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *g = new QGridLayout(panel);
    g->addWidget(label(this, QStringLiteral("学员姓名/拼音助记符")), 0, 0);
    g->addWidget(nameEdit_, 0, 1);
    g->addWidget(label(this, QStringLiteral("报名日期从")), 0, 2);
    g->addWidget(from_, 0, 3);
    g->addWidget(label(this, QStringLiteral("到")), 0, 4);
    g->addWidget(to_, 0, 5);
    auto *radios = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        radios_[i] = radio(this, QStringLiteral("rbb%1").arg(i + 1).toLatin1().constData(),
                           radioCaptions[i]);
        radios->addWidget(radios_[i]);
    }
    radios_[checked]->setChecked(true);
    radios->addStretch();
    g->addLayout(radios, 1, 0, 1, 6);
    auto *row = new QHBoxLayout;
    int n = 0;
    auto all = buttons;
    all << qMakePair(QStringLiteral("导出Excel"), std::function<void()>([this] { exportExcel(); }))
        << qMakePair(QStringLiteral("返回"), std::function<void()>([this] { close(); }));
    for (const auto &[caption, work] : all) {
        auto *b = button(this, QStringLiteral("spSkinButton%1").arg(++n), caption);
        connect(b, &QPushButton::clicked, this, work);
        row->addWidget(b);
    }
    row->addStretch();
    g->addLayout(row, 2, 0, 1, 6);
    topArea()->addWidget(panel);

    // Opened: the not-finished students of the last 180 days.
    const QDate today = QDate::currentDate();
    from_->setText(today.addDays(-180).toString(kDateFormat));
    to_->setText(today.toString(kDateFormat));
    showCards(cardsWhenOpened(today.addDays(-180), today));
}

void CardList::showCards(const Result<Condition> &c) {
    if (!ui::showRows(ctx_, this, cards_, c)) return;
    fitColumns(grid());  // a card number is as long as the school makes it
    ui::selectRow(grid(), 0);
}

int CardList::rowForDialog() const {
    const int row = ui::currentRow(grid());
    if (!cards_.isOpen() || cards_.rowCount() == 0 || row < 0) return -1;
    // The list comes back on the card acted on, however the row was reached.
    ui::rememberedIid() = cards_.iidAt(row);
    return row;
}

void CardList::backToRemembered() {
    ui::selectIid(grid(), cards_, ui::rememberedIid());
}

void CardList::exportExcel() {
    if (!cards_.isOpen() || cards_.rowCount() == 0) return;
    exportGrid(Export::Automation, true);
}

// ---- the card list -------------------------------------------------------------------

TFormxsfkcx::TFormxsfkcx(AppContext &context, QWidget *parent)
    : CardList(context, QStringLiteral("TFormxsfkcx"), true, parent) {
    setWindowTitle(QStringLiteral("学习卡信息查询"));
    finishPanel({QStringLiteral("未发卡查询"), QStringLiteral("已发卡查询"),
                 QStringLiteral("所有数据查询")},
                2,
                {qMakePair(QStringLiteral("查询"), std::function<void()>([this] { runQuery(); })),
                 qMakePair(QStringLiteral("发卡"), std::function<void()>([this] { issue(); }))});
}

void TFormxsfkcx::runQuery() {
    const CardFilter filter = radios_[0]->isChecked()   ? CardFilter::Unissued
                              : radios_[1]->isChecked() ? CardFilter::Issued
                                                        : CardFilter::All;
    showCards(
        cardList(nameEdit_->text(), box(from_, "报名日期从"), box(to_, "报名日期到"), filter));
}

void TFormxsfkcx::issue() {
    const int row = rowForDialog();
    if (row < 0) return;
    const QString xybh = cards_.text(row, QStringLiteral("xybh"));
    auto refunded = isRefunded(ctx_.central(), xybh);
    if (!refunded) {
        ctx_.ui.warn(this, refunded.message());
        return;
    }
    if (*refunded) {
        ctx_.ui.inform(this, texts::kCardRefunded);
        return;
    }
    TFormxzfk dialog(ctx_, cards_.iidAt(row), cards_.rowValues(row), this);
    if (ctx_.ui.exec(&dialog) == QDialog::Accepted) {
        cards_.refresh();
        fitColumns(grid());
    }
    backToRemembered();
}

TFormxzfk::TFormxzfk(AppContext &context, qint64 iid, const QVariantMap &card, QWidget *parent)
    : QDialog(parent), ctx_(context), iid_(iid) {
    setObjectName(QStringLiteral("TFormxzfk"));
    setWindowTitle(QStringLiteral("发卡管理"));
    auto v = [&card](const char *name) { return card.value(QString::fromLatin1(name)).toString(); };
    nameEdit_ = edit(this, "Edit1", 180);
    cardEdit_ = edit(this, "Edit2", 180);
    numberEdit_ = edit(this, "Edit3", 180);
    nameEdit_->setReadOnly(true);
    numberEdit_->setReadOnly(true);
    nameEdit_->setText(v("xyxm"));
    cardEdit_->setText(v("xskh"));
    numberEdit_->setText(v("xybh"));
    supervisor_ = new QComboBox(this);
    supervisor_->setObjectName(QStringLiteral("ComboBox1"));
    supervisor_->setEditable(true);
    supervisor_->setMinimumWidth(180);
    if (auto names = supervisors(ctx_.central()))
        supervisor_->addItems(*names);
    else
        ctx_.ui.warn(this, names.message());
    if (auto who = supervisorOf(ctx_.central(), v("xybh"), v("jdy")))
        supervisor_->setCurrentText(*who);
    else
        ctx_.ui.warn(this, who.message());
    for (QWidget *w : {static_cast<QWidget *>(nameEdit_), static_cast<QWidget *>(cardEdit_),
                       static_cast<QWidget *>(numberEdit_)})
        w->installEventFilter(this);
    auto *form = new QGridLayout;
    form->addWidget(label(this, QStringLiteral("学员姓名")), 0, 0);
    form->addWidget(nameEdit_, 0, 1);
    form->addWidget(label(this, QStringLiteral("学时卡号")), 1, 0);
    form->addWidget(cardEdit_, 1, 1);
    form->addWidget(label(this, QStringLiteral("监督员(教练)")), 2, 0);
    form->addWidget(supervisor_, 2, 1);
    form->addWidget(label(this, QStringLiteral("学员编号")), 3, 0);
    form->addWidget(numberEdit_, 3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(dialogButtons(this, [this] { confirm(); }));
}

bool TFormxzfk::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == nameEdit_) cardEdit_->setFocus();
            if (watched == cardEdit_) supervisor_->setFocus();
            if (watched == numberEdit_) nameEdit_->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormxzfk::confirm() {
    if (Status s = issueCard(ctx_.central(), iid_, numberEdit_->text(), cardEdit_->text(),
                             supervisor_->currentText());
        !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    ctx_.ui.inform(this, texts::kCardIssued);
    accept();
}

// ---- the progress list ---------------------------------------------------------------

TFormxskgl::TFormxskgl(AppContext &context, QWidget *parent)
    : CardList(context, QStringLiteral("TFormxskgl"), false, parent) {
    setWindowTitle(QStringLiteral("学时卡管理"));
    finishPanel(
        {QStringLiteral("已合格学员"), QStringLiteral("未学完学员"), QStringLiteral("所有数据")}, 1,
        {qMakePair(QStringLiteral("查询"), std::function<void()>([this] { runQuery(); })),
         qMakePair(QStringLiteral("学员学时管理"), std::function<void()>([this] { hours(); })),
         qMakePair(QStringLiteral("学员状态管理"), std::function<void()>([this] { marks(); }))});
}

void TFormxskgl::runQuery() {
    const CardProgress filter = radios_[0]->isChecked()   ? CardProgress::Qualified
                                : radios_[1]->isChecked() ? CardProgress::Unfinished
                                                          : CardProgress::All;
    showCards(cardProgressList(nameEdit_->text(), box(from_, "报名日期从"), box(to_, "报名日期到"),
                               filter));
}

void TFormxskgl::hours() {
    const int row = rowForDialog();
    if (row < 0) return;
    TFormxzxs dialog(ctx_, cards_.text(row, QStringLiteral("xybh")),
                     cards_.text(row, QStringLiteral("xyxm")), this);
    if (ctx_.ui.exec(&dialog) == QDialog::Accepted) {
        cards_.refresh();
        fitColumns(grid());
    }
    backToRemembered();
}

void TFormxskgl::marks() {
    const int row = rowForDialog();
    if (row < 0) return;
    TFormxsztgl dialog(ctx_, cards_.text(row, QStringLiteral("xybh")),
                       cards_.text(row, QStringLiteral("xyxm")), marksOf(cards_.rowValues(row)),
                       this);
    if (ctx_.ui.exec(&dialog) == QDialog::Accepted) {
        cards_.refresh();
        fitColumns(grid());
    }
    backToRemembered();
}

TFormxzxs::TFormxzxs(AppContext &context, const QString &xybh, const QString &xyxm, QWidget *parent)
    : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormxzxs"));
    setWindowTitle(QStringLiteral("新增学时"));
    numberEdit_ = edit(this, "Edit1", 160);
    nameEdit_ = edit(this, "Edit2", 160);
    numberEdit_->setReadOnly(true);
    nameEdit_->setReadOnly(true);
    numberEdit_->setText(xybh);
    nameEdit_->setText(xyxm);
    auto *form = new QGridLayout;
    form->addWidget(label(this, QStringLiteral("学员编号")), 0, 0);
    form->addWidget(numberEdit_, 0, 1);
    form->addWidget(label(this, QStringLiteral("学员姓名")), 1, 0);
    form->addWidget(nameEdit_, 1, 1);
    const char *captions[3] = {"理论时间", "实践时间", "模拟时间"};
    for (int i = 0; i < 3; ++i) {
        hourEdits_[i] = edit(this, QStringLiteral("Edit%1").arg(i + 3).toLatin1().constData(), 160);
        acceptNumericKeysOnly(hourEdits_[i]);
        form->addWidget(label(this, QString::fromUtf8(captions[i])), i + 2, 0);
        form->addWidget(hourEdits_[i], i + 2, 1);
        form->addWidget(new QLabel(QStringLiteral("小时"), this), i + 2, 2);
    }
    auto *hint =
        new QLabel(QStringLiteral("提示：输入时间,点“确定”按钮后，学员时间自动累加！"), this);
    hint->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addLayout(dialogButtons(this, [this] { confirm(); }));
}

void TFormxzxs::confirm() {
    const Hours h{hourEdits_[0]->text(), hourEdits_[1]->text(), hourEdits_[2]->text()};
    if (Status s = addHours(ctx_.central(), numberEdit_->text(), h); !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    ctx_.ui.inform(this, texts::kCardSaved);
    accept();
}

TFormxsztgl::TFormxsztgl(AppContext &context, const QString &xybh, const QString &xyxm,
                         const Marks &marks, QWidget *parent)
    : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormxsztgl"));
    setWindowTitle(QStringLiteral("状态信息"));
    numberEdit_ = edit(this, "Edit1", 160);
    nameEdit_ = edit(this, "Edit2", 160);
    numberEdit_->setReadOnly(true);
    nameEdit_->setReadOnly(true);
    numberEdit_->setText(xybh);
    nameEdit_->setText(xyxm);
    auto *form = new QGridLayout;
    form->addWidget(label(this, QStringLiteral("学员编号")), 0, 0);
    form->addWidget(numberEdit_, 0, 1);
    form->addWidget(label(this, QStringLiteral("学员姓名")), 1, 0);
    form->addWidget(nameEdit_, 1, 1);
    auto *group = new QGroupBox(QStringLiteral("资料状态审核"), this);
    auto *g = new QGridLayout(group);
    const char *captions[4] = {"上传完毕", "一科学时", "二科学时", "三科学时"};
    const Mark *stored[4] = {&marks.uploaded, &marks.subject1, &marks.subject2, &marks.subject3};
    for (int i = 0; i < 4; ++i) {
        boxes_[i] = new QCheckBox(QStringLiteral("完成"), group);
        boxes_[i]->setObjectName(QStringLiteral("cbb%1").arg(i + 1));
        byEdits_[i] = edit(group, QStringLiteral("Edit%1").arg(i + 3).toLatin1().constData(), 100);
        byEdits_[i]->setReadOnly(true);
        boxes_[i]->setChecked(stored[i]->done);
        byEdits_[i]->setText(stored[i]->done ? stored[i]->by : QString());
        QLineEdit *by = byEdits_[i];
        connect(boxes_[i], &QCheckBox::toggled, this,
                [this, by](bool on) { by->setText(on ? ctx_.login().operatorCode : QString()); });
        g->addWidget(label(group, QString::fromUtf8(captions[i])), i, 0);
        g->addWidget(boxes_[i], i, 1);
        g->addWidget(label(group, QStringLiteral("审核人")), i, 2);
        g->addWidget(byEdits_[i], i, 3);
    }
    auto *hint = new QLabel(
        QStringLiteral("提示：只有上传完毕完成钩选了，下面如果一科学时完成钩选了，则可以对") +
            QLatin1Char('\n') + QStringLiteral("一科进行约考，二科，三科同样道！"),
        this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addWidget(hint);
    layout->addLayout(dialogButtons(this, [this] { confirm(); }));
}

void TFormxsztgl::confirm() {
    Mark m[4];
    for (int i = 0; i < 4; ++i) m[i] = {boxes_[i]->isChecked(), byEdits_[i]->text()};
    if (Status s = saveMarks(ctx_.central(), numberEdit_->text(), {m[0], m[1], m[2], m[3]}); !s) {
        reportRefusal(ctx_, this, s);
        return;
    }
    ctx_.ui.inform(this, texts::kCardSaved);
    accept();
}

}  // namespace qv::training
