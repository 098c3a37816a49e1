#pragma once
// TFormdwmcsz, "使用单位设置": the short lists and texts the rest of the program
// offers everywhere (branch names, expense kinds, remembered values of the student
// editor, the software title). Opened modally by the administrator only.

#include <QDialog>

#include "app/org_settings_store.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace qv {

struct AppContext;

class TFormdwmcsz : public QDialog {
    Q_OBJECT
public:
    explicit TFormdwmcsz(AppContext &context, QWidget *parent = nullptr);

    // What showing the window does (runs once, on the first show).
    void load();

    // The buttons, by group.
    void saveBranch();                     // BitBtn1
    void deleteBranch();                   // BitBtn7
    void saveDomain();                     // BitBtn3 (hidden group)
    void saveFlag();                       // BitBtn4 (hidden group)
    void saveExpenseKind();                // BitBtn5
    void deleteExpenseKind();              // BitBtn6
    void kindChosen(const QString &kind);  // ComboBox2
    void refreshValues();                  // BitBtn8
    void saveValue();                      // BitBtn9
    void deleteValue();                    // BitBtn10
    void saveTitle();                      // BitBtn11

protected:
    void showEvent(QShowEvent *event) override;

private:
    QGroupBox *group(const QString &name, const QString &caption);
    QPushButton *button(const char *name, const QString &caption);
    QTableView *makeGrid(const char *name, QStandardItemModel *model, const QStringList &headers);
    // A failed check names its control; a database failure is shown with its own text.
    void report(const Status &failure);
    void reloadBranches();
    void reloadExpenseKinds();
    void reloadValues(const QString &kind);
    int currentRow(QTableView *grid) const;

    AppContext &ctx_;
    OrgSettingsStore store_;
    bool loaded_ = false;

    QLineEdit *branchEdit_;   // Edit1
    QLineEdit *expenseEdit_;  // Edit2
    QLineEdit *valueEdit_;    // Edit3
    QLineEdit *titleEdit_;    // Edit4
    QLineEdit *domainEdit_;   // Edit12
    QComboBox *flagBox_;      // ComboBox1
    QComboBox *kindBox_;      // ComboBox2
    QStandardItemModel *branches_;
    QStandardItemModel *expenseKinds_;
    QStandardItemModel *values_;
    QTableView *branchGrid_;
    QTableView *expenseGrid_;
    QTableView *valueGrid_;
};

}  // namespace qv
