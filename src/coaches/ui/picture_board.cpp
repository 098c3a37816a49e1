#include "coaches/ui/picture_board.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_context.h"
#include "app/ui/branch_combo.h"
#include "coaches/base_codes.h"
#include "coaches/ui/form_parts.h"
#include "training/ui/progress_windows.h"

namespace qv::coaches {

namespace {
const QString kAll = QStringLiteral("所有");
constexpr int kToastMs = 7000;

QImage thumbnail(const QByteArray &bytes, int side) {
    const QImage image = decodePicture(bytes);
    if (image.isNull()) return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
}  // namespace

// ---- the toast ----------------------------------------------------------------------

CoachToast::CoachToast(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("MSNPopUp"));
    setFixedSize(140, 220);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xff, 0xfb, 0xe6));
    setPalette(p);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("MSNPopUpTitle"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("MSNPopUpText"));
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(title_);
    layout->addWidget(text_, 1);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(kToastMs);
    connect(timer_, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void CoachToast::showCard(const CoachCard &card) {
    title_->setText(card.title);
    text_->setText(card.text);
    if (QWidget *p = parentWidget()) move(p->width() - width() - 8, p->height() - height() - 8);
    raise();
    show();
    timer_->start();
}

QString CoachToast::title() const {
    return title_->text();
}

QString CoachToast::text() const {
    return text_->text();
}

void CoachToast::mousePressEvent(QMouseEvent *) {
    timer_->stop();
    hide();
}

// ---- the board ----------------------------------------------------------------------

TFormftgl::TFormftgl(AppContext &context, QWidget *parent) : QWidget(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormftgl"));
    setWindowTitle(QStringLiteral("教练信息管理"));

    auto *top = new QGroupBox(this);
    auto *lines = new QVBoxLayout(top);
    auto *row = new QHBoxLayout;
    lines->addLayout(row);
    nameEdit_ = ui::edit(this, "Edit2", 100);
    titleBox_ = ui::combo(this, "cb1");
    stateBox_ = ui::combo(this, "cb3", {kAll, QStringLiteral("在职"), QStringLiteral("离职")});
    phoneEdit_ = ui::edit(this, "Edit3", 110);
    branchBox_ = new BranchCombo(ctx_, QStringLiteral("ComboBox8"), this);
    row->addWidget(ui::label(this, QStringLiteral("教练姓名/拼音助记符")));
    row->addWidget(nameEdit_);
    row->addWidget(ui::label(this, QStringLiteral("职称")));
    row->addWidget(titleBox_);
    row->addWidget(ui::label(this, QStringLiteral("在职状态")));
    row->addWidget(stateBox_);
    row->addWidget(ui::label(this, QStringLiteral("联系电话")));
    row->addWidget(phoneEdit_);
    row->addWidget(ui::label(this, QStringLiteral("分校名称")));
    row->addWidget(branchBox_);
    auto *query = namedButton(this, "spSkinButton1", QStringLiteral("查询"));
    auto *back = namedButton(this, "spSkinButton13", QStringLiteral("返回"));
    row->addWidget(query);
    row->addWidget(back);
    row->addStretch();
    // On a line of its own: at the end of the conditions a narrow screen cut it off.
    lines->addWidget(new QLabel(QStringLiteral("双击可以查询教练的学员信息！"), this));
    connect(query, &QPushButton::clicked, this, &TFormftgl::runQuery);
    connect(back, &QPushButton::clicked, this, &QWidget::close);

    view_ = new QListWidget(this);
    view_->setObjectName(QStringLiteral("ImageEnMView1"));
    view_->setViewMode(QListView::IconMode);
    view_->setIconSize(QSize(kThumbSide, kThumbSide));
    view_->setGridSize(QSize(kThumbSide + 86, kThumbSide + 36));
    view_->setResizeMode(QListView::Adjust);
    view_->setMovement(QListView::Static);
    view_->setUniformItemSizes(true);
    view_->setToolTip(QStringLiteral("双击可以查询教练的学员进度！"));
    view_->setStyleSheet(QStringLiteral("QListWidget::item:selected { border: 3px solid red; }"));
    connect(view_, &QListWidget::currentRowChanged, this, &TFormftgl::selectCoach);
    connect(view_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { openCoach(view_->row(item)); });
    connect(this, &TFormftgl::progressRequested, this,
            [this](const QString &coach) { training::showCoachProgress(ctx_, this, coach); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(view_, 1);
    toast_ = new CoachToast(this);

    standIn_ = standIn();
    titleBox_->addItem(kAll);
    if (auto titles = systemCodeValues(ctx_.central(), QStringLiteral("职称")))
        titleBox_->addItems(*titles);
    else
        ctx_.ui.warn(this, titles.message());
    if (Status s = branchBox_->fill(); !s) ctx_.ui.warn(this, s.message);
    showInService();
    titleBox_->setCurrentText(kAll);
    stateBox_->setCurrentText(kAll);
}

TFormftgl::~TFormftgl() {
    ++generation_;  // results of workers still running are dropped
}

QPixmap TFormftgl::standIn() const {
    // The delivered stand-in picture, or a plain frame when the folder lacks it.
    const QString file = QDir(ctx_.dbhouse.homeDir()).filePath(QStringLiteral("jlpic/myoupic.bmp"));
    QPixmap p;
    if (p.load(file)) return p.scaled(kThumbSide, kThumbSide, Qt::KeepAspectRatio);
    p = QPixmap(kThumbSide, kThumbSide);
    p.fill(QColor(0xe8, 0xe8, 0xe8));
    QPainter painter(&p);
    painter.setPen(QColor(0x90, 0x90, 0x90));
    painter.drawRect(0, 0, kThumbSide - 1, kThumbSide - 1);
    painter.drawText(p.rect(), Qt::AlignCenter, QStringLiteral("无照片"));
    return p;
}

void TFormftgl::showInService() {
    if (Status s = branchBox_->check(); !s) {
        showCoaches({});
        return;
    }
    auto rows = boardOnShow(ctx_.central(), branchBox_->branch());
    if (!rows) {
        ctx_.ui.warn(this, rows.message());
        return;
    }
    showCoaches(*rows);
}

void TFormftgl::runQuery() {
    if (Status s = branchBox_->check(); !s) {
        ctx_.ui.warn(this, s.message);
        return;
    }
    const BoardFilter f{nameEdit_->text(), titleBox_->currentText(), stateBox_->currentText(),
                        phoneEdit_->text(), branchBox_->branch()};
    auto rows = boardQuery(ctx_.central(), f);
    if (!rows) {
        ctx_.ui.warn(this, rows.message());
        return;
    }
    showCoaches(*rows);
}

void TFormftgl::showCoaches(const std::vector<BoardCoach> &coaches) {
    ++generation_;
    toast_->hide();
    coaches_ = coaches;
    pictured_.assign(coaches.size(), false);
    nextToRead_ = 0;
    pending_ = 0;
    const QSignalBlocker block(view_);
    view_->clear();
    // Each cell as wide as the widest caption, so no name or plate is cut.
    int widest = kThumbSide + 86;
    for (const BoardCoach &c : coaches_) {
        auto *item = new QListWidgetItem(QIcon(standIn_), c.caption(), view_);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        widest = std::max(widest, view_->fontMetrics().horizontalAdvance(c.caption()) + 16);
        if (c.withPicture) ++pending_;
    }
    const QSize cell(widest, kThumbSide + 36);
    view_->setGridSize(cell);
    // Items are all as large as the first one: each must be the size of the cell.
    for (int i = 0; i < view_->count(); ++i) view_->item(i)->setSizeHint(cell);
    if (pending_ == 0) {
        Q_EMIT thumbnailsLoaded();
        return;
    }
    QTimer::singleShot(0, this, &TFormftgl::readNextBatch);
}

void TFormftgl::readNextBatch() {
    const int generation = generation_;
    QPointer<TFormftgl> self(this);
    int read = 0;
    while (nextToRead_ < coaches_.size() && read < kBatch) {
        const int index = int(nextToRead_++);
        const BoardCoach &c = coaches_[size_t(index)];
        if (!c.withPicture) continue;
        ++read;
        auto bytes = storedPicture(ctx_.central(), c.jzbh);
        if (!bytes || bytes->isEmpty()) {
            thumbnailReady(generation, index, QImage());
            continue;
        }
        QThreadPool::globalInstance()->start([self, generation, index, data = *bytes] {
            const QImage image = thumbnail(data, kThumbSide);
            QMetaObject::invokeMethod(
                qApp,
                [self, generation, index, image] {
                    if (self) self->thumbnailReady(generation, index, image);
                },
                Qt::QueuedConnection);
        });
    }
    if (nextToRead_ < coaches_.size()) QTimer::singleShot(0, this, &TFormftgl::readNextBatch);
}

void TFormftgl::thumbnailReady(int generation, int index, const QImage &image) {
    if (generation != generation_) return;
    if (!image.isNull()) {
        pictured_[size_t(index)] = true;
        if (QListWidgetItem *item = view_->item(index))
            item->setIcon(QIcon(QPixmap::fromImage(image)));
    }
    if (--pending_ == 0) Q_EMIT thumbnailsLoaded();
}

bool TFormftgl::showsPicture(int index) const {
    return index >= 0 && size_t(index) < pictured_.size() && pictured_[size_t(index)];
}

void TFormftgl::selectCoach(int index) {
    QListWidgetItem *item = view_->item(index);
    if (!item) return;
    auto card = coachCard(ctx_.central(), coachOfCaption(item->text()));
    if (!card) {
        ctx_.ui.warn(this, card.message());
        return;
    }
    toast_->showCard(*card);
}

void TFormftgl::openCoach(int index) {
    QListWidgetItem *item = view_->item(index);
    if (!item) return;
    toast_->hide();
    Q_EMIT progressRequested(coachOfCaption(item->text()));
}

}  // namespace qv::coaches
