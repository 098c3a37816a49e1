/*
 * Edits the operator accounts of the central database through a grid and a form, with modal
 * dialogs for the password, the permission words and the branch. Tuserfm keeps the rows read by
 * reload in rows_ and fills the fields from one of them in selectRow. editingIid_ is -1 while
 * browsing, 0 for a new operator and otherwise the iid of the row being changed; setEditing
 * switches fields and buttons between the modes. reloading_ mutes the grid's current-cell handler
 * while the code itself moves the current row. save validates, asks for a password with TDialogfm,
 * then writes; the other dialogs are read by their callers after exec.
 */
#include "admin/ui/operator_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/grants.h"
#include "app/ui/named_button.h"
#include "app/ui/numeric_keys.h"
#include "app/ui/password_dialog.h"

namespace qv::admin {

namespace {

QLabel *label(QWidget *parent, const QString &text) {
    return new QLabel(text, parent);
}

QLineEdit *edit(QWidget *parent, const char *name, int maxLength = 0) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // A maxLength of 0 or less keeps QLineEdit's default limit.
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

void makeWordBoxes(QWidget *parent, QCheckBox *(&boxes)[5], QGroupBox *group) {
    auto *row = new QHBoxLayout(group);
    for (int i = 0; i < 5; ++i) {
        // Reads the first five entries of permissionWords(), so that list must hold at least five;
        // the box texts are the words themselves, which is what wordsFrom and the check-state
        // matching compare.
        boxes[i] = new QCheckBox(permissionWords().at(i), parent);
        boxes[i]->setObjectName(QStringLiteral("cqx%1").arg(i + 1));
        row->addWidget(boxes[i]);
    }
}

QStringList wordsFrom(QCheckBox *const (&boxes)[5]) {
    QStringList w;
    // Collects the texts of the checked boxes in box order; with boxes 1 and 4 checked the result
    // holds those two words in that order.
    for (QCheckBox *b : boxes)
        if (b->isChecked()) w << b->text();
    return w;
}

}  // namespace

// ---- Tuserfm --------------------------------------------------------------------------

Tuserfm::Tuserfm(AppContext &context, QWidget *parent) : QWidget(parent), ctx_(context) {
    setObjectName(QStringLiteral("Tuserfm"));
    setWindowTitle(QStringLiteral("用户管理"));

    grid_ = new QTableWidget(0, 5, this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("用户代码"), QStringLiteral("用户姓名"),
                                      QStringLiteral("用户ID"), QStringLiteral("分校名称"),
                                      QStringLiteral("权限名称")});
    grid_->setToolTip(QStringLiteral("双击可以修改权限信息"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The fields show the current row, however it became current (a click, the arrow
    // keys); leaving a row drops what was being typed for it, so 修改 and 保存 always act
    // on the row the fields show.
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) {
                // Skipped while reloading_ is set, so the moves made by reload and selectRow do
                // not re-enter here; a cell change within the same row does nothing.
                if (reloading_ || row == previousRow) return;
                // Leaving a row while changing or adding an operator drops the edit state
                // (editingIid_ back to -1) before the new row's values overwrite the fields.
                if (editingIid_ >= 0) setEditing(false);
                selectRow(row);
            });
    // A double-click first makes the clicked row current, so changeWords acts on that row.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { changeWords(); });

    codeEdit_ = edit(this, "DBEdit1", 7);
    nameEdit_ = edit(this, "DBEdit2", 10);
    numberEdit_ = edit(this, "DBEdit3", 3);
    branchBox_ = new QComboBox(this);
    branchBox_->setObjectName(QStringLiteral("ComboBox1"));
    branchBox_->setMinimumContentsLength(10);
    // Enter in the user ID field saves, as the hint below tells the user.
    connect(numberEdit_, &QLineEdit::returnPressed, this, &Tuserfm::save);
    // Re-locks the code field as soon as it holds the administrator code; it never unlocks it.
    connect(codeEdit_, &QLineEdit::textChanged, this, &Tuserfm::lockAdminCode);

    auto *fields = new QGridLayout;
    fields->addWidget(label(this, QStringLiteral("用户代号:")), 0, 0);
    fields->addWidget(codeEdit_, 0, 1);
    fields->addWidget(label(this, QStringLiteral("用户姓名:")), 0, 2);
    fields->addWidget(nameEdit_, 0, 3);
    fields->addWidget(label(this, QStringLiteral("用户ID")), 1, 0);
    fields->addWidget(numberEdit_, 1, 1);
    fields->addWidget(label(this, QStringLiteral("分校名称")), 1, 2);
    fields->addWidget(branchBox_, 1, 3);

    auto *wordsGroup = new QGroupBox(QStringLiteral("操作员软件模块功能范围"), this);
    makeWordBoxes(this, words_, wordsGroup);

    const struct {
        const char *caption;
        void (Tuserfm::*slot)();
    } defs[] = {{"新增", &Tuserfm::addNew},
                {"修改", &Tuserfm::change},
                {"删除", &Tuserfm::remove},
                {"取消", &Tuserfm::cancel},
                {"保存", &Tuserfm::save},
                {"密码修改", &Tuserfm::changePassword},
                {"返回", nullptr},
                {"修改分校名称", &Tuserfm::changeBranch},
                {"权限信息及修改", &Tuserfm::changeWords}};
    auto *buttons = new QGridLayout;
    QPushButton *made[9] = {};
    // Nine buttons, five on the first grid row and four on the second (i / 5, i % 5); the entry
    // with no slot, "返回", closes the window.
    for (int i = 0; i < 9; ++i) {
        made[i] = namedButton(this, QStringLiteral("BitBtn%1").arg(i + 1),
                              QString::fromUtf8(defs[i].caption));
        if (defs[i].slot)
            connect(made[i], &QPushButton::clicked, this, defs[i].slot);
        else
            connect(made[i], &QPushButton::clicked, this, &QWidget::close);
        buttons->addWidget(made[i], i / 5, i % 5);
    }
    // Only the first five are kept, since setEditing switches just these.
    newButton_ = made[0];
    changeButton_ = made[1];
    deleteButton_ = made[2];
    cancelButton_ = made[3];
    saveButton_ = made[4];
    // The same password change is on the grid's context menu, which Qt::ActionsContextMenu above
    // makes show the grid's actions.
    auto *passwordAction = new QAction(QStringLiteral("密码修改"), grid_);
    connect(passwordAction, &QAction::triggered, this, &Tuserfm::changePassword);
    grid_->addAction(passwordAction);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(fields);
    layout->addWidget(wordsGroup);
    layout->addLayout(buttons);
    for (const char *hint : {"注：用户ID号不能有重复！",
                             "admin用户是系统默认用户,用户代号不能删除和修改，密码可以修改",
                             "输入用户ID后请直接回车或点上面的“保存”按钮！"}) {
        auto *l = label(this, QString::fromUtf8(hint));
        l->setStyleSheet(QStringLiteral("color: #b00000"));
        layout->addWidget(l);
    }

    // reload with no code selects no row, and addNew opens the window in new-operator mode with
    // editingIid_ 0.
    reload();
    branchBox_->addItems(branchNames(ctx_.central()));
    addNew();
}

int Tuserfm::currentRow() const {
    return grid_->currentRow();
}

void Tuserfm::reload(const QString &keepCode) {
    // QScopedValueRollback sets reloading_ for this scope and restores its earlier value on exit,
    // muting the grid handler while rows are replaced.
    const QScopedValueRollback<bool> quiet(reloading_, true);
    rows_ = listOperators(ctx_.central());
    grid_->setRowCount(int(rows_.size()));
    int keep = -1;
    for (int r = 0; r < int(rows_.size()); ++r) {
        const OperatorRow &o = rows_[r];
        const QString cells[] = {o.code, o.name, o.number, o.branch, o.words};
        for (int c = 0; c < 5; ++c) grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
        // The first row whose code starts with keepCode, ignoring case, is kept; "ab" matches
        // "AB01". An empty keepCode selects nothing.
        if (keep < 0 && !keepCode.isEmpty() && o.code.startsWith(keepCode, Qt::CaseInsensitive))
            keep = r;
    }
    grid_->resizeColumnsToContents();
    if (keep >= 0) {
        // setCurrentCell is muted here, so selectRow is called directly to fill the fields.
        grid_->setCurrentCell(keep, 0);
        selectRow(keep);
    }
}

void Tuserfm::setEditing(bool editing) {
    codeEdit_->setReadOnly(!editing);
    nameEdit_->setReadOnly(!editing);
    numberEdit_->setReadOnly(!editing);
    saveButton_->setEnabled(editing);
    cancelButton_->setEnabled(editing);
    newButton_->setEnabled(!editing);
    changeButton_->setEnabled(!editing);
    deleteButton_->setEnabled(!editing);
    // editingIid_ is only cleared here; entering edit mode leaves it to the caller (addNew sets 0
    // before, change sets the row's iid after).
    if (!editing) editingIid_ = -1;
    // Runs last so the administrator code stays read-only even after setReadOnly(!editing) above
    // unlocked it.
    lockAdminCode();
}

void Tuserfm::lockAdminCode() {
    if (isAdministratorCode(codeEdit_->text())) codeEdit_->setReadOnly(true);
}

void Tuserfm::report(const Status &failure) {
    ctx_.ui.inform(this, failure.message, QStringLiteral("提示"));
    // The control name is looked up among child object names such as DBEdit3 or ComboBox1 set in
    // the constructor; an unknown name leaves the focus where it is.
    if (!failure.control.isEmpty())
        if (auto *w = findChild<QWidget *>(failure.control)) w->setFocus();
}

QStringList Tuserfm::checkedWords() const {
    return wordsFrom(words_);
}

void Tuserfm::selectRow(int row) {
    if (row < 0 || row >= int(rows_.size())) return;
    // The grid move is muted so the current-cell handler neither cancels editing nor calls
    // selectRow again.
    if (grid_->currentRow() != row) {
        const QScopedValueRollback<bool> quiet(reloading_, true);
        grid_->setCurrentCell(row, 0);
    }
    const OperatorRow &o = rows_[row];
    codeEdit_->setText(o.code);
    nameEdit_->setText(o.name);
    numberEdit_->setText(o.number);
    // A branch not in the combo gives findText -1, which leaves the combo with no current item.
    branchBox_->setCurrentIndex(branchBox_->findText(o.branch));
    const QStringList words = wordsOf(o.words);
    for (QCheckBox *b : words_) b->setChecked(words.contains(b->text()));
    // The code stays read-only for the administrator or while browsing; change calls this before
    // entering edit mode, and setEditing then unlocks it.
    codeEdit_->setReadOnly(isAdministratorCode(o.code) || editingIid_ < 0);
}

void Tuserfm::addNew() {
    editingIid_ = 0;
    codeEdit_->clear();
    nameEdit_->clear();
    numberEdit_->clear();
    for (QCheckBox *b : words_) b->setChecked(false);
    setEditing(true);
    nameEdit_->setFocus();
}

void Tuserfm::change() {
    const int row = currentRow();
    // Looks at both the field text and the current row's code, so the administrator is refused
    // even if the field was retyped; this runs before the row bounds check.
    if (isAdministratorCode(codeEdit_->text()) ||
        (row >= 0 && row < int(rows_.size()) && isAdministratorCode(rows_[row].code))) {
        codeEdit_->setReadOnly(true);
        ctx_.ui.inform(this, QStringLiteral("超级用户不能修改！"));
        return;
    }
    if (row < 0 || row >= int(rows_.size())) return;
    // Reloads the fields from the row, dropping anything typed, then enters edit mode; editingIid_
    // is set afterwards because setEditing(true) leaves it alone.
    selectRow(row);
    setEditing(true);
    editingIid_ = rows_[row].iid;
}

void Tuserfm::save() {
    // Does nothing while browsing, which matters because Enter in the user ID field also lands
    // here.
    if (editingIid_ < 0) return;
    const OperatorDraft draft{codeEdit_->text(), nameEdit_->text(), numberEdit_->text(),
                              branchBox_->currentText(), checkedWords()};
    // Validation comes before the password dialog, so a failed check never asks for a password and
    // edit mode stays on for correction.
    if (Status s = checkOperator(ctx_.central(), draft, editingIid_ == 0); !s) return report(s);

    TDialogfm ask(ctx_, this);
    ask.setOperatorCode(draft.code);
    // 取消 or Esc cancels the save; the operator's password stays as it was.
    if (ctx_.ui.exec(&ask) != QDialog::Accepted) return;
    // editingIid_ 0 makes this an addition; any other value names the row being changed.
    const Status s = saveOperator(ctx_.central(), draft, ask.text(), editingIid_);
    if (!s) {
        report(s);
        // A duplicate user leaves edit mode and restores the current row's values; other failures
        // keep what was typed.
        if (s.message == QStringLiteral("用户重复，请重新输入!")) cancel();
        return;
    }
    setEditing(false);
    reload(draft.code);
}

void Tuserfm::cancel() {
    setEditing(false);
    // After setEditing(false) locks the fields, an empty code (cancelling a blank new operator)
    // unlocks code and name again; selectRow then relocks the code whenever a valid row is
    // current, so the unlock lasts only with no current row.
    if (codeEdit_->text().isEmpty()) {
        codeEdit_->setReadOnly(false);
        nameEdit_->setReadOnly(false);
    }
    selectRow(currentRow());
}

void Tuserfm::remove() {
    const int row = currentRow();
    // checkDelete is told only whether a row is current and rows exist; its Status decides whether
    // to continue.
    if (Status s = checkDelete(ctx_.central(), row >= 0 && !rows_.empty()); !s) return report(s);
    if (!ctx_.ui.ask(this, QStringLiteral("您确定要删除该记录吗？!"), QStringLiteral("提示")))
        return;
    if (Status s = deleteOperator(ctx_.central(), rows_[row].iid); !s) return report(s);
    reload();
}

void Tuserfm::changePassword() {
    const int row = currentRow();
    if (row < 0 || row >= int(rows_.size())) return;
    Tmmlr1_fm dialog(ctx_, this);
    ctx_.ui.exec(&dialog);
    // The change goes ahead only when confirm accepted the dialog; any other close leaves
    // handedBack() false.
    if (!dialog.handedBack()) return;
    const Status s = admin::changePassword(ctx_.central(), rows_[row].code, dialog.oldPassword(),
                                           dialog.newPassword());
    ctx_.ui.inform(this, s ? QStringLiteral("密码成功更改！") : s.message);
}

void Tuserfm::changeBranch() {
    const int row = currentRow();
    if (row < 0 || row >= int(rows_.size())) return;
    // Copied rather than referenced because reload replaces rows_, and o.code is still passed to
    // it.
    const OperatorRow o = rows_[row];
    TFormfgsts dialog(o.name, branchNames(ctx_.central()), this);
    if (ctx_.ui.exec(&dialog) != QDialog::Accepted) return;
    // No branch picked in the dialog, or an operator with no name, leaves the record unchanged.
    if (dialog.branch().isEmpty() || o.name.isEmpty()) return;
    if (Status s = setBranch(ctx_.central(), o.code, dialog.branch()); !s) return report(s);
    reload(o.code);
}

void Tuserfm::changeWords() {
    const int row = currentRow();
    if (row < 0 || row >= int(rows_.size())) return;
    const OperatorRow o = rows_[row];
    TFormxgqx dialog(o.code, o.name, wordsOf(o.words), this);
    if (ctx_.ui.exec(&dialog) != QDialog::Accepted) return;
    if (Status s = setPermissionWords(ctx_.central(), o.iid, dialog.words()); !s) return report(s);
    // reload reselects the first row whose code begins with the trimmed code.
    reload(o.code.trimmed());
}

// ---- Tmmlr1_fm ------------------------------------------------------------------------

Tmmlr1_fm::Tmmlr1_fm(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("Tmmlr1_fm"));
    setWindowTitle(QStringLiteral("密码录入框"));
    auto *layout = new QGridLayout(this);
    const char *captions[] = {"请输入你的旧密码:", "请确认你的新密码:", "请确认你的新密码:"};
    for (int i = 0; i < 3; ++i) {
        // Three password fields, each limited to 7 characters and watched by eventFilter for Enter
        // and, on the second, for non-digit keys.
        fields_[i] = edit(this, i == 0 ? "Edit1" : i == 1 ? "Edit2" : "Edit3", 7);
        fields_[i]->setEchoMode(QLineEdit::Password);
        fields_[i]->installEventFilter(this);
        layout->addWidget(label(this, QString::fromUtf8(captions[i])), i, 0);
        layout->addWidget(fields_[i], i, 1);
    }
    // The first and third fields get the shared numeric-key filter; the middle one is screened in
    // eventFilter instead.
    acceptNumericKeysOnly(fields_[0], NumberSign::Refused);
    acceptNumericKeysOnly(fields_[2], NumberSign::Refused);
    layout->addWidget(label(this, QStringLiteral("提示：密码为数字,且最长不超过7位！")), 3, 0, 1,
                      2);
    layout->addWidget(
        label(this, QStringLiteral("未输入密码的用户，密码为%1").arg(kDefaultPassword)), 4, 0, 1,
        2);
    auto *ok = namedButton(this, "BitBtn1", QStringLiteral("确定"));
    connect(ok, &QPushButton::clicked, this, &Tmmlr1_fm::confirm);
    layout->addWidget(ok, 5, 1, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString Tmmlr1_fm::oldPassword() const {
    return fields_[0]->text();
}

QString Tmmlr1_fm::newPassword() const {
    return fields_[1]->text();
}

void Tmmlr1_fm::confirm() {
    const struct {
        bool failed;
        const char *message;
        const char *title;
        int focus;
    } checks[] = {
        {fields_[0]->text().isEmpty(), "请重输新密码！", "系统", 0},
        {fields_[1]->text().isEmpty(), "请输入新确认密码！", "系统", 1},
        {fields_[2]->text().isEmpty(), "请重输确认密码！", "Pellisar", 2},
        {fields_[1]->text() != fields_[2]->text(), "新密码与确认密码不相符,请重输！", "Pellisar",
         2},
    };
    // Checks run in table order and only the first failure is shown, with its field focused; the
    // mismatch test therefore fires only when all three are filled, so new "123" with confirmation
    // "124" focuses the third field.
    for (const auto &c : checks) {
        if (!c.failed) continue;
        ctx_.ui.inform(this, QString::fromUtf8(c.message), QString::fromUtf8(c.title));
        fields_[c.focus]->setFocus();
        return;
    }
    // Set only here, after every check passed; changePassword reads it instead of the exec result.
    handedBack_ = true;
    accept();
}

bool Tmmlr1_fm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter) {
        // Enter moves on from the first two fields only when they hold text and on the third runs
        // confirm; returning true keeps the key from the field and the dialog.
        if (watched == fields_[0] && !fields_[0]->text().isEmpty()) fields_[1]->setFocus();
        if (watched == fields_[1] && !fields_[1]->text().isEmpty()) fields_[2]->setFocus();
        if (watched == fields_[2]) confirm();
        return true;
    }
    if (watched == fields_[1]) {
        const QString typed = key->text();
        // Keys with no text (arrows, modifiers), Escape and Backspace pass; of the rest only a
        // single ASCII digit passes, so a full-width digit, which isDigit accepts, is refused by
        // the code-point test.
        const bool allowed =
            typed.isEmpty() || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Backspace ||
            (typed.size() == 1 && typed.at(0).isDigit() && typed.at(0).unicode() < 128);
        if (!allowed) {
            ctx_.ui.inform(this, QStringLiteral("密码为数字且最大长度为7位"));
            // The refused key is swallowed after the notice, so the field never receives it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- TFormxgqx ------------------------------------------------------------------------

TFormxgqx::TFormxgqx(const QString &code, const QString &name, const QStringList &words,
                     QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TFormxgqx"));
    setWindowTitle(QStringLiteral("权限范围及修改"));
    auto *codeEdit = edit(this, "Edit1");
    codeEdit->setText(code);
    codeEdit->setReadOnly(true);
    auto *nameEdit = edit(this, "Edit2");
    nameEdit->setText(name);
    nameEdit->setReadOnly(true);
    auto *group = new QGroupBox(QStringLiteral("操作员权限范围"), this);
    makeWordBoxes(this, boxes_, group);
    // Boxes are checked by exact text match, so a word matching none of the five boxes is lost
    // when words() is read back.
    for (QCheckBox *b : boxes_) b->setChecked(words.contains(b->text()));
    auto *ok = namedButton(this, "BitBtn1", QStringLiteral("确定"));
    auto *back = namedButton(this, "BitBtn2", QStringLiteral("返回"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QGridLayout(this);
    layout->addWidget(label(this, QStringLiteral("用户代码")), 0, 0);
    layout->addWidget(codeEdit, 0, 1);
    layout->addWidget(label(this, QStringLiteral("用户姓名")), 1, 0);
    layout->addWidget(nameEdit, 1, 1);
    layout->addWidget(group, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(back);
    layout->addLayout(buttons, 3, 0, 1, 2);
}

QStringList TFormxgqx::words() const {
    return wordsFrom(boxes_);
}

// ---- TFormfgsts -----------------------------------------------------------------------

TFormfgsts::TFormfgsts(const QString &name, const QStringList &branches, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TFormfgsts"));
    setWindowTitle(QStringLiteral("修改分公司名称信息"));
    auto *nameEdit = edit(this, "Edit1");
    nameEdit->setText(name);
    nameEdit->setReadOnly(true);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ListBox1"));
    list_->addItems(branches);
    // With no current row, accepting without a pick makes branch() return an empty string.
    list_->setCurrentRow(-1);
    auto *ok = namedButton(this, "BitBtn1", QStringLiteral("确定"));
    auto *no = namedButton(this, "BitBtn2", QStringLiteral("取消"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QGridLayout(this);
    layout->addWidget(label(this, QStringLiteral("用户姓名")), 0, 0);
    layout->addWidget(nameEdit, 0, 1);
    layout->addWidget(label(this, QStringLiteral("分校名称")), 1, 0, Qt::AlignTop);
    layout->addWidget(list_, 1, 1);
    layout->addWidget(label(this, QStringLiteral("提示：如果选择“所有分校”则可以管理所有数据！")),
                      2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(no);
    layout->addLayout(buttons, 3, 0, 1, 2);
}

QString TFormfgsts::branch() const {
    // Text is returned only when the current item is also selected; otherwise empty, which
    // changeBranch treats as no change.
    return list_->currentItem() && list_->currentItem()->isSelected() ? list_->currentItem()->text()
                                                                      : QString();
}

}  // namespace qv::admin
