#include "students/ui/advanced_query_dialog.h"
#include "app/lookups.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/helpers.h"
#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"

namespace qv::students {

namespace {
// Makes a named combo box filled with fixed items, wide enough for about ten characters.
QComboBox *combo(QWidget *parent, const char *name, const QStringList &items, bool editable) {
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setEditable(editable);
    c->setMinimumContentsLength(10);
    return c;
}
}  // namespace

// Builds the date-range query dialog. The date range defaults to the last 360 days. The five
// student-group boxes offer an empty choice followed by the remembered code values of their
// category. confirm() accepts only once advancedQuery() takes the filter, and filter() hands the
// boxes' texts to the caller as they stand.
TFormgjcx::TFormgjcx(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormgjcx"));
    setWindowTitle(QStringLiteral("时间段查询 "));

    from_ = new DateField(context, QStringLiteral("Edit1"), this, QStringLiteral("BitBtn3"));
    to_ = new DateField(context, QStringLiteral("Edit2"), this, QStringLiteral("BitBtn4"));
    // The range starts 360 days before today and ends today.
    from_->setDate(QDate::currentDate().addDays(-360));
    to_->setDate(QDate::currentDate());
    fileNo_ = new QLineEdit(this);
    fileNo_->setObjectName(QStringLiteral("Edit3"));
    branch_ = new BranchCombo(context, QStringLiteral("ComboBox8"), this);
    branch_->fill();
    licence_ =
        combo(this, "ComboBox2",
              {"所有", "C1", "C2", "B1", "B2", "A1", "A2", "A3", "增C1", "增B2", "增A2"}, false);
    medical_ = combo(this, "cbtj", {"所有", "是", "否"}, false);
    // Editable with an empty first item, so it can be left blank or given any text.
    kind_ = combo(this, "ComboBox23", {"", "学生", "社会"}, true);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("报名日期从"), this), 0, 0);
    grid->addWidget(from_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("到"), this), 0, 2);
    grid->addWidget(to_, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("档案编号"), this), 1, 0);
    grid->addWidget(fileNo_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("驾校名称"), this), 1, 2);
    grid->addWidget(branch_, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("报考车型"), this), 2, 0);
    grid->addWidget(licence_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("是否已体检"), this), 2, 2);
    grid->addWidget(medical_, 2, 3);

    auto *details = new QGroupBox(QStringLiteral("学员详细信息"), this);
    auto *dg = new QGridLayout(details);
    dg->addWidget(new QLabel(QStringLiteral("学员类型"), details), 0, 0);
    dg->addWidget(kind_, 0, 1);
    const char *captions[5] = {"学校名称", "系名", "年级", "班级", "推荐人"};
    // Keeps the last failed lookup of the loop, so at most one warning is shown for all five
    // boxes.
    Status failure;
    for (int i = 0; i < 5; ++i) {
        // The five boxes are named ComboBox24 to ComboBox28, and each starts with an empty item.
        group_[i] = combo(details, QStringLiteral("ComboBox%1").arg(24 + i).toLatin1().constData(),
                          {""}, true);
        const QString caption = QString::fromUtf8(captions[i]);
        if (auto values = lookups::codeValues(ctx_.central(), caption))
            group_[i]->addItems(*values);
        else
            failure = values.status();
        // Places the boxes two per row after the type box. i=0 goes to row 0, columns 2–3. i=1 and
        // i=2 go to row 1 at columns 0 and 2. i=3 and i=4 go to row 2 at columns 0 and 2.
        dg->addWidget(new QLabel(caption, details), (i + 1) / 2, ((i + 1) % 2) * 2);
        dg->addWidget(group_[i], (i + 1) / 2, ((i + 1) % 2) * 2 + 1);
    }
    if (!failure) ctx_.ui.warn(this, failure.message);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &TFormgjcx::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(details);
    layout->addLayout(buttons);
}

Status TFormgjcx::checkBranch() const {
    return branch_->check();
}

void TFormgjcx::confirm() {
    // The dates are checked here, so the operator corrects them in the dialog.
    if (auto query = advancedQuery(filter()); !query) {
        ctx_.ui.inform(this, query.message());
        // The failing status names a control, and focus goes to the dialog's line edit with that
        // objectName if there is one.
        if (auto *box = findChild<QLineEdit *>(query.status().control)) box->setFocus();
        return;
    }
    accept();
}

// Texts are copied unchecked. A blank group box gives an empty string, and the licence and medical
// boxes may give "所有".
AdvancedFilter TFormgjcx::filter() const {
    AdvancedFilter f;
    f.from = from_->text();
    f.to = to_->text();
    f.dabh = fileNo_->text();
    f.branch = branch_->branch();
    f.sylx = kind_->currentText();
    f.xxmc = group_[0]->currentText();
    f.xmz = group_[1]->currentText();
    f.nj = group_[2]->currentText();
    f.bj = group_[3]->currentText();
    f.tjr = group_[4]->currentText();
    f.bkcx = licence_->currentText();
    f.sftj = medical_->currentText();
    return f;
}

}  // namespace qv::students
