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
    Query q(ctx_.central(), QStringLiteral("select * from jx_dwmcb order by dwmc"));
    if (!q.exec()) return q.status();
    QStringList names;
    while (q.next()) names << q.text(QStringLiteral("dwmc"));
    clear();
    addItems(names);
    setCurrentIndex(findText(selected, Qt::MatchExactly));
    return Status::success();
}

}  // namespace qv
