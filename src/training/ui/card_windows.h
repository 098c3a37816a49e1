#pragma once
// Study cards: the card list TFormxsfkcx "学习卡信息查询" with the card dialog TFormxzfk
// "发卡管理", and the progress list TFormxskgl "学时卡管理" with the hours dialog TFormxzxs
// "新增学时" and the status dialog TFormxsztgl "状态信息".
//
// Card list buttons spSkinButton1.. "查询", "发卡", "导出Excel", "返回"; progress list
// "查询", "学员学时管理", "学员状态管理", "导出Excel", "返回". Dialogs: BitBtn1 "确定",
// BitBtn2 "取消".

#include <QDialog>

#include "app/paged_model.h"
#include "app/ui/list_window.h"
#include "training/study_cards.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace qv {
class DateField;
}

namespace qv::training {

// What both lists share: the filter boxes, the grid of cards and the remembered row.
class CardList : public ListWindow {
    Q_OBJECT
public:
    PagedTableModel &cards() { return cards_; }
    virtual void runQuery() = 0;
    void exportExcel();

protected:
    CardList(AppContext &context, const QString &className, bool dateButtons, QWidget *parent);
    // The list's buttons after the radio buttons; "导出Excel" and "返回" are added here.
    void finishPanel(const QStringList &radioCaptions, int checked,
                     const QList<QPair<QString, std::function<void()>>> &buttons);
    void showCards(const Result<Condition> &c);
    int rowForDialog() const;  // -1 when the list is closed or empty
    void backToRemembered();

    PagedTableModel cards_;
    QLineEdit *nameEdit_;
    DateField *from_, *to_;
    QRadioButton *radios_[3] = {};
};

class TFormxsfkcx : public CardList {
    Q_OBJECT
public:
    explicit TFormxsfkcx(AppContext &context, QWidget *parent = nullptr);
    void runQuery() override;  // "查询"
    void issue();              // "发卡"
};

class TFormxzfk : public QDialog {
    Q_OBJECT
public:
    TFormxzfk(AppContext &context, qint64 iid, const QVariantMap &card, QWidget *parent = nullptr);
    void confirm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &ctx_;
    qint64 iid_;
    QLineEdit *nameEdit_, *cardEdit_, *numberEdit_;
    QComboBox *supervisor_;
};

class TFormxskgl : public CardList {
    Q_OBJECT
public:
    explicit TFormxskgl(AppContext &context, QWidget *parent = nullptr);
    void runQuery() override;  // "查询"
    void hours();              // "学员学时管理"
    void marks();              // "学员状态管理"
};

class TFormxzxs : public QDialog {
    Q_OBJECT
public:
    TFormxzxs(AppContext &context, const QString &xybh, const QString &xyxm,
              QWidget *parent = nullptr);
    void confirm();

private:
    AppContext &ctx_;
    QLineEdit *numberEdit_, *nameEdit_, *hourEdits_[3];
};

class TFormxsztgl : public QDialog {
    Q_OBJECT
public:
    TFormxsztgl(AppContext &context, const QString &xybh, const QString &xyxm, const Marks &marks,
                QWidget *parent = nullptr);
    void confirm();

private:
    AppContext &ctx_;
    QLineEdit *numberEdit_, *nameEdit_;
    QCheckBox *boxes_[4];
    QLineEdit *byEdits_[4];
};

}  // namespace qv::training
