#pragma once
// The branch box of the work windows: the names of jx_dwmcb, the operator's branch
// (strfgs) selected, and locked unless the operator works for "所有分校".

#include <QComboBox>

#include "app/result.h"

namespace qv {

struct AppContext;

class BranchCombo : public QComboBox {
    Q_OBJECT
public:
    static inline const QString kAllBranches = QStringLiteral("所有分校");

    BranchCombo(AppContext &context, const QString &name, QWidget *parent = nullptr);

    // Refills the names and selects the current branch; a branch missing from the
    // list leaves the box without a selection, and the box says so. Enabled only for
    // "所有分校".
    Status fill();
    // Same, selecting another entry (an editor that proposes "总校区" for a new row).
    Status fill(const QString &selected);

    QString branch() const { return currentText(); }
    // Whether the box names a branch a query may use. An empty box (the current branch
    // is not in jx_dwmcb) never stands for every branch: the failure says why, and the
    // window shows nothing.
    Status check() const;
    // Whether a query must be limited to the chosen branch (" and fxmc= :fxmc ").
    bool limitsQuery() const { return appliesAsCondition(branch()); }
    static bool appliesAsCondition(const QString &branch) { return branch != kAllBranches; }

private:
    AppContext &ctx_;
    QString wanted_;  // the entry the last fill selected
};

}  // namespace qv
