#include "students/ui/student_editor.h"
#include "app/lookups.h"
#include "app/ui/named_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/helpers.h"
#include "app/ui/branch_combo.h"
#include "app/ui/date_field.h"
#include "app/ui/form_keys.h"
#include "app/ui/numeric_keys.h"
#include "app/ui/org_settings.h"
#include "app/ui/pick_list.h"
#include "schema/ddl.h"
#include "students/balance.h"
#include "students/idcard_reader.h"
#include "students/student_cursor.h"
#include "students/ui/photo_capture_window.h"

namespace qv::students {

namespace {

const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
constexpr int kMemoLength = 255;
constexpr int kReasonLength = 250;

QLabel *caption(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QGroupBox *group(const char *name, const QString &title, QWidget *parent) {
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

}  // namespace

TFormxzxyqk::TFormxzxyqk(AppContext &context, StudentCursor *cursor, EditMode mode, QWidget *parent)
    : QDialog(parent), ctx_(context), cursor_(cursor), mode_(mode) {
    setObjectName(QStringLiteral("TFormxzxyqk"));
    setWindowTitle(QStringLiteral("学员信息管理"));

    // The workstation's devices: the camera through the capture window, the card
    // reader through the maker's library named in the settings.
    cameraHook_ = [this](QWidget *owner) -> std::optional<QImage> {
        TFormxpp capture(ctx_, nullptr, owner);
        if (ctx_.ui.exec(&capture) != TFormxpp::Yes) return std::nullopt;
        const QString file = QDir(ctx_.dbhouse.homeDir()).filePath(QStringLiteral("qv.jpg"));
        QImageReader reader(file);
        const QImage image = reader.read();
        if (image.isNull()) {
            ctx_.ui.warn(owner, QStringLiteral("无法读取照片文件%1：%2")
                                    .arg(QDir::toNativeSeparators(file), reader.errorString()));
            return std::nullopt;
        }
        return image;
    };
    idCardHook_ = [this](QWidget *owner) -> std::optional<IdCard> {
        const IdCardReader reader(ctx_.settings.str("idcard_library"), ctx_.dbhouse.homeDir());
        const Result<IdCard> card = reader.read();
        if (!card) {
            ctx_.ui.inform(owner, card.message());
            return std::nullopt;
        }
        return *card;
    };

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->addTab(buildBasicPage(), QStringLiteral("学员信息"));
    pages_->addTab(buildProgressPage(), QStringLiteral("考试进度"));
    buildHiddenFields();

    auto *readCard = button("BitBtn28", QStringLiteral("读二代证"), this);
    auto *cardHint = new QLabel(
        QStringLiteral("提示：身份证刷卡机默认用的是华视的，需要其他的刷卡机请和开发商联系！"),
        this);
    cardHint->setObjectName(QStringLiteral("Label70"));
    auto *previous = button("BitBtn34", QStringLiteral("前一条记录"), this);
    auto *next = button("BitBtn35", QStringLiteral("后一条记录"), this);
    saveButton_ = button("BitBtn16", QStringLiteral("保存"), this);
    auto *back = button("BitBtn19", QStringLiteral("返回"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(readCard);
    buttons->addWidget(cardHint);
    buttons->addStretch(1);
    buttons->addWidget(previous);
    buttons->addWidget(next);
    buttons->addSpacing(16);
    buttons->addWidget(saveButton_);
    buttons->addWidget(back);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);

    connect(readCard, &QPushButton::clicked, this, &TFormxzxyqk::readIdCard);
    connect(previous, &QPushButton::clicked, this, &TFormxzxyqk::previousRecord);
    connect(next, &QPushButton::clicked, this, &TFormxzxyqk::nextRecord);
    connect(saveButton_, &QPushButton::clicked, this, &TFormxzxyqk::save);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);

    // The date pickers hand the focus to the box the operator fills next; Tab and Enter
    // keep to the reading order.
    const std::pair<const char *, const char *> afterPick[] = {
        {"Edit3", "Edit4"}, {"Edit42", "Edit43"}, {"Edit40", "Edit41"}, {"Edit21", "Edit22"}};
    for (const auto &[from, to] : afterPick)
        setFocusAfterPick(boxes_.value(QString::fromLatin1(from)),
                          boxes_.value(QString::fromLatin1(to)));

    applyColumnLengths();
    idEdit_->setReadOnly(mode_ == EditMode::Change);

    QSize size(1240, 740);
    if (const QScreen *s = screen()) size = size.boundedTo(s->availableGeometry().size());
    resize(size);
}

QLineEdit *TFormxzxyqk::edit(const char *name, QWidget *parent) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    boxes_.insert(e->objectName(), e);
    return e;
}

QComboBox *TFormxzxyqk::combo(const char *name, QWidget *parent, const QStringList &items,
                              bool editable) {
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->addItems(items);
    c->setCurrentIndex(-1);
    if (editable) c->setInsertPolicy(QComboBox::NoInsert);
    boxes_.insert(c->objectName(), c);
    return c;
}

DateField *TFormxzxyqk::dateField(const char *editName, const char *buttonName, QWidget *parent) {
    auto *f =
        new DateField(ctx_, QString::fromLatin1(editName), parent, QString::fromLatin1(buttonName));
    boxes_.insert(f->edit()->objectName(), f->edit());
    const QFontMetrics m = f->edit()->fontMetrics();
    f->edit()->setMinimumWidth(m.horizontalAdvance(QStringLiteral("2024-03-06")) + 16);
    return f;
}

QToolButton *TFormxzxyqk::pickerButton(const char *name, QWidget *parent) {
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral(">>>"));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton *TFormxzxyqk::button(const char *name, const QString &text, QWidget *parent) {
    return namedButton(parent, name, text);
}

void TFormxzxyqk::limitToNumbers(QLineEdit *e) {
    // Amount boxes take digits and the decimal point, no minus.
    acceptNumericKeysOnly(e, NumberSign::Refused);
}

QWidget *TFormxzxyqk::buildBasicPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    const QStringList yesNo = {kYes, kNo};

    // "学员基本信息"
    auto *basic = group("GroupBox1", QStringLiteral("学员基本信息"), page);
    auto *g = new QGridLayout(basic);
    g->setHorizontalSpacing(6);
    auto pair = [&](int row, int col, const QString &text, QWidget *w, int span = 1) {
        g->addWidget(caption(text, basic), row, col * 2);
        g->addWidget(w, row, col * 2 + 1, 1, span);
    };
    pair(0, 0, QStringLiteral("姓名"), edit("Edit1", basic));
    pair(0, 1, QStringLiteral("性别"),
         combo("ComboBox1", basic, {QStringLiteral("男"), QStringLiteral("女")}));
    pair(0, 2, QStringLiteral("出生日期"), edit("Edit16", basic));
    idEdit_ = edit("Edit4", basic);
    pair(1, 0, QStringLiteral("身份证号"), idEdit_);
    pair(1, 1, QStringLiteral("报名日期"), dateField("Edit3", "BitBtn20", basic));
    licenceBox_ = combo("ComboBox2", basic);
    pair(1, 2, QStringLiteral("报考车型"), licenceBox_);
    pair(2, 0, QStringLiteral("联系电话"), edit("Edit5", basic));
    pair(2, 1, QStringLiteral("固定电话"), edit("Edit57", basic));
    pair(2, 2, QStringLiteral("邮编"), edit("Edit58", basic));
    pair(3, 0, QStringLiteral("住址"), edit("Edit2", basic), 3);
    pair(3, 2, QStringLiteral("是否外地"), combo("ComboBox3", basic, yesNo));
    classTypeBox_ = combo("ComboBox31", basic);
    pair(4, 0, QStringLiteral("班型"), classTypeBox_);
    tuitionEdit_ = edit("Edit8", basic);
    limitToNumbers(tuitionEdit_);
    pair(4, 1, QStringLiteral("学费"), tuitionEdit_);
    pair(4, 2, QStringLiteral("收款方式"),
         combo("cbfs", basic,
               {QStringLiteral("微信"), QStringLiteral("支付宝"), QStringLiteral("银行卡"),
                QStringLiteral("现金"), QStringLiteral("其它")}));
    pair(5, 0, QStringLiteral("收款备注"), edit("eskbz", basic), 3);
    auto *checked = combo("cbtj", basic, yesNo);
    checked->setCurrentText(kYes);
    pair(5, 2, QStringLiteral("是否已体检"), checked);
    pair(6, 0, QStringLiteral("是否发卡"), combo("cbfk", basic, yesNo, false));
    pair(6, 1, QStringLiteral("档案号"), edit("Edit56", basic));
    pair(6, 2, QStringLiteral("档案存放"), edit("Edit33", basic));
    pair(7, 0, QStringLiteral("存入时间"), dateField("Edit42", "BitBtn32", basic));
    pair(7, 1, QStringLiteral("取出时间"), dateField("Edit43", "BitBtn33", basic));
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox29"), basic);
    boxes_.insert(branchBox_->objectName(), branchBox_);
    pair(7, 2, QStringLiteral("分校名称"), branchBox_);

    // The two coaches: plate and name, filled by the coach picker.
    auto coachRow = [&](int row, const QString &subject, const char *plate, const char *name,
                        const char *picker, int which) {
        auto *nameBox = new QWidget(basic);
        auto *h = new QHBoxLayout(nameBox);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        h->addWidget(edit(name, nameBox), 1);
        auto *b = pickerButton(picker, nameBox);
        h->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, which] { chooseCoach(which); });
        pair(row, 0, QStringLiteral("教练车牌号"), edit(plate, basic));
        pair(row, 1, QStringLiteral("教练姓名"), nameBox);
        auto *note = new QLabel(subject, basic);
        g->addWidget(note, row, 4, 1, 2);
    };
    coachRow(8, QStringLiteral("（科目二教练）"), "Edit6", "Edit7", "BitBtn26", 2);
    coachRow(9, QStringLiteral("（科目三教练）"), "Edit62", "Edit59", "BitBtn45", 3);

    pair(10, 0, QStringLiteral("出本日期"), dateField("Edit40", "BitBtn15", basic));
    collectedBox_ = new QCheckBox(QStringLiteral("是否已领走"), basic);
    collectedBox_->setObjectName(QStringLiteral("cblz"));
    boxes_.insert(collectedBox_->objectName(), collectedBox_);
    g->addWidget(collectedBox_, 10, 3);
    pair(10, 2, QStringLiteral("领取人"), edit("Edit41", basic));
    remarks_ = new QPlainTextEdit(basic);
    remarks_->setObjectName(QStringLiteral("Memo1"));
    remarks_->setTabChangesFocus(true);
    remarks_->setMinimumHeight(remarks_->fontMetrics().lineSpacing() * 3 + 12);
    remarks_->setMaximumHeight(remarks_->fontMetrics().lineSpacing() * 6 + 12);
    boxes_.insert(remarks_->objectName(), remarks_);
    connect(remarks_, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = remarks_->toPlainText();
        if (t.size() <= kMemoLength) return;
        remarks_->setPlainText(t.left(kMemoLength));
        remarks_->moveCursor(QTextCursor::End);
    });
    g->addWidget(caption(QStringLiteral("备注"), basic), 11, 0, Qt::AlignRight | Qt::AlignTop);
    g->addWidget(remarks_, 11, 1, 1, 5);
    for (int c : {1, 3, 5}) g->setColumnStretch(c, 1);
    g->setRowStretch(12, 1);

    // "照片"
    auto *photoGroup = group("GroupBox3", QStringLiteral("照片"), page);
    photoView_ = new QLabel(photoGroup);
    photoView_->setObjectName(QStringLiteral("Image1"));
    photoView_->setFixedSize(150, 200);
    photoView_->setFrameShape(QFrame::StyledPanel);
    photoView_->setAlignment(Qt::AlignCenter);
    auto *choosePhotoButton = button("BitBtn52", QStringLiteral("选择照片"), photoGroup);
    auto *takePhotoButton = button("BitBtn53", QStringLiteral("拍照"), photoGroup);
    {
        auto *v = new QVBoxLayout(photoGroup);
        v->addWidget(photoView_, 0, Qt::AlignHCenter);
        auto *h = new QHBoxLayout;
        h->addWidget(choosePhotoButton);
        h->addWidget(takePhotoButton);
        v->addLayout(h);
    }
    connect(choosePhotoButton, &QPushButton::clicked, this, &TFormxzxyqk::choosePhoto);
    connect(takePhotoButton, &QPushButton::clicked, this, &TFormxzxyqk::takePhoto);

    // "学员类型"
    auto *kind = group("GroupBox2", QStringLiteral("学员类型"), page);
    auto *k = new QGridLayout(kind);
    k->addWidget(caption(QStringLiteral("学员类型"), kind), 0, 0);
    auto *kindBox = combo("ComboBox23", kind, {QStringLiteral("学生"), QStringLiteral("社会")});
    kindBox->setMinimumWidth(170);
    k->addWidget(kindBox, 0, 1);
    const struct {
        const char *control;
        const char *deleteButton;
    } codeBoxes[] = {{"ComboBox24", "BitBtn49"},
                     {"ComboBox25", nullptr},
                     {"ComboBox26", "BitBtn50"},
                     {"ComboBox27", nullptr},
                     {"ComboBox28", "BitBtn48"}};
    int row = 1;
    for (const auto &c : codeBoxes) {
        const CodeCategory *cat = nullptr;
        for (const CodeCategory &cc : codeCategories())
            if (cc.control == QLatin1String(c.control)) cat = &cc;
        k->addWidget(caption(cat->name, kind), row, 0);
        auto *codeBox = combo(c.control, kind);
        codeBox->setMinimumWidth(170);
        k->addWidget(codeBox, row, 1);
        if (c.deleteButton) {
            auto *del = button(c.deleteButton, QStringLiteral("删除"), kind);
            const QString name = cat->name;
            connect(del, &QPushButton::clicked, this, [this, name] { deleteCodeValue(name); });
            k->addWidget(del, row, 2);
        }
        ++row;
    }
    auto *referrers = button("BitBtn51", QStringLiteral("推荐人设置"), kind);
    connect(referrers, &QPushButton::clicked, this, &TFormxzxyqk::openOrgSettings);
    k->addWidget(referrers, row, 1, 1, 2, Qt::AlignLeft);
    k->setColumnStretch(1, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(photoGroup);
    right->addWidget(kind);
    right->addStretch(1);
    auto *h = new QHBoxLayout(page);
    h->addWidget(basic, 1);
    h->addLayout(right);

    connect(idEdit_, &QLineEdit::textChanged, this, &TFormxzxyqk::idNumberChanged);
    connect(classTypeBox_, &QComboBox::currentTextChanged, this, &TFormxzxyqk::classTypeChosen);
    return page;
}

void TFormxzxyqk::addAttemptRow(QGridLayout *grid, int row, const QString &text, const char *date,
                                const char *dateButton, const char *result, const char *reason,
                                const char *reasonButton, const char *fee) {
    QWidget *parent = grid->parentWidget();
    grid->addWidget(caption(text, parent), row, 0);
    grid->addWidget(dateField(date, dateButton, parent), row, 1);
    if (result) {
        const bool training =
            QString::fromLatin1(fieldOfControl(QString::fromLatin1(result))->column)
                .contains(QLatin1String("pxcjf"));
        grid->addWidget(
            caption(training ? QStringLiteral("是否参加") : QStringLiteral("是否及格"), parent),
            row, 2);
        auto *resultBox = combo(result, parent, {kYes, kNo});
        resultBox->setMinimumContentsLength(3);
        grid->addWidget(resultBox, row, 3);
    }
    if (reason) {
        grid->addWidget(caption(QStringLiteral("补考原因"), parent), row, 4);
        auto *reasonEdit = edit(reason, parent);
        reasonEdit->setMinimumWidth(
            reasonEdit->fontMetrics().horizontalAdvance(QString(8, QChar(0x8865))));
        grid->addWidget(reasonEdit, row, 5);
        auto *b = pickerButton(reasonButton, parent);
        connect(b, &QToolButton::clicked, this, [this, reasonEdit] { chooseReason(reasonEdit); });
        grid->addWidget(b, row, 6);
    }
    if (fee) {
        // The make-up fee is kept with the attempt but never shown.
        auto *feeEdit = edit(fee, parent);
        limitToNumbers(feeEdit);
        feeEdit->hide();
    }
}

QWidget *TFormxzxyqk::buildProgressPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto subject = [&](const char *name, const QString &title) {
        auto *box = group(name, title, page);
        auto *grid = new QGridLayout(box);
        grid->setHorizontalSpacing(4);
        grid->setColumnStretch(5, 1);
        return grid;
    };
    const QString makeUp = QStringLiteral("补考时间%1");

    QGridLayout *s1 = subject("GroupBox4", QStringLiteral("科目1"));
    addAttemptRow(s1, 0, QStringLiteral("科目1：  受理时间"), "Edit9", "BitBtn1", nullptr);
    addAttemptRow(s1, 1, QStringLiteral("批班时间"), "Edit21", "BitBtn27", nullptr);
    addAttemptRow(s1, 2, QStringLiteral("科目1：  培训时间"), "Edit11", "BitBtn3", "ComboBox4");
    addAttemptRow(s1, 3, QStringLiteral("科目1：预约考试时间"), "Edit14", "BitBtn6", "ComboBox7");
    addAttemptRow(s1, 4, makeUp.arg(1), "Edit15", "BitBtn7", "ComboBox8", "Edit17", "BitBtn18",
                  "Edit60");
    addAttemptRow(s1, 5, makeUp.arg(2), "Edit18", "BitBtn8", "ComboBox9", "Edit20", "BitBtn21",
                  "Edit61");
    s1->setRowStretch(6, 1);

    QGridLayout *s2 = subject("GroupBox5", QStringLiteral("科目2"));
    addAttemptRow(s2, 0, QStringLiteral("科目2：  培训时间"), "Edit12", "BitBtn4", "ComboBox5");
    addAttemptRow(s2, 1, QStringLiteral("科目2：预约考试时间"), "Edit22", "BitBtn9", "ComboBox10");
    addAttemptRow(s2, 2, makeUp.arg(1), "Edit25", "BitBtn10", "ComboBox11", "Edit27", "BitBtn22",
                  "Edit26");
    addAttemptRow(s2, 3, makeUp.arg(2), "Edit28", "BitBtn11", "ComboBox12", "Edit30", "BitBtn23",
                  "Edit29");
    addAttemptRow(s2, 4, makeUp.arg(3), "Edit44", "BitBtn36", "ComboBox18", "Edit49", "BitBtn38",
                  "Edit47");
    addAttemptRow(s2, 5, makeUp.arg(4), "Edit45", "BitBtn37", "ComboBox19", "Edit48", "BitBtn39",
                  "Edit46");
    s2->addWidget(caption(QStringLiteral("科目2考试序号："), s2->parentWidget()), 6, 0);
    s2->addWidget(edit("Edit63", s2->parentWidget()), 6, 1);
    s2->setRowStretch(7, 1);

    QGridLayout *s3 = subject("GroupBox6", QStringLiteral("科目3"));
    addAttemptRow(s3, 0, QStringLiteral("科目3：  培训时间"), "Edit13", "BitBtn5", "ComboBox6");
    addAttemptRow(s3, 1, QStringLiteral("科目3：预约考试时间"), "Edit31", "BitBtn12", "ComboBox13");
    addAttemptRow(s3, 2, makeUp.arg(1), "Edit35", "BitBtn13", "ComboBox15", "Edit38", "BitBtn24",
                  "Edit37");
    addAttemptRow(s3, 3, makeUp.arg(2), "Edit34", "BitBtn14", "ComboBox14", "Edit39", "BitBtn25",
                  "Edit36");
    addAttemptRow(s3, 4, makeUp.arg(3), "Edit51", "BitBtn40", "ComboBox20", "Edit54", "BitBtn43",
                  "Edit52");
    addAttemptRow(s3, 5, makeUp.arg(4), "Edit50", "BitBtn41", "ComboBox21", "Edit55", "BitBtn42",
                  "Edit53");
    s3->addWidget(caption(QStringLiteral("科目3考试序号："), s3->parentWidget()), 6, 0);
    s3->addWidget(edit("Edit64", s3->parentWidget()), 6, 1);
    s3->setRowStretch(7, 1);

    QGridLayout *s4 = subject("GroupBox7", QStringLiteral("科目4"));
    addAttemptRow(s4, 0, QStringLiteral("科目4：预约考试时间"), "Edit19", "BitBtn31", "ComboBox16");
    addAttemptRow(s4, 1, makeUp.arg(1), "Edit23", "BitBtn29", "ComboBox17", "Edit32", "BitBtn30",
                  "Edit24");
    addAttemptRow(s4, 2, makeUp.arg(2), "Edit65", "BitBtn46", "ComboBox22", "Edit67", "BitBtn47",
                  "Edit66");
    s4->setRowStretch(3, 1);

    auto *grid = new QGridLayout(page);
    // Read in the order of the examinations: 科目1 and 科目2 above, 科目3 and 科目4 below.
    grid->addWidget(s1->parentWidget(), 0, 0);
    grid->addWidget(s2->parentWidget(), 0, 1);
    grid->addWidget(s3->parentWidget(), 1, 0);
    grid->addWidget(s4->parentWidget(), 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget *TFormxzxyqk::buildHiddenFields() {
    // Boxes that are loaded and saved with the row but never shown.
    auto *hidden = new QWidget(this);
    hidden->setObjectName(QStringLiteral("HiddenFields"));
    hidden->hide();
    dateField("Edit10", "BitBtn2", hidden);
    for (const char *amount : {"Edit68", "Edit69", "Edit70", "Edit71", "Edit72"})
        limitToNumbers(edit(amount, hidden));
    combo("ComboBox30", hidden, {kYes, kNo});
    return hidden;
}

void TFormxzxyqk::applyColumnLengths() {
    const schema::Table *table =
        schema::findTable(schema::centralTables(), QStringLiteral("xjx_xyb"));
    if (!table) return;
    for (const schema::Column &c : table->columns) {
        // Yes/no columns hold "是" or "否" and have room for little more.
        int length = c.kind == schema::ColumnKind::YesNo ? 4 : c.length;
        if ((c.kind != schema::ColumnKind::Text && c.kind != schema::ColumnKind::YesNo) ||
            length <= 0)
            continue;
        const EditorField *f = fieldOfColumn(QString::fromLatin1(c.name));
        if (!f) continue;
        if (QByteArray(f->column).contains("bkyy")) length = std::min(length, kReasonLength);
        QWidget *w = boxes_.value(QString::fromLatin1(f->control));
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setMaxLength(length);
        else if (auto *cb = qobject_cast<QComboBox *>(w); cb && cb->lineEdit())
            cb->lineEdit()->setMaxLength(length);
    }
}

void TFormxzxyqk::setSaveVisible(bool visible) {
    saveButton_->setVisible(visible);
}

QString TFormxzxyqk::text(const QString &control) const {
    QWidget *w = boxes_.value(control);
    if (auto *e = qobject_cast<QLineEdit *>(w)) return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w)) return c->currentText();
    if (auto *m = qobject_cast<QPlainTextEdit *>(w)) return m->toPlainText();
    if (auto *b = qobject_cast<QCheckBox *>(w)) return b->isChecked() ? kYes : kNo;
    return {};
}

void TFormxzxyqk::setText(const QString &control, const QString &value) {
    QWidget *w = boxes_.value(control);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(value);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        if (c->isEditable()) {
            const int i = c->findText(value, Qt::MatchExactly);
            c->setCurrentIndex(value.isEmpty() ? -1 : i);
            c->setEditText(value);
        } else {
            // Drop-down lists select the equal entry or none.
            c->setCurrentIndex(c->findText(value, Qt::MatchExactly));
        }
    } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
        m->setPlainText(value);
    } else if (auto *b = qobject_cast<QCheckBox *>(w)) {
        b->setChecked(value == kYes);
    }
}

StudentRecord TFormxzxyqk::record() const {
    StudentRecord r;
    for (const EditorField &f : editorFields())
        r.set(QString::fromLatin1(f.column), text(QString::fromLatin1(f.control)));
    return r;
}

void TFormxzxyqk::setRecord(const StudentRecord &record) {
    // Stored values are shown as stored: the ID-number rule and the class-type price
    // answer the operator, not the loader.
    loading_ = true;
    for (const EditorField &f : editorFields())
        setText(QString::fromLatin1(f.control), record.value(QString::fromLatin1(f.column)));
    loading_ = false;
}

void TFormxzxyqk::reset() {
    StudentRecord r = record();
    r.reset(QDate::currentDate());
    setRecord(r);
    setPhoto({});
    shownSfzh_.clear();
    auto classes = lookups::licenceClasses(ctx_.central());
    if (!classes) {
        ctx_.ui.warn(this, classes.message());
        return;
    }
    licenceBox_->clear();
    licenceBox_->addItems(*classes);
    licenceBox_->setCurrentIndex(-1);
    licenceBox_->clearEditText();
}

void TFormxzxyqk::fillCodeBox(QComboBox *box, const QStringList &values, bool keepText) {
    const QString current = box->currentText();
    box->clear();
    box->addItems(values);
    setText(box->objectName(), keepText ? current : QString());
}

void TFormxzxyqk::loadPickLists() {
    loading_ = true;
    const Db &db = ctx_.central();
    Status failure;
    if (auto types = lookups::classTypes(db))
        fillCodeBox(classTypeBox_, *types, true);
    else
        failure = types.status();
    for (const CodeCategory &cat : codeCategories()) {
        auto values = lookups::codeValues(db, cat.name);
        if (!values) {
            failure = values.status();
            continue;
        }
        fillCodeBox(qobject_cast<QComboBox *>(boxes_.value(cat.control)), *values, true);
    }
    // The branch on show stays, as the other boxes keep their texts: after a save the
    // form shows the branch the student was stored with. An empty box takes "总校区".
    const QString branch = branchBox_->currentText();
    if (Status s = branchBox_->fill(branch.isEmpty() ? QStringLiteral("总校区") : branch); !s)
        failure = s;
    loading_ = false;
    if (!failure) ctx_.ui.warn(this, failure.message);
}

bool TFormxzxyqk::showStudent(const QString &sfzh) {
    const Db &db = ctx_.central();
    if (auto balance = students::refreshStudentBalance(db, sfzh); !balance) {
        ctx_.ui.warn(this, balance.message());
        return false;
    }
    auto loaded = StudentRecord::load(db, sfzh);
    if (!loaded) {
        ctx_.ui.inform(this, loaded.message());
        return false;
    }
    setRecord(*loaded);
    auto photo = loadPhoto(db, sfzh);
    setPhoto(photo ? *photo : QByteArray());
    shownSfzh_ = sfzh;
    return true;
}

void TFormxzxyqk::idNumberChanged(const QString &id) {
    if (loading_) return;
    if (const auto derived = deriveFromId(id)) {
        setText(QStringLiteral("ComboBox1"), derived->sex);
        setText(QStringLiteral("Edit16"), derived->birthDate);
    }
}

void TFormxzxyqk::classTypeChosen(const QString &bjmc) {
    if (loading_) return;
    auto price = lookups::classTypePrice(ctx_.central(), bjmc);
    if (!price) {
        ctx_.ui.warn(this, price.message());
        return;
    }
    if (*price) tuitionEdit_->setText(**price);
}

void TFormxzxyqk::focusControl(const QString &name) {
    if (name.isEmpty()) return;
    QWidget *w = findChild<QWidget *>(name);
    if (!w) return;
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->widget(i)->isAncestorOf(w)) pages_->setCurrentIndex(i);
    w->setFocus();
}

void TFormxzxyqk::save() {
    // However the editor was reached (the list, a coach's students, a reminder), the save
    // asks the operator's own words.
    if (!ctx_.mayDo(this,
                    mode_ == EditMode::Add ? QStringLiteral("新增保存") : QStringLiteral("修改")))
        return;
    StudentRecord r = record();
    if (r.value(QStringLiteral("tjje")).isEmpty()) {
        r.set(QStringLiteral("tjje"), QStringLiteral("0"));
        setText(QStringLiteral("Edit68"), QStringLiteral("0"));
    }
    auto refuse = [this](const Status &s) {
        ctx_.ui.inform(this, s.message);
        focusControl(s.control);
    };
    if (Status s = r.check(); !s) return refuse(s);
    // A mistyped ID number is caught here; a real one the operator confirms goes in.
    // The number of a stored student was confirmed when he was added.
    const QString sfzh = r.value(QStringLiteral("sfzh"));
    if ((mode_ == EditMode::Add || sfzh != shownSfzh_) && idCheckCharacterWrong(sfzh) &&
        !ctx_.ui.ask(this, QStringLiteral("身份证号码校验位不正确，确定要保存吗？"))) {
        focusControl(QStringLiteral("Edit4"));
        return;
    }
    // A new registration under a registered ID number would replace that student,
    // examination progress and all: only when the operator says so.
    if (mode_ == EditMode::Add) {
        const auto holder = registeredStudent(ctx_.central(), sfzh);
        if (!holder) {
            ctx_.ui.warn(this, holder.message());
            return;
        }
        if (*holder &&
            !ctx_.ui.ask(this,
                         QStringLiteral("身份证号码为%1的学员“%2”已经登记，确定要用新资料替换吗？")
                             .arg(sfzh, **holder)))
            return;
    }
    StudentRecord::SaveRequest request;
    request.mode = mode_;
    request.operatorCode = ctx_.login().operatorCode;
    request.homeDir = ctx_.dbhouse.homeDir();
    request.photo = photo_;
    if (mode_ == EditMode::Change) request.changing = shownSfzh_;
    if (Status s = r.save(ctx_.central(), request); !s) return refuse(s);

    if (cursor_) cursor_->refreshOn(mode_ == EditMode::Change ? sfzh : QString());
    loadPickLists();
    if (mode_ == EditMode::Change) {
        ctx_.ui.inform(this, QStringLiteral("修改成功！"));
        accept();
        return;
    }
    ctx_.ui.inform(this, QStringLiteral("新增成功！"));
    reset();
    // The class type is kept for the next student, and so is its tuition: the save
    // would otherwise refuse until the class was chosen again.
    if (const QString kept = classTypeBox_->currentText(); !kept.isEmpty()) classTypeChosen(kept);
    setText(QStringLiteral("Edit69"), QStringLiteral("0"));
    setText(QStringLiteral("Edit70"), QStringLiteral("0"));
    if (cursor_) cursor_->moveLast();
    markFormSaved(this);
    focusControl(QStringLiteral("Edit1"));
}

void TFormxzxyqk::previousRecord() {
    if (!cursor_ || !cursor_->previous()) {
        ctx_.ui.inform(this, QStringLiteral("已是第一条记录了！"));
        return;
    }
    showStudent(cursor_->sfzh());
}

void TFormxzxyqk::nextRecord() {
    if (!cursor_ || !cursor_->next()) {
        ctx_.ui.inform(this, QStringLiteral("已是最后一条记录了！"));
        return;
    }
    showStudent(cursor_->sfzh());
}

void TFormxzxyqk::readIdCard() {
    const std::optional<IdCard> card = idCardHook_ ? idCardHook_(this) : std::nullopt;
    if (!card) return;
    const IdCardTexts t = idCardTexts(*card);
    // A student being changed keeps his ID number: it is the key of his row. Someone
    // else's card gives him nothing (a final X may be read in either case).
    if (mode_ == EditMode::Change &&
        t.idNumber.compare(idEdit_->text().trimmed(), Qt::CaseInsensitive) != 0) {
        ctx_.ui.inform(this, QStringLiteral("读到的身份证号码与该学员的不一致，未读入。"));
        return;
    }
    setText(QStringLiteral("Edit1"), t.name);
    setText(QStringLiteral("ComboBox1"), t.sex);
    setText(QStringLiteral("Edit16"), t.birthDate);
    setText(QStringLiteral("Edit2"), t.address);
    // Written last so the ID-number rule has the final word on sex and birth date.
    if (mode_ == EditMode::Add) idEdit_->setText(t.idNumber);
}

void TFormxzxyqk::setPhoto(const QByteArray &data) {
    photo_ = data;
    const QImage image = QImage::fromData(data);
    if (image.isNull()) {
        photo_.clear();
        photoView_->clear();
        return;
    }
    photoView_->setPixmap(QPixmap::fromImage(
        image.scaled(photoView_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TFormxzxyqk::choosePhoto() {
    const QString file = ctx_.ui.openFileName(
        this, QStringLiteral("导入照片窗口----Quorvel电子相册"), QString(),
        QStringLiteral("All (*.jpg *.jpeg *.bmp *.png);;JPEG Image File (*.jpg);;"
                       "JPEG Image File (*.jpeg);;Bitmaps (*.bmp);;Png(*.png)"));
    if (file.isEmpty()) return;
    QImageReader reader(file);
    const QImage image = reader.read();
    if (image.isNull()) {
        ctx_.ui.warn(this,
                     QStringLiteral("无法读取照片文件%1：%2").arg(file, reader.errorString()));
        return;
    }
    setPhoto(toJpeg(image));
}

void TFormxzxyqk::takePhoto() {
    const std::optional<QImage> image = cameraHook_ ? cameraHook_(this) : std::nullopt;
    if (image && !image->isNull()) setPhoto(toJpeg(*image));
}

void TFormxzxyqk::openOrgSettings() {
    TFormdwmcsz settings(ctx_, this);
    ctx_.ui.exec(&settings);
    // The settings may have changed branches and remembered values; the branch of the
    // student on show stays as chosen.
    const QString branch = branchBox_->currentText();
    loadPickLists();
    if (!branch.isEmpty()) setText(QStringLiteral("ComboBox29"), branch);
}

void TFormxzxyqk::chooseCoach(int subject) {
    const QString plateBox = subject == 2 ? QStringLiteral("Edit6") : QStringLiteral("Edit62");
    const QString nameBox = subject == 2 ? QStringLiteral("Edit7") : QStringLiteral("Edit59");
    TFormdcjlxx picker(ctx_, this);
    // The coach's name, or else his plate, typed first is what the list looks for.
    const QString typed = text(nameBox).trimmed();
    picker.startWith(typed.isEmpty() ? text(plateBox) : typed);
    if (ctx_.ui.exec(&picker) != PickList::Yes) return;
    setText(plateBox, picker.text(QStringLiteral("cphm")));
    setText(nameBox, picker.text(QStringLiteral("jlxm")));
}

void TFormxzxyqk::chooseReason(QLineEdit *reasonBox) {
    TFormdcbkyy picker(ctx_, this);
    picker.startWith(reasonBox->text());
    if (ctx_.ui.exec(&picker) != PickList::Yes) return;
    reasonBox->setText(picker.text(QStringLiteral("bkyy")));
}

void TFormxzxyqk::deleteCodeValue(const QString &category) {
    const CodeCategory *cat = nullptr;
    for (const CodeCategory &c : codeCategories())
        if (c.name == category) cat = &c;
    if (!cat) return;
    auto *box = qobject_cast<QComboBox *>(boxes_.value(cat->control));
    const QString value = box->currentText();
    if (value.isEmpty()) {
        ctx_.ui.inform(this, category + QStringLiteral("不能为空！"));
        return;
    }
    const Db &db = ctx_.central();
    if (Status s = forgetCodeValue(db, category, value); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    auto values = lookups::codeValues(db, category);
    if (!values) {
        ctx_.ui.warn(this, values.message());
        return;
    }
    // The box is emptied too: a save would otherwise remember the value again.
    fillCodeBox(box, *values, false);
}

}  // namespace qv::students
