/*
 * Builds the result windows for older students. TFormxykscj edits one student's four subject
 * results and dates. TFormdgxycj lists past attempt records on jx_kscjb and can delete them.
 * TFormbkcx lists make-up candidates on jx_xyb. TFormxykscj loads the record through
 * loadOlderResults when an xybh is given, keeps a combo box, date field and label per subject in
 * parallel arrays, and writes everything back through saveOlderResults on 确定. The history and
 * make-up lists are PagedLists inside ListDialogs, and each runs its query when it is constructed.
 */
#include "older_students/ui/result_windows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/ui/date_field.h"
#include "app/ui/named_button.h"

namespace qv::applications {

namespace {

QLineEdit *edit(QWidget *parent, const char *name, bool readOnly) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Read-only applies to the number and name, which are shown but not edited.
    e->setReadOnly(readOnly);
    return e;
}

// The two captions relabel switches a subject's date label between.
const QString kExamDate = QStringLiteral("考试日期");
const QString kMakeUpDate = QStringLiteral("补考日期");

}  // namespace

// ---- the results of one student ---------------------------------------------------

TFormxykscj::TFormxykscj(AppContext &context, const QString &xybh, QWidget *parent)
    : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormxykscj"));
    setWindowTitle(QStringLiteral("学员考试成绩"));
    numberEdit_ = edit(this, "Edit1", true);
    nameEdit_ = edit(this, "Edit2", true);
    coachEdit_ = edit(this, "Edit7", false);
    classEdit_ = edit(this, "Edit8", false);
    enrolledEdit_ = edit(this, "Edit9", false);
    // Coach, class and enrollment date stay hidden but are still loaded and saved, so save writes
    // back the values that were loaded.
    for (QLineEdit *hidden : {coachEdit_, classEdit_, enrolledEdit_}) hidden->setVisible(false);

    // The index s of each row is used for boxes_, dates_, labels_ and the record's subjects alike,
    // so the rows must keep the record's subject order. That is why ComboBox4 and Edit6 sit in the
    // third slot.
    const struct {
        const char *box, *caption, *edit, *button;
    } defs[SubjectCount] = {
        {"ComboBox1", "一科考试", "Edit3", "BitBtn1"},
        {"ComboBox2", "二科考试(桩考)", "Edit4", "BitBtn2"},
        {"ComboBox4", "二科考试(场考)", "Edit6", "BitBtn4"},
        {"ComboBox3", "三科考试", "Edit5", "BitBtn3"},
    };
    auto *group = new QGroupBox(QStringLiteral("学员资料审核"), this);
    auto *grid = new QGridLayout(group);
    grid->addWidget(caption(group, QStringLiteral("学员编号")), 0, 0);
    grid->addWidget(numberEdit_, 0, 1);
    grid->addWidget(caption(group, QStringLiteral("学员姓名")), 0, 2);
    grid->addWidget(nameEdit_, 0, 3);
    for (int s = 0; s < SubjectCount; ++s) {
        auto *box = new QComboBox(group);
        box->setObjectName(QString::fromLatin1(defs[s].box));
        box->setEditable(true);
        box->addItems({kPassed, kFailed});
        // The box is editable and starts with no choice, so a subject may be left blank or given
        // free text. setCurrentIndex(-1) leaves the label at 考试日期.
        box->setCurrentIndex(-1);
        auto *date = new DateField(ctx_, QString::fromLatin1(defs[s].edit), group,
                                   QString::fromLatin1(defs[s].button));
        auto *label = caption(group, kExamDate);
        // The label's name comes from its edit's name, for example LabelEdit3 for the first
        // subject, so each label has a distinct name.
        label->setObjectName(QStringLiteral("Label") + QString::fromLatin1(defs[s].edit));
        boxes_[std::size_t(s)] = box;
        dates_[std::size_t(s)] = date;
        labels_[std::size_t(s)] = label;
        grid->addWidget(caption(group, QString::fromUtf8(defs[s].caption)), s + 1, 0);
        grid->addWidget(box, s + 1, 1);
        grid->addWidget(label, s + 1, 2);
        grid->addWidget(date, s + 1, 3);
        // s is captured by value, so each box relabels only its own subject's date caption.
        connect(box, &QComboBox::currentTextChanged, this, [this, s] { relabel(s); });
    }
    // A picked date moves on as the form is read: 一科 -> 二科桩考 -> 三科, 二科场考 -> 三科.
    connect(dates_[Subject1], &DateField::picked, this,
            [this] { dates_[Subject2Pile]->edit()->setFocus(); });
    connect(dates_[Subject2Pile], &DateField::picked, this,
            [this] { dates_[Subject3]->edit()->setFocus(); });
    connect(dates_[Subject2Road], &DateField::picked, this,
            [this] { dates_[Subject3]->edit()->setFocus(); });

    auto *buttons = new QHBoxLayout;
    auto *ok = namedButton(this, "spSkinButton2", QStringLiteral("确定"));
    auto *history = namedButton(this, "spSkinButton3", QStringLiteral("该学员考试情况"));
    auto *back = namedButton(this, "spSkinButton1", QStringLiteral("返回"));
    connect(ok, &QPushButton::clicked, this, &TFormxykscj::save);
    connect(history, &QPushButton::clicked, this, &TFormxykscj::showHistory);
    // 返回 rejects the dialog without saving.
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    for (QPushButton *b : {ok, history, back}) buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // With no xybh the dialog opens empty.
    if (xybh.isEmpty()) return;
    auto r = loadOlderResults(ctx_.central(), xybh);
    // A failed load warns and leaves every control blank, but the dialog still opens.
    if (!r) {
        ctx_.ui.warn(this, r.message());
        return;
    }
    numberEdit_->setText(r->xybh);
    nameEdit_->setText(r->xyxm);
    coachEdit_->setText(r->jlxm);
    classEdit_->setText(r->xxcx);
    enrolledEdit_->setText(r->bmrq);
    for (int s = 0; s < SubjectCount; ++s) {
        // setEditText shows the stored result even when it is neither choice in the list. Setting
        // the text also fires currentTextChanged, which relabels each date caption.
        boxes_[std::size_t(s)]->setEditText(r->subjects[std::size_t(s)].result);
        dates_[std::size_t(s)]->setText(r->subjects[std::size_t(s)].date);
    }
}

void TFormxykscj::relabel(int subject) {
    const QString result = boxes_[std::size_t(subject)]->currentText();
    // Passed shows 考试日期; any other non-empty text shows 补考日期. Empty text keeps the current
    // caption. The comparison uses the untrimmed text.
    if (result == kPassed)
        labels_[std::size_t(subject)]->setText(kExamDate);
    else if (!result.isEmpty())
        labels_[std::size_t(subject)]->setText(kMakeUpDate);
}

void TFormxykscj::save() {
    OlderResults r;
    r.xybh = numberEdit_->text();
    r.xyxm = nameEdit_->text();
    r.jlxm = coachEdit_->text();
    r.xxcx = classEdit_->text();
    r.bmrq = enrolledEdit_->text();
    for (int s = 0; s < SubjectCount; ++s) {
        // Results are trimmed before saving, so a result typed as " " is saved as empty. Dates are
        // saved as typed.
        r.subjects[std::size_t(s)].result = boxes_[std::size_t(s)]->currentText().trimmed();
        r.subjects[std::size_t(s)].date = dates_[std::size_t(s)]->text();
    }
    if (Status s = saveOlderResults(ctx_.central(), r); !s) {
        ctx_.ui.warn(this, s.message);
        // As in showQuery, the failing control named by the status receives focus and the dialog
        // stays open.
        if (auto *w = findChild<QWidget *>(s.control)) w->setFocus();
        return;
    }
    ctx_.ui.inform(this, kSaved);
    // The saved notice is shown first, then the dialog closes with accept.
    accept();
}

void TFormxykscj::showHistory() {
    // Building the dialog runs its query, so the row count is known before it is shown. No rows,
    // including after a failed query, gives only the kNoHistory notice.
    TFormdgxycj history(ctx_, numberEdit_->text(), this);
    if (history.list()->rows().rowCount() == 0) {
        ctx_.ui.inform(this, kNoHistory);
        return;
    }
    ctx_.ui.exec(&history);
}

// ---- the attempt history ----------------------------------------------------------

HistoryList::HistoryList(AppContext &context, const QString &xybh, QWidget *parent)
    : PagedList(context, QStringLiteral("qdgxycj"), QStringLiteral("jx_kscjb"), historyColumns(),
                parent) {
    auto *buttons = new QHBoxLayout;
    connect(button(buttons, "spSkinButton1", QStringLiteral("删除一条记录")), &QPushButton::clicked,
            this, &HistoryList::deleteRow);
    connect(button(buttons, "spSkinButton2", QStringLiteral("返回")), &QPushButton::clicked, this,
            [this] { window()->close(); });
    buttons->addStretch();
    // The buttons go straight into the top area, with no filter box.
    topArea()->addLayout(buttons);
    // The list opens filtered to this one student.
    showQuery(historyOf(xybh));
}

void HistoryList::deleteRow() {
    const int row = currentRow();
    if (!hasRows() || row < 0) return;
    if (!ctx_.ui.ask(this, QStringLiteral("您确定要删除选择的记录吗？"), QStringLiteral("询问")))
        return;
    if (Status s = deleteHistoryRow(ctx_.central(), rows().iidAt(row)); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    // After a deletion the model is refreshed in place, without the reselection reopen() does; a
    // failed refresh only warns.
    if (Status s = rows().refresh(); !s) ctx_.ui.warn(this, s.message);
}

// ListDialog reparents the history list before list_ is found with findChild.
TFormdgxycj::TFormdgxycj(AppContext &context, const QString &xybh, QWidget *parent)
    : ListDialog(QStringLiteral("TFormdgxycj"), QStringLiteral("学员考试情况"),
                 new HistoryList(context, xybh), parent),
      list_(findChild<HistoryList *>()) {}

// ---- the make-up list -------------------------------------------------------------

MakeUpList::MakeUpList(AppContext &context, QWidget *parent)
    : PagedList(context, QStringLiteral("qbkcx"), QStringLiteral("jx_xyb"), makeUpColumns(),
                parent) {
    nameEdit_ = lineEdit("Edit1");
    from_ = dateField("Edit2", "BitBtn1");
    to_ = dateField("Edit3", "BitBtn2");
    dahEdit_ = lineEdit("Edit4");
    cardEdit_ = lineEdit("Edit5");
    // The order of which_ must match the kinds array in runQuery; 所有要补考学员 starts checked.
    which_ = {radio("rb1", QStringLiteral("所有要补考学员"), true),
              radio("rb2", QStringLiteral("一科补考学员")),
              radio("rb3", QStringLiteral("二科补考学员")),
              radio("rb4", QStringLiteral("三科补考学员"))};

    auto *filters = new QGridLayout;
    filters->addWidget(caption(this, QStringLiteral("学员姓名/拼音助记符")), 0, 0);
    filters->addWidget(nameEdit_, 0, 1);
    filters->addWidget(caption(this, QStringLiteral("补考日期从")), 0, 2);
    filters->addWidget(from_, 0, 3);
    filters->addWidget(caption(this, QStringLiteral("到")), 0, 4);
    filters->addWidget(to_, 0, 5);
    filters->addWidget(caption(this, QStringLiteral("  档案号")), 1, 0);
    filters->addWidget(dahEdit_, 1, 1);
    filters->addWidget(caption(this, QStringLiteral("学时卡号")), 1, 2);
    filters->addWidget(cardEdit_, 1, 3);
    auto *radios = new QHBoxLayout;
    for (QRadioButton *r : which_) radios->addWidget(r);
    radios->addStretch();

    auto *buttons = new QHBoxLayout;
    connect(button(buttons, "spSkinButton1", QStringLiteral("补考学员查询")), &QPushButton::clicked,
            this, &MakeUpList::runQuery);
    connect(button(buttons, "spSkinButton6", QStringLiteral("导出Excel")), &QPushButton::clicked,
            this, &PagedList::exportRows);
    connect(button(buttons, "spSkinButton2", QStringLiteral("返回")), &QPushButton::clicked, this,
            [this] { window()->close(); });
    buttons->addStretch();
    auto *box = new QGroupBox(this);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addLayout(filters);
    boxLayout->addLayout(radios);
    boxLayout->addLayout(buttons);
    topArea()->addWidget(box);

    const QDate today = QDate::currentDate();
    from_->setDate(today.addDays(-180));
    // The make-up range reaches 180 days ahead as well as 180 back, giving about a year centred on
    // today, so dates still to come are included.
    to_->setDate(today.addDays(180));
    // Runs the query at once with these default filters, unlike the other lists, which open with a
    // separate opening query.
    runQuery();
}

void MakeUpList::runQuery() {
    MakeUpFilter f;
    f.name = nameEdit_->text();
    f.from = from_->text();
    f.to = to_->text();
    f.dah = dahEdit_->text();
    f.xskh = cardEdit_->text();
    const MakeUp kinds[] = {MakeUp::Any, MakeUp::Subject1, MakeUp::Subject2, MakeUp::Subject3};
    // kinds matches which_ by index. The radios share one parent, so they are auto-exclusive and
    // at most one match sets f.which.
    for (std::size_t i = 0; i < which_.size(); ++i)
        if (which_[i]->isChecked()) f.which = kinds[i];
    showQuery(makeUpQuery(f));
}

TFormbkcx::TFormbkcx(AppContext &context, QWidget *parent)
    : ListDialog(QStringLiteral("TFormbkcx"), QStringLiteral("补考学员查询"),
                 new MakeUpList(context), parent),
      list_(findChild<MakeUpList *>()) {}

}  // namespace qv::applications
