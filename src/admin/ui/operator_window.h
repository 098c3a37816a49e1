#pragma once
// Tuserfm "用户管理": the operators, with its dialogs Tmmlr1_fm "密码录入框" (password
// change), TFormxgqx "权限范围及修改" (permission words) and TFormfgsts
// "修改分公司名称信息" (branch). The rules live in admin/operators.h.
//
// Buttons: BitBtn1 "新增", BitBtn2 "修改", BitBtn3 "删除", BitBtn4 "取消", BitBtn5 "保存",
// BitBtn6 "密码修改", BitBtn7 "返回", BitBtn8 "修改分校名称", BitBtn9 "权限信息及修改".

#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "admin/operators.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace qv {
struct AppContext;
}

namespace qv::admin {

class Tuserfm : public QWidget {
    Q_OBJECT
public:
    explicit Tuserfm(AppContext &context, QWidget *parent = nullptr);

    void addNew();            // "新增"
    void change();            // "修改"
    void save();              // "保存"
    void cancel();            // "取消"
    void remove();            // "删除"
    void changePassword();    // "密码修改"
    void changeBranch();      // "修改分校名称"
    void changeWords();       // "权限信息及修改", double-click
    void selectRow(int row);  // makes a row current and shows it in the fields

    const std::vector<OperatorRow> &rows() const { return rows_; }
    int currentRow() const;

private:
    void reload(const QString &keepCode = {});
    void setEditing(bool editing);
    void lockAdminCode();
    void report(const Status &failure);
    QStringList checkedWords() const;

    AppContext &ctx_;
    std::vector<OperatorRow> rows_;
    QTableWidget *grid_;
    QLineEdit *codeEdit_;
    QLineEdit *nameEdit_;
    QLineEdit *numberEdit_;
    QComboBox *branchBox_;
    QCheckBox *words_[5];
    QPushButton *newButton_, *changeButton_, *deleteButton_, *cancelButton_, *saveButton_;
    int editingIid_ = -1;     // -1 not editing, 0 a new operator
    bool reloading_ = false;  // the grid is being refilled: its row changes are not the user's
};

// "密码录入框": old password, new password and its repetition.
class Tmmlr1_fm : public QDialog {
    Q_OBJECT
public:
    explicit Tmmlr1_fm(AppContext &context, QWidget *parent = nullptr);
    void confirm();  // "确定"
    QString oldPassword() const;
    QString newPassword() const;
    bool handedBack() const { return handedBack_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &ctx_;
    QLineEdit *fields_[3];
    bool handedBack_ = false;
};

// "权限范围及修改": the five permission words of one operator.
class TFormxgqx : public QDialog {
    Q_OBJECT
public:
    TFormxgqx(const QString &code, const QString &name, const QStringList &words,
              QWidget *parent = nullptr);
    QStringList words() const;

private:
    QCheckBox *boxes_[5];
};

// "修改分公司名称信息": the branch of one operator.
class TFormfgsts : public QDialog {
    Q_OBJECT
public:
    TFormfgsts(const QString &name, const QStringList &branches, QWidget *parent = nullptr);
    QString branch() const;

private:
    QListWidget *list_;
};

}  // namespace qv::admin
