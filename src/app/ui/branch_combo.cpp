#include "app/lookups.h"
#include "app/ui/branch_combo.h"

#include "app/app_context.h"

namespace qv {

BranchCombo::BranchCombo(AppContext &context, const QString &name, QWidget *parent)
    : QComboBox(parent), ctx_(context)
{
    setObjectName(name);
}

Status BranchCombo::fill() { return fill(ctx_.branch()); }

Status BranchCombo::fill(const QString &selected)
{
    setEnabled(ctx_.allBranches());
    auto names = lookups::branchNames(ctx_.central());
    if (!names) return names.status();
    clear();
    addItems(*names);
    setCurrentIndex(findText(selected, Qt::MatchExactly));
    return Status::success();
}

}  // namespace qv
