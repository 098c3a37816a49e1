#include "exams/ui/pass_rate_windows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/docnumber.h"
#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"
#include "app/ui/fit_columns.h"
#include "app/ui/named_button.h"
#include "app/ui/pick_list.h"
#include "exams/pass_rates.h"

namespace qv::exams {

namespace {

QLineEdit *lineEdit(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLabel *label(QWidget *parent, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QString decimalText(const QVariant &v) {
    QString t = QString::number(v.toDouble(), 'f', 4);
    while (t.contains(QLatin1Char('.')) &&
           (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
        t.chop(1);
    return t;
}

}  // namespace

// ---- the list ------------------------------------------------------------------------

TFormhggl::TFormhggl(AppContext &context, QWidget *parent)
    : ListWindow(context, QStringLiteral("TFormhggl"), QStringLiteral("DBGrid1"), Lines::Copied,
                 parent),
      rows_(context.central(), QStringLiteral("jx_hgtjb"), passRateColumns(), this) {
    setWindowTitle(QStringLiteral("合格率管理"));
    coachEdit_ = lineEdit(this, "Edit1");
    from_ = new DateField(ctx_, QStringLiteral("Edit2"), this);
    to_ = new DateField(ctx_, QStringLiteral("Edit3"), this);
    subjectEdit_ = lineEdit(this, "Edit4");
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox1"), this);
    branchBox_->setMinimumContentsLength(8);

    auto *row = new QHBoxLayout;
    row->addWidget(label(this, QStringLiteral("教练名称")));
    row->addWidget(coachEdit_);
    auto *choose = namedButton(this, "BitBtn4", QStringLiteral("选择"));
    row->addWidget(choose);
    row->addWidget(label(this, QStringLiteral("登记日期从")));
    row->addWidget(from_);
    row->addWidget(label(this, QStringLiteral("到")));
    row->addWidget(to_);
    row->addWidget(label(this, QStringLiteral("科目名称")));
    row->addWidget(subjectEdit_);
    row->addWidget(label(this, QStringLiteral("驾校名称")));
    row->addWidget(branchBox_);
    row->addStretch(1);
    topArea()->addLayout(row);
    auto *buttons = new QHBoxLayout;
    const struct {
        const char *name, *caption;
        void (TFormhggl::*slot)();
    } defs[] = {{"spSkinButton1", "查询", &TFormhggl::runQuery},
                {"spSkinButton3", "新增", &TFormhggl::addRecord},
                {"spSkinButton4", "修改", &TFormhggl::changeRecord},
                {"spSkinButton5", "删除", &TFormhggl::deleteRecord},
                {"spSkinButton6", "导出Excel", &TFormhggl::exportList},
                {"spSkinButton2", "返回", nullptr}};
    for (const auto &d : defs) {
        auto *b = namedButton(this, d.name, QString::fromUtf8(d.caption));
        if (d.slot)
            connect(b, &QPushButton::clicked, this, d.slot);
        else
            connect(b, &QPushButton::clicked, this, &QWidget::close);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    topArea()->addLayout(buttons);
    connect(choose, &QPushButton::clicked, this, &TFormhggl::chooseCoach);

    statusPanel(0)->setText(QStringLiteral("总人数"));
    for (const char *caption : {"合格人数", "", "未合格人数", "", "总合格率", ""})
        addStatusPanel(QString::fromUtf8(caption))->setMinimumWidth(*caption ? 0 : 60);
    setModel(&rows_, {}, false);

    const QDate today = QDate::currentDate();
    from_->setDate(today.addDays(-180));
    to_->setDate(today);
    branchBox_->fill();
    runQuery();
}

QStringList TFormhggl::totals() const {
    QStringList out;
    for (int i = 0; i < 8; ++i) out << statusPanel(i)->text();
    return out;
}

void TFormhggl::runQuery() {
    if (auto s = branchBox_->check(); !s) {
        rows_.clear();
        ctx_.ui.warn(this, s.message);
        return;
    }
    PassRateFilter f;
    f.coach = coachEdit_->text();
    f.from = from_->text();
    f.to = to_->text();
    f.subject = subjectEdit_->text();
    f.branch = branchBox_->branch();
    auto q = passRateQuery(f);
    if (!q) {
        ctx_.ui.warn(this, q.message());
        return;
    }
    if (auto s = rows_.setQuery(*q); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    auto t = passRateTotals(ctx_.central(), *q);
    if (!t) {
        ctx_.ui.warn(this, t.message());
        return;
    }
    // The record count panel shows the examined total here, as the sums do.
    statusPanel(1)->setText(t->zrs);
    statusPanel(3)->setText(t->hgrs);
    statusPanel(5)->setText(t->whgrs);
    statusPanel(7)->setText(t->rate);
    if (rows_.rowCount() > 0) grid()->setCurrentIndex(gridModel()->index(0, 1));
    fitColumns(grid());
}

void TFormhggl::chooseCoach() {
    TFormdcjlxx picker(ctx_, this);
    picker.startWith(coachEdit_->text());
    if (ctx_.ui.exec(&picker) != PickList::Yes) return;
    coachEdit_->setText(picker.text(QStringLiteral("jlxm")));
    subjectEdit_->setFocus();
}

void TFormhggl::addRecord() {
    if (!allowed(QStringLiteral("新增保存"))) return;
    TFormxzhgl editor(
        ctx_, [this] { runQuery(); }, this);
    editor.reset();
    ctx_.ui.exec(&editor);
    runQuery();
}

void TFormhggl::changeRecord() {
    if (!allowed(QStringLiteral("修改"))) return;
    if (!rows_.isOpen() || rows_.rowCount() == 0) return;
    const QModelIndex current = grid()->currentIndex();
    TFormxzhgl editor(
        ctx_, [this] { runQuery(); }, this);
    editor.setRecord(rows_.rowValues(current.isValid() ? current.row() : 0));
    ctx_.ui.exec(&editor);
    runQuery();
}

void TFormhggl::deleteRecord() {
    if (!allowed(QStringLiteral("删除"))) return;
    if (!rows_.isOpen() || rows_.rowCount() == 0) return;
    const QModelIndex current = grid()->currentIndex();
    const qint64 iid = rows_.iidAt(current.isValid() ? current.row() : 0);
    if (!ctx_.ui.ask(this, passrate::kDeleteQuestion, QStringLiteral("询问"))) return;
    if (auto s = deletePassRate(ctx_.central(), iid); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    runQuery();
}

void TFormhggl::exportList() {
    if (!allowed(QStringLiteral("导出Excel"))) return;
    if (!rows_.isOpen() || rows_.rowCount() == 0) return;
    exportGrid(Export::File);
}

// ---- the editor ----------------------------------------------------------------------

TFormxzhgl::TFormxzhgl(AppContext &context, std::function<void()> saved, QWidget *parent)
    : QDialog(parent), ctx_(context), saved_(std::move(saved)) {
    setObjectName(QStringLiteral("TFormxzhgl"));
    setWindowTitle(QStringLiteral("编辑合格率"));
    numberEdit_ = lineEdit(this, "edjh");
    numberEdit_->setVisible(false);
    coachEdit_ = lineEdit(this, "Edit1");
    subjectBox_ = new QComboBox(this);
    subjectBox_->setObjectName(QStringLiteral("ComboBox1"));
    subjectBox_->setEditable(true);
    totalEdit_ = lineEdit(this, "Edit2");
    passedEdit_ = lineEdit(this, "Edit3");
    failedEdit_ = lineEdit(this, "Edit4");
    rateEdit_ = lineEdit(this, "Edit5");
    dateEdit_ = lineEdit(this, "Edit6");
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox2"), this);
    branchBox_->setEditable(true);

    auto *grid = new QGridLayout;
    auto *choose = namedButton(this, "BitBtn4", QStringLiteral(">>>"));
    choose->setMaximumWidth(48);
    const QString hintText = QStringLiteral("(没有的可以直接输入，输入过一次会自动保存)");
    int r = 0;
    grid->addWidget(label(this, QStringLiteral("教练姓名")), r, 0);
    grid->addWidget(coachEdit_, r, 1);
    grid->addWidget(choose, r++, 2);
    grid->addWidget(label(this, QStringLiteral("科目名称")), r, 0);
    grid->addWidget(subjectBox_, r, 1);
    grid->addWidget(new QLabel(hintText, this), r++, 2);
    grid->addWidget(label(this, QStringLiteral("总人数")), r, 0);
    grid->addWidget(totalEdit_, r++, 1);
    grid->addWidget(label(this, QStringLiteral("合格人数")), r, 0);
    grid->addWidget(passedEdit_, r++, 1);
    grid->addWidget(label(this, QStringLiteral("未合格人数")), r, 0);
    grid->addWidget(failedEdit_, r++, 1);
    grid->addWidget(label(this, QStringLiteral("合格率")), r, 0);
    grid->addWidget(rateEdit_, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), r++, 2);
    grid->addWidget(label(this, QStringLiteral("登记日期")), r, 0);
    grid->addWidget(dateEdit_, r++, 1);
    grid->addWidget(label(this, QStringLiteral("分校名称")), r, 0);
    grid->addWidget(branchBox_, r, 1);
    grid->addWidget(new QLabel(hintText, this), r++, 2);
    auto *save = namedButton(this, "BitBtn2", QStringLiteral("保存"));
    auto *back = namedButton(this, "BitBtn3", QStringLiteral("返回"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(choose, &QPushButton::clicked, this, &TFormxzhgl::chooseCoach);
    connect(save, &QPushButton::clicked, this, &TFormxzhgl::save);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit *e : {totalEdit_, passedEdit_, failedEdit_})
        connect(e, &QLineEdit::textChanged, this, &TFormxzhgl::recompute);
}

TFormxzhgl::~TFormxzhgl() {
    giveBackNumber();
}

void TFormxzhgl::giveBackNumber() {
    if (drawnNumber_.isEmpty()) return;
    (void)releaseDocumentNumber(ctx_.central(), DocKind::PassRate, drawnNumber_);
    drawnNumber_.clear();
}

void TFormxzhgl::reset() {
    recomputing_ = true;
    for (QLineEdit *e : {coachEdit_, totalEdit_, passedEdit_, failedEdit_, rateEdit_}) e->clear();
    recomputing_ = false;
    dateEdit_->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    giveBackNumber();
    // Without a new number the box stays empty: the number of the record just saved
    // would make the next save replace it.
    numberEdit_->clear();
    auto number = nextDocumentNumber(ctx_.central(), DocKind::PassRate, ctx_.login().operatorId);
    if (!number) {
        ctx_.ui.warn(this, number.message());
    } else {
        numberEdit_->setText(*number);
        drawnNumber_ = *number;
    }
    subjectBox_->clear();
    if (auto subjects = usedSubjects(ctx_.central())) subjectBox_->addItems(*subjects);
    subjectBox_->setCurrentIndex(-1);
    if (auto s = branchBox_->fill(); !s) ctx_.ui.warn(this, s.message);
}

void TFormxzhgl::setRecord(const QVariantMap &row) {
    giveBackNumber();
    subjectBox_->clear();
    if (auto subjects = usedSubjects(ctx_.central())) subjectBox_->addItems(*subjects);
    branchBox_->fill(row.value(QStringLiteral("fdmc")).toString());
    recomputing_ = true;
    numberEdit_->setText(row.value(QStringLiteral("djh")).toString());
    coachEdit_->setText(row.value(QStringLiteral("jlxm")).toString());
    subjectBox_->setCurrentText(row.value(QStringLiteral("kmmc")).toString());
    totalEdit_->setText(row.value(QStringLiteral("zrs")).toString());
    passedEdit_->setText(row.value(QStringLiteral("hgrs")).toString());
    failedEdit_->setText(row.value(QStringLiteral("whgrs")).toString());
    rateEdit_->setText(decimalText(row.value(QStringLiteral("hgl"))));
    dateEdit_->setText(dbv::dateText(row.value(QStringLiteral("drq"))));
    branchBox_->setCurrentText(row.value(QStringLiteral("fdmc")).toString());
    recomputing_ = false;
}

void TFormxzhgl::chooseCoach() {
    TFormdcjlxx picker(ctx_, this);
    picker.startWith(coachEdit_->text());
    if (ctx_.ui.exec(&picker) != PickList::Yes) return;
    coachEdit_->setText(picker.text(QStringLiteral("jlxm")));
    branchBox_->setCurrentText(picker.text(QStringLiteral("fxmc")));
    subjectBox_->setFocus();
}

void TFormxzhgl::recompute() {
    if (recomputing_) return;
    const auto f = recomputeFigures(
        {totalEdit_->text(), passedEdit_->text(), failedEdit_->text(), rateEdit_->text()});
    if (!f) return;
    recomputing_ = true;
    for (auto [edit, text] : {std::pair{totalEdit_, f->total}, std::pair{passedEdit_, f->passed},
                              std::pair{failedEdit_, f->failed}, std::pair{rateEdit_, f->rate}})
        if (edit->text() != text) edit->setText(text);
    recomputing_ = false;
}

void TFormxzhgl::save() {
    PassRateRecord r;
    r.djh = numberEdit_->text();
    r.jlxm = coachEdit_->text();
    r.kmmc = subjectBox_->currentText();
    r.figures = {totalEdit_->text(), passedEdit_->text(), failedEdit_->text(), rateEdit_->text()};
    r.drq = dateEdit_->text();
    r.fdmc = branchBox_->currentText();
    auto saved = savePassRate(ctx_.central(), r);
    if (!saved) {
        ctx_.ui.inform(this, saved.message());
        if (auto *w = findChild<QWidget *>(saved.status().control)) w->setFocus();
        return;
    }
    if (r.djh == drawnNumber_) drawnNumber_.clear();  // the record holds it now
    if (saved_) saved_();
    if (*saved == Saved::Changed) {
        ctx_.ui.inform(this, passrate::kChanged);
        accept();
        return;
    }
    ctx_.ui.inform(this, passrate::kAdded);
    reset();
}

}  // namespace qv::exams
