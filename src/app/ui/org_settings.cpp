#include "app/ui/org_settings.h"
#include "app/ui/named_button.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"

namespace qv {

namespace {
const QString kSaved = QStringLiteral("保存成功！");
const QString kDeleteQuestion = QStringLiteral("您确定要删除你选择的这条记录吗？");
constexpr int kIidRole = Qt::UserRole + 1;

QLabel *label(QWidget *parent, const QString &text) {
    return new QLabel(text, parent);
}
}  // namespace

TFormdwmcsz::TFormdwmcsz(AppContext &context, QWidget *parent)
    : QDialog(parent), ctx_(context), store_(context.central()) {
    setObjectName(QStringLiteral("TFormdwmcsz"));
    setWindowTitle(QStringLiteral("使用单位设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    // Branch names.
    auto *branchGroup =
        group(QStringLiteral("GroupBox1"), QStringLiteral("使用单位/驾校(分校)名称设置"));
    branches_ = new QStandardItemModel(this);
    branchGrid_ = makeGrid("DBGrid1", branches_, {QStringLiteral("单位名称/分校名称")});
    branchEdit_ = new QLineEdit(branchGroup);
    branchEdit_->setObjectName(QStringLiteral("Edit1"));
    auto *saveBranchButton = button("BitBtn1", QStringLiteral("保存"));
    auto *deleteBranchButton = button("BitBtn7", QStringLiteral("删除"));
    auto *backButton = button("BitBtn2", QStringLiteral("返回"));
    auto *branchHint =
        label(branchGroup, QStringLiteral("提示：所有分校为软件默认记录，不能删除！"));
    branchHint->setObjectName(QStringLiteral("Label3"));
    {
        auto *form = new QHBoxLayout;
        form->addWidget(label(branchGroup, QStringLiteral("单位名称")));
        form->addWidget(branchEdit_, 1);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(saveBranchButton);
        buttons->addWidget(deleteBranchButton);
        buttons->addWidget(backButton);
        buttons->addStretch();
        auto *l = new QVBoxLayout(branchGroup);
        l->addWidget(branchGrid_, 1);
        l->addLayout(form);
        l->addLayout(buttons);
        l->addWidget(branchHint);
    }

    // Dynamic-DNS domain (hidden).
    auto *domainGroup = group(QStringLiteral("GroupBox2"), QStringLiteral("花生壳信息设置"));
    domainEdit_ = new QLineEdit(domainGroup);
    domainEdit_->setObjectName(QStringLiteral("Edit12"));
    auto *saveDomainButton = button("BitBtn3", QStringLiteral("保存"));
    {
        auto *l = new QGridLayout(domainGroup);
        l->addWidget(label(domainGroup, QStringLiteral("花生壳域名")), 0, 0);
        l->addWidget(domainEdit_, 0, 1);
        l->addWidget(saveDomainButton, 0, 2);
        auto *note = label(domainGroup, QStringLiteral("填写花生壳动态域名后，各分校即可通过该域名"
                                                       "连接总校数据库，实现连锁(多分校)经营。"));
        note->setWordWrap(true);
        l->addWidget(note, 1, 0, 1, 3);
    }
    domainGroup->setVisible(false);

    // All operators manage all records (hidden).
    auto *flagGroup =
        group(QStringLiteral("GroupBox3"), QStringLiteral("是否启用所有操作员能管理所有记录"));
    flagBox_ = new QComboBox(flagGroup);
    flagBox_->setObjectName(QStringLiteral("ComboBox1"));
    flagBox_->addItems({QStringLiteral("是"), QStringLiteral("否")});
    auto *saveFlagButton = button("BitBtn4", QStringLiteral("保存"));
    {
        auto *l = new QHBoxLayout(flagGroup);
        l->addWidget(flagBox_, 1);
        l->addWidget(saveFlagButton);
    }
    flagGroup->setVisible(false);

    // Expense kinds.
    auto *expenseGroup = group(QStringLiteral("GroupBox4"), QStringLiteral("支出费用设置"));
    expenseKinds_ = new QStandardItemModel(this);
    expenseGrid_ = makeGrid("DBGrid2", expenseKinds_, {QStringLiteral("支出费用")});
    expenseEdit_ = new QLineEdit(expenseGroup);
    expenseEdit_->setObjectName(QStringLiteral("Edit2"));
    auto *saveExpenseButton = button("BitBtn5", QStringLiteral("保存"));
    auto *deleteExpenseButton = button("BitBtn6", QStringLiteral("删除"));
    {
        auto *form = new QHBoxLayout;
        form->addWidget(label(expenseGroup, QStringLiteral("支出费用类型")));
        form->addWidget(expenseEdit_, 1);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(saveExpenseButton);
        buttons->addWidget(deleteExpenseButton);
        buttons->addStretch();
        auto *l = new QVBoxLayout(expenseGroup);
        l->addWidget(expenseGrid_, 1);
        l->addLayout(form);
        l->addLayout(buttons);
    }

    // Remembered values of the student editor.
    auto *valueGroup = group(QStringLiteral("GroupBox5"), QStringLiteral("其它设置"));
    values_ = new QStandardItemModel(this);
    valueGrid_ = makeGrid("DBGrid3", values_, {QStringLiteral("标志"), QStringLiteral("内容")});
    kindBox_ = new QComboBox(valueGroup);
    kindBox_->setObjectName(QStringLiteral("ComboBox2"));
    kindBox_->setEditable(true);
    kindBox_->addItems(OrgSettingsStore::kinds());
    kindBox_->setCurrentIndex(0);
    valueEdit_ = new QLineEdit(valueGroup);
    valueEdit_->setObjectName(QStringLiteral("Edit3"));
    auto *refreshButton = button("BitBtn8", QStringLiteral("刷新数据"));
    auto *saveValueButton = button("BitBtn9", QStringLiteral("保存"));
    auto *deleteValueButton = button("BitBtn10", QStringLiteral("删除"));
    {
        auto *form = new QGridLayout;
        form->addWidget(label(valueGroup, QStringLiteral("标志")), 0, 0);
        form->addWidget(kindBox_, 0, 1);
        form->addWidget(label(valueGroup, QStringLiteral("内容")), 1, 0);
        form->addWidget(valueEdit_, 1, 1);
        form->setColumnStretch(1, 1);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(refreshButton);
        buttons->addWidget(saveValueButton);
        buttons->addWidget(deleteValueButton);
        buttons->addStretch();
        auto *l = new QVBoxLayout(valueGroup);
        l->addWidget(valueGrid_, 1);
        l->addLayout(form);
        l->addLayout(buttons);
    }

    // Software title.
    auto *titleGroup = group(QStringLiteral("GroupBox6"), QStringLiteral("设置软件标题名称"));
    titleEdit_ = new QLineEdit(titleGroup);
    titleEdit_->setObjectName(QStringLiteral("Edit4"));
    auto *saveTitleButton = button("BitBtn11", QStringLiteral("保存"));
    {
        auto *l = new QHBoxLayout(titleGroup);
        l->addWidget(label(titleGroup, QStringLiteral("软件标题")));
        l->addWidget(titleEdit_, 1);
        l->addWidget(saveTitleButton);
    }

    auto *left = new QVBoxLayout;
    left->addWidget(branchGroup, 3);
    left->addWidget(expenseGroup, 2);
    auto *right = new QVBoxLayout;
    right->addWidget(valueGroup, 1);
    right->addWidget(domainGroup);
    right->addWidget(flagGroup);
    right->addWidget(titleGroup);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    // A fixed dialog: the size its contents need, no resizing.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(saveBranchButton, &QPushButton::clicked, this, &TFormdwmcsz::saveBranch);
    connect(deleteBranchButton, &QPushButton::clicked, this, &TFormdwmcsz::deleteBranch);
    connect(backButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveDomainButton, &QPushButton::clicked, this, &TFormdwmcsz::saveDomain);
    connect(saveFlagButton, &QPushButton::clicked, this, &TFormdwmcsz::saveFlag);
    connect(saveExpenseButton, &QPushButton::clicked, this, &TFormdwmcsz::saveExpenseKind);
    connect(deleteExpenseButton, &QPushButton::clicked, this, &TFormdwmcsz::deleteExpenseKind);
    connect(kindBox_, &QComboBox::textActivated, this, &TFormdwmcsz::kindChosen);
    connect(refreshButton, &QPushButton::clicked, this, &TFormdwmcsz::refreshValues);
    connect(saveValueButton, &QPushButton::clicked, this, &TFormdwmcsz::saveValue);
    connect(deleteValueButton, &QPushButton::clicked, this, &TFormdwmcsz::deleteValue);
    connect(saveTitleButton, &QPushButton::clicked, this, &TFormdwmcsz::saveTitle);
}

QGroupBox *TFormdwmcsz::group(const QString &name, const QString &caption) {
    auto *g = new QGroupBox(caption, this);
    g->setObjectName(name);
    return g;
}

QPushButton *TFormdwmcsz::button(const char *name, const QString &caption) {
    return namedButton(this, name, caption);
}

QTableView *TFormdwmcsz::makeGrid(const char *name, QStandardItemModel *model,
                                  const QStringList &headers) {
    model->setHorizontalHeaderLabels(headers);
    auto *grid = new QTableView(this);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setMinimumSize(320, 150);
    return grid;
}

void TFormdwmcsz::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!loaded_) load();
}

void TFormdwmcsz::load() {
    loaded_ = true;
    branchEdit_->setText(ctx_.settings.str("str_jxmc"));
    domainEdit_->setText(ctx_.settings.str("strfsk"));
    flagBox_->setCurrentIndex(flagBox_->findText(ctx_.login().allOperatorsFlag));
    reloadExpenseKinds();
    reloadBranches();
    reloadValues(OrgSettingsStore::kAllKinds);
    titleEdit_->setText(ctx_.settings.str("strjbt"));
}

void TFormdwmcsz::report(const Status &failure) {
    if (failure.control.isEmpty()) {
        // A database failure: its own text, as the general error box shows it.
        ctx_.ui.warn(this, failure.message);
        return;
    }
    ctx_.ui.inform(this, failure.message);
    if (auto *w = findChild<QWidget *>(failure.control)) w->setFocus();
}

int TFormdwmcsz::currentRow(QTableView *grid) const {
    const QModelIndex current = grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

namespace {
// Replaces a grid's rows; the first row becomes the current one, as on opening a query.
void fill(QTableView *grid, QStandardItemModel *model, const QList<QList<QString>> &rows,
          const QList<QVariant> &iids) {
    model->removeRows(0, model->rowCount());
    for (int r = 0; r < rows.size(); ++r) {
        QList<QStandardItem *> items;
        for (const QString &text : rows.at(r)) items << new QStandardItem(text);
        items.first()->setData(iids.at(r), kIidRole);
        model->appendRow(items);
    }
    if (model->rowCount() > 0) grid->setCurrentIndex(model->index(0, 0));
}
}  // namespace

void TFormdwmcsz::reloadBranches() {
    auto rows = store_.branches();
    if (!rows) return report(rows.status());
    QList<QList<QString>> texts;
    QList<QVariant> iids;
    for (const auto &r : *rows) {
        texts << QList<QString>{r.text};
        iids << r.iid;
    }
    fill(branchGrid_, branches_, texts, iids);
}

void TFormdwmcsz::reloadExpenseKinds() {
    auto rows = store_.expenseKinds();
    if (!rows) return report(rows.status());
    QList<QList<QString>> texts;
    QList<QVariant> iids;
    for (const auto &r : *rows) {
        texts << QList<QString>{r.text};
        iids << r.iid;
    }
    fill(expenseGrid_, expenseKinds_, texts, iids);
}

void TFormdwmcsz::reloadValues(const QString &kind) {
    auto rows = store_.values(kind);
    if (!rows) return report(rows.status());
    QList<QList<QString>> texts;
    QList<QVariant> iids;
    for (const auto &r : *rows) {
        texts << QList<QString>{r.kind, r.value};
        iids << r.iid;
    }
    fill(valueGrid_, values_, texts, iids);
}

void TFormdwmcsz::saveBranch() {
    if (auto s = store_.addBranch(branchEdit_->text()); !s) return report(s);
    reloadBranches();
    branchEdit_->clear();
}

void TFormdwmcsz::deleteBranch() {
    const int row = currentRow(branchGrid_);
    if (row < 0) return;
    const OrgSettingsStore::Named current{branches_->item(row, 0)->data(kIidRole),
                                          branches_->item(row, 0)->text()};
    if (auto s = OrgSettingsStore::checkBranchDeletable(current.text); !s) {
        ctx_.ui.inform(this, s.message);
        return;
    }
    if (!ctx_.ui.ask(this, kDeleteQuestion, QStringLiteral("询问"))) return;
    if (auto s = store_.deleteBranch(current); !s) return report(s);
    reloadBranches();
}

void TFormdwmcsz::saveDomain() {
    if (auto s = OrgSettingsStore::saveDomain(ctx_.settings, domainEdit_->text()); !s)
        return report(s);
    ctx_.ui.inform(this, QStringLiteral("设置成功！"));
}

void TFormdwmcsz::saveFlag() {
    if (auto s = store_.saveAllOperatorsFlag(flagBox_->currentText(), ctx_.dbhouse.login); !s)
        return report(s);
    ctx_.ui.inform(this, kSaved);
}

void TFormdwmcsz::saveExpenseKind() {
    if (auto s = store_.addExpenseKind(expenseEdit_->text()); !s) return report(s);
    expenseEdit_->clear();
    reloadExpenseKinds();
}

void TFormdwmcsz::deleteExpenseKind() {
    const int row = currentRow(expenseGrid_);
    if (row < 0) return;
    if (!ctx_.ui.ask(this, kDeleteQuestion, QStringLiteral("询问"))) return;
    if (auto s = store_.deleteExpenseKind(expenseKinds_->item(row, 0)->data(kIidRole)); !s)
        return report(s);
    reloadExpenseKinds();
}

void TFormdwmcsz::kindChosen(const QString &kind) {
    reloadValues(kind);
}

void TFormdwmcsz::refreshValues() {
    reloadValues(OrgSettingsStore::kAllKinds);
}

void TFormdwmcsz::saveValue() {
    if (auto s = store_.saveValue(kindBox_->currentText(), valueEdit_->text()); !s)
        return report(s);
    reloadValues(kindBox_->currentText());
    valueEdit_->clear();
}

void TFormdwmcsz::deleteValue() {
    const int row = currentRow(valueGrid_);
    if (row < 0) return;
    if (!ctx_.ui.ask(this, kDeleteQuestion, QStringLiteral("询问"))) return;
    if (auto s = store_.deleteValue(values_->item(row, 0)->data(kIidRole)); !s) return report(s);
    reloadValues(kindBox_->currentText());
}

void TFormdwmcsz::saveTitle() {
    if (auto s = OrgSettingsStore::saveTitle(ctx_.settings, titleEdit_->text()); !s)
        return report(s);
    ctx_.ui.inform(this, kSaved);
}

}  // namespace qv
