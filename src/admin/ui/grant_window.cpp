/*
 * Keeps one operator's function grants in step with a two-level function catalogue read from the
 * central database. The constructor fills the main-function list, whose current row drives the
 * sub-function list, and the operator combo, whose text drives the name field and the grant list.
 * Focus entering any of the three lists goes through eventFilter to listEntered, which records
 * lastList_ and decides which of the grant and revoke buttons are usable. grant then uses
 * lastList_ to choose between one sub-function and a whole main function, and showGrants re-reads
 * the grants after a change.
 */
#include "admin/ui/grant_window.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/named_button.h"

namespace qv::admin {

namespace {
QListWidget *makeList(QWidget *parent, const char *name) {
    auto *l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(180);
    return l;
}
}  // namespace

Tyhsqglfm::Tyhsqglfm(AppContext &context, QWidget *parent) : QWidget(parent), ctx_(context) {
    setObjectName(QStringLiteral("Tyhsqglfm"));
    setWindowTitle(QStringLiteral("用户授权管理"));

    codeBox_ = new QComboBox(this);
    codeBox_->setObjectName(QStringLiteral("ComboBox1"));
    codeBox_->setMinimumContentsLength(8);
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("Edit1"));
    nameEdit_->setReadOnly(true);
    mainList_ = makeList(this, "Look1");
    subList_ = makeList(this, "look3");
    grantList_ = makeList(this, "Look2");

    grantButton_ = namedButton(this, "SB1", QStringLiteral("&S  授 权 "));
    revokeButton_ = namedButton(this, "SB3", QStringLiteral(" 撤 消   &Q"));
    revokeAllButton_ = namedButton(this, "SB4", QStringLiteral("全部撤消 &N"));
    grantAllButton_ = namedButton(this, "sb2", QStringLiteral("&A 全部授权"));
    auto *close = namedButton(this, "BitBtn1", QStringLiteral("关闭[&C]"));
    connect(grantButton_, &QPushButton::clicked, this, &Tyhsqglfm::grant);
    connect(revokeButton_, &QPushButton::clicked, this, &Tyhsqglfm::revoke);
    connect(revokeAllButton_, &QPushButton::clicked, this, &Tyhsqglfm::revokeAll);
    connect(grantAllButton_, &QPushButton::clicked, this, &Tyhsqglfm::grantAll);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("代号"), this));
    top->addWidget(codeBox_);
    top->addWidget(new QLabel(QStringLiteral("姓名"), this));
    top->addWidget(nameEdit_);
    top->addStretch();

    auto *lists = new QGridLayout;
    const char *captions[] = {"主要功能", "相关子功能", "当前使用功能"};
    QListWidget *columns[] = {mainList_, subList_, grantList_};
    for (int i = 0; i < 3; ++i) {
        captions_[i] = new QLabel(QString::fromUtf8(captions[i]), this);
        captions_[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        // The catalogue lists take grid columns 0 and 1 and the grant list column 3, leaving
        // column 2 for the button column added below.
        lists->addWidget(captions_[i], 0, i < 2 ? i : 3);
        lists->addWidget(columns[i], 1, i < 2 ? i : 3);
        // Each list reports its focus changes to eventFilter, which is how the red caption and the
        // button states follow the user.
        columns[i]->installEventFilter(this);
    }
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton *b : {grantButton_, revokeButton_, revokeAllButton_, grantAllButton_})
        middle->addWidget(b);
    middle->addStretch();
    lists->addLayout(middle, 1, 2);

    auto *hint = new QLabel(QStringLiteral("注：权限设置好后，请重新登录系统！"), this);
    hint->setStyleSheet(QStringLiteral("color: #b00000"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(hint);
    bottom->addStretch();
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);

    // Connected before the catalogue is loaded, so setCurrentRow(0) below already fills the
    // sub-function list.
    connect(mainList_, &QListWidget::currentRowChanged, this, [this] { showSubFunctions(); });
    connect(mainList_, &QListWidget::itemDoubleClicked, this,
            [this] { grantByDoubleClick(mainList_); });
    connect(subList_, &QListWidget::itemDoubleClicked, this,
            [this] { grantByDoubleClick(subList_); });

    mains_ = mainFunctions(ctx_.central());
    for (const Function &f : mains_) mainList_->addItem(f.cname);
    if (!mains_.empty()) mainList_->setCurrentRow(0);
    codeBox_->addItems(operatorCodes(ctx_.central()));
    // Connected only after the codes are added, so filling the combo does not run chooseOperator;
    // the explicit call that follows shows the first operator's name and grants once.
    connect(codeBox_, &QComboBox::currentTextChanged, this, &Tyhsqglfm::chooseOperator);
    chooseOperator(codeBox_->currentText());
    // Starts with the main list marked as entered, so the buttons are set before any list takes
    // focus.
    listEntered(mainList_);
}

QString Tyhsqglfm::code() const {
    // Surrounding blanks are dropped, so a code of only spaces counts as empty.
    return codeBox_->currentText().trimmed();
}

bool Tyhsqglfm::needCode() {
    if (!code().isEmpty()) return true;
    ctx_.ui.inform(this, QStringLiteral("代号不能为空！"));
    return false;
}

void Tyhsqglfm::chooseOperator(const QString &code) {
    nameEdit_->setText(operatorName(ctx_.central(), code));
    showGrants();
}

void Tyhsqglfm::showSubFunctions() {
    // An out-of-range main row, including -1 when nothing is current, leaves the sub-function list
    // empty.
    subList_->clear();
    const int row = mainList_->currentRow();
    subs_ = row >= 0 && row < int(mains_.size()) ? subFunctions(ctx_.central(), mains_[row].ename)
                                                 : std::vector<Function>{};
    for (const Function &f : subs_) subList_->addItem(f.cname);
    if (!subs_.empty()) subList_->setCurrentRow(0);
}

void Tyhsqglfm::showGrants() {
    grantList_->clear();
    grants_ = grantsOf(ctx_.central(), code());
    for (const Grant &g : grants_) grantList_->addItem(g.cname);
}

void Tyhsqglfm::listEntered(QListWidget *list) {
    // A catalogue list entered with an empty code still gets the red caption but returns before
    // the buttons change, so they keep the state of the previously entered list.
    lastList_ = list;
    QListWidget *columns[] = {mainList_, subList_, grantList_};
    for (int i = 0; i < 3; ++i)
        captions_[i]->setStyleSheet(columns[i] == list ? QStringLiteral("color: red") : QString());
    const bool catalogue = list != grantList_;
    if (catalogue && code().isEmpty()) return;
    grantButton_->setEnabled(catalogue);
    grantAllButton_->setEnabled(catalogue);
    revokeButton_->setEnabled(!catalogue);
    revokeAllButton_->setEnabled(!catalogue);
}

bool Tyhsqglfm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn)
        if (auto *list = qobject_cast<QListWidget *>(watched)) listEntered(list);
    // The base result is returned, so the focus event still reaches the list.
    return QWidget::eventFilter(watched, event);
}

void Tyhsqglfm::grant() {
    if (!needCode()) return;
    // grant is public, so it rechecks the button state that listEntered set and refuses an empty
    // catalogue.
    if (!grantButton_->isEnabled() || mains_.empty()) return;
    const int m = mainList_->currentRow();
    if (m < 0) return;
    const int s = subList_->currentRow();
    // With the sub list last entered and a valid sub row, only that sub-function is passed;
    // otherwise no sub-function is passed. A sub list with no valid row does nothing rather than
    // fall back to the main function.
    const bool oneSub = lastList_ == subList_ && s >= 0 && s < int(subs_.size());
    if (lastList_ == subList_ && !oneSub) return;
    const Status st =
        grantFunctions(ctx_.central(), code(), mains_[m], oneSub ? &subs_[s] : nullptr, false);
    if (!st) ctx_.ui.warn(this, st.message);
    showGrants();
}

void Tyhsqglfm::grantByDoubleClick(QListWidget *list) {
    if (!needCode()) return;
    // Marks the double-clicked list as entered even without a focus change; since needCode has
    // passed, this enables the grant button, leaving an empty catalogue as the usual cause of the
    // message below.
    listEntered(list);
    if (mains_.empty() || !grantButton_->isEnabled()) {
        ctx_.ui.inform(this, QStringLiteral("没有选择权限等级，操作无效!"), QStringLiteral("提示"));
        return;
    }
    const int m = mainList_->currentRow();
    const int s = subList_->currentRow();
    if (m < 0) return;
    const bool oneSub = list == subList_;
    if (oneSub && (s < 0 || s >= int(subs_.size()))) return;
    // Same call as grant except for the true last argument; the choice of one sub-function comes
    // from the list clicked, not from lastList_.
    const Status st =
        grantFunctions(ctx_.central(), code(), mains_[m], oneSub ? &subs_[s] : nullptr, true);
    if (!st) ctx_.ui.warn(this, st.message);
    showGrants();
}

void Tyhsqglfm::revoke() {
    if (!needCode()) return;
    const int row = grantList_->currentRow();
    // The administrator code is refused before the row is checked, so the message appears even
    // with no grant selected.
    if (isAdminCode(code())) {
        ctx_.ui.inform(this, QStringLiteral("超级用户不能修改!"), QStringLiteral("提示"));
        return;
    }
    if (row < 0 || row >= int(grants_.size())) return;
    if (Status st = revokeGrant(ctx_.central(), code(), grants_[row].iid); !st)
        ctx_.ui.warn(this, st.message);
    showGrants();
}

void Tyhsqglfm::revokeAll() {
    if (!needCode()) return;
    const Status st = admin::revokeAll(ctx_.central(), code());
    // On failure the grant list is not re-read, and the message is a notice rather than a warning.
    if (!st) {
        ctx_.ui.inform(this, st.message, QStringLiteral("提示"));
        return;
    }
    ctx_.ui.inform(this, QStringLiteral("用户权限删除成功！"));
    showGrants();
}

void Tyhsqglfm::grantAll() {
    if (!needCode()) return;
    // The grant list is re-read whether or not the call succeeded.
    if (Status st = admin::grantAll(ctx_.central(), code()); !st) ctx_.ui.warn(this, st.message);
    showGrants();
}

}  // namespace qv::admin
