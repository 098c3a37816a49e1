#pragma once
// Tyhsqglfm "用户授权管理": which menu functions an operator may use. The caption of
// the list that last had the focus is drawn red, and the buttons follow that list.
//
// ComboBox1 operator codes, Edit1 the name, Look1 main functions, look3 sub-functions,
// Look2 the operator's grants; SB1 grant, SB3 revoke, SB4 revoke all, sb2 grant all,
// BitBtn1 close.

#include <QWidget>
#include <vector>

#include "admin/operators.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qv {
struct AppContext;
}

namespace qv::admin {

class Tyhsqglfm : public QWidget {
    Q_OBJECT
public:
    explicit Tyhsqglfm(AppContext &context, QWidget *parent = nullptr);

    void chooseOperator(const QString &code);  // a change of ComboBox1
    void grant();                              // "授 权"
    void grantByDoubleClick(QListWidget *list);
    void revoke();     // "撤 消"
    void revokeAll();  // "全部撤消"
    void grantAll();   // "全部授权"
    // What entering a list does (the focus tracking calls it).
    void listEntered(QListWidget *list);

    QListWidget *mainList() const { return mainList_; }
    QListWidget *subList() const { return subList_; }
    QListWidget *grantList() const { return grantList_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString code() const;
    void showSubFunctions();
    void showGrants();
    bool needCode();

    AppContext &ctx_;
    std::vector<Function> mains_;
    std::vector<Function> subs_;
    std::vector<Grant> grants_;
    QComboBox *codeBox_;
    QLineEdit *nameEdit_;
    QListWidget *mainList_, *subList_, *grantList_;
    QLabel *captions_[3];
    QPushButton *grantButton_, *revokeButton_, *revokeAllButton_, *grantAllButton_;
    QListWidget *lastList_ = nullptr;
};

}  // namespace qv::admin
