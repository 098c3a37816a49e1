#include "imports/tformdyzl.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "printing/export/import_progress.h"

namespace qv {

using imports::ImportKind;

namespace {

struct Entry {
    ImportKind kind;
    const char *link;  // objectName of the sample link
    const char *linkText;
    const char *button;  // objectName of the import button
};

constexpr Entry kEntries[] = {
    {ImportKind::Vehicles, "lblVehicleSample", "导入车辆信息格式", "btnImportVehicles"},
    {ImportKind::ExamResults, "lblExamSample", "导入成绩信息格式", "btnImportExams"},
    {ImportKind::LicenceClasses, "lblLicenceSample", "导入学习车型格式", "btnImportLicenceClasses"},
    {ImportKind::TrainingHours, "lblHoursSample", "导入培训学时格式", "btnImportHours"},
};

}  // namespace

TFormdyzl::TFormdyzl(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormdyzl"));
    setWindowTitle(QStringLiteral("导入资料信息"));
    setModal(true);

    auto *links = new QHBoxLayout;
    auto *buttons = new QHBoxLayout;
    for (const Entry &e : kEntries) {
        const QString text = QString::fromUtf8(e.linkText);
        auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(text), this);
        link->setObjectName(QString::fromLatin1(e.link));
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        const ImportKind kind = e.kind;
        connect(link, &QLabel::linkActivated, this, [this, kind] { openSample(kind); });
        links->addWidget(link);

        auto *button = new QPushButton(imports::importLayout(kind).button, this);
        button->setObjectName(QString::fromLatin1(e.button));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, kind] { runImport(kind); });
        buttons->addWidget(button);
    }
    links->addStretch();
    auto *close = new QPushButton(QStringLiteral("返回"), this);
    close->setObjectName(QStringLiteral("btnReturn"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(close);

    auto *hint1 =
        new QLabel(QStringLiteral("提示：基础资料导入的主要功能是：将事先以Excel编辑好的固定格式"
                                  "导入到软件相应的资料档案中，请严格参照"),
                   this);
    hint1->setObjectName(QStringLiteral("lblHint1"));
    hint1->setWordWrap(true);
    auto *hint2 = new QLabel(
        QStringLiteral("上方的样例格式进行编辑后再导入,如格式不同，则会发生数据导入错误！"), this);
    hint2->setObjectName(QStringLiteral("lblHint2"));
    hint2->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(links);
    layout->addWidget(hint1);
    layout->addWidget(hint2);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    setMinimumWidth(560);
}

QString TFormdyzl::samplePath(ImportKind kind) const {
    return QDir(ctx_.dbhouse.homeDir())
        .filePath(QStringLiteral("excel/dygs/") + imports::importLayout(kind).sampleFile);
}

void TFormdyzl::openSample(ImportKind kind) {
    const QString path = samplePath(kind);
    if (!QFileInfo::exists(path)) {
        ctx_.ui.warn(this, QStringLiteral("样例文件不存在：") + QDir::toNativeSeparators(path));
        return;
    }
    if (!ctx_.ui.openWithDesktop(path))
        ctx_.ui.warn(
            this, QStringLiteral("没有可以打开Excel文件的程序：") + QDir::toNativeSeparators(path));
}

void TFormdyzl::runImport(ImportKind kind) {
    const auto &layout = imports::importLayout(kind);
    const QString file = ctx_.ui.openFileName(this, layout.button, QString(),
                                              QStringLiteral("Excel文件(*.xls *.xlsx)"));
    if (file.isEmpty()) return;
    const sheets::ImportScope scope{ctx_.branch(), QDate::currentDate()};
    const sheets::SheetImport &import = imports::sheetImport(kind);
    tellImportOutcome(ctx_, this, import, importWithProgress(ctx_, this, import, file, scope));
}

}  // namespace qv
