#include "app/ui/branch_combo.h"
#include "app/lookups.h"

#include "app/app_context.h"

namespace qv {

BranchCombo::BranchCombo(AppContext &context, const QString &name, QWidget *parent)
    : QComboBox(parent), ctx_(context) {
    setObjectName(name);
}

Status BranchCombo::fill() {
    const Status s = fill(ctx_.branch());
    // The empty box says why it is empty.
    setPlaceholderText(
        currentIndex() < 0 ? QStringLiteral("“%1”不在分校名称表中").arg(ctx_.branch()) : QString());
    setToolTip(placeholderText());
    return s;
}

Status BranchCombo::fill(const QString &selected) {
    wanted_ = selected;
    setEnabled(ctx_.allBranches());
    auto names = lookups::branchNames(ctx_.central());
    if (!names) return names.status();
    clear();
    addItems(*names);
    setCurrentIndex(findText(selected, Qt::MatchExactly));
    return Status::success();
}

Status BranchCombo::check() const {
    if (currentIndex() >= 0 && !branch().isEmpty()) return Status::success();
    return Status::failure(QStringLiteral("当前分校“%1”不在分校名称表中，不能查询。").arg(wanted_),
                           objectName());
}

}  // namespace qv
