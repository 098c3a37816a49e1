#include "exams/ui/hours_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/named_button.h"
#include "exams/board.h"

namespace qv::exams {

TFormxsbz::TFormxsbz(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormxsbz"));
    setWindowTitle(QStringLiteral("培训学时要求设置"));
    grid_ = new QTableWidget(0, 3, this);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("报考车型"), QStringLiteral("科目二学时"), QStringLiteral("科目三学时")});
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto *hint = new QLabel(
        QStringLiteral("约考资格一览按这里的学时检查计时培训平台统计的学时；空白表示不检查。"),
        this);
    hint->setWordWrap(true);
    auto *saveButton = namedButton(this, "spSkinButton1", QStringLiteral("保存(&S)"));
    auto *back = namedButton(this, "spSkinButton2", QStringLiteral("返回"));
    connect(saveButton, &QPushButton::clicked, this, &TFormxsbz::save);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    resize(460, 420);
    load();
}

void TFormxsbz::load() {
    auto rows = board::requiredHours(ctx_.central());
    if (!rows) {
        ctx_.ui.warn(this, rows.message());
        return;
    }
    grid_->setRowCount(int(rows->size()));
    for (int r = 0; r < int(rows->size()); ++r) {
        const board::RequiredHours &h = (*rows)[r];
        auto *cx = new QTableWidgetItem(h.licenceClass);
        cx->setFlags(cx->flags() & ~Qt::ItemIsEditable);
        grid_->setItem(r, 0, cx);
        grid_->setItem(r, 1,
                       new QTableWidgetItem(h.subject2 ? board::hoursText(h.subject2) : QString()));
        grid_->setItem(r, 2,
                       new QTableWidgetItem(h.subject3 ? board::hoursText(h.subject3) : QString()));
    }
}

void TFormxsbz::save() {
    std::vector<board::RequiredHours> rows;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        board::RequiredHours h{grid_->item(r, 0)->text()};
        for (int c : {1, 2}) {
            const QString text =
                grid_->item(r, c) ? grid_->item(r, c)->text().trimmed() : QString();
            bool ok = text.isEmpty();
            const double v = ok ? 0 : text.toDouble(&ok);
            if (!ok || v < 0 || v > 1000) {
                ctx_.ui.warn(this,
                             QStringLiteral("%1的学时“%2”不是数字！").arg(h.licenceClass, text));
                grid_->setCurrentCell(r, c);
                return;
            }
            (c == 1 ? h.subject2 : h.subject3) = qint64(v * 10000 + 0.5);
        }
        rows.push_back(h);
    }
    if (const Status s = board::saveRequiredHours(ctx_.central(), rows); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    ctx_.ui.inform(this, QStringLiteral("保存成功！"));
    load();
}

}  // namespace qv::exams
