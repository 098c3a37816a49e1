#include "admin/ui/data_windows.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "admin/backup.h"
#include "admin/reset_books.h"
#include "app/app_context.h"
#include "app/grants.h"
#include "app/ui/named_button.h"

namespace qv::admin {

namespace {

DbConfig centralConfig(AppContext &ctx) {
    return ctx.dbhouse.centralConfig(ctx.settings.str("str_server"));
}

// The school's backup key (see backupKey); a failure is said in the window's words.
Result<QByteArray> schoolBackupKey(AppContext &ctx) {
    return backupKey(backupKeyFile(ctx.dbhouse.homeDir(), ctx.settings.str("backup_key_file")));
}

// Replacing or emptying the server's tables is the database owner's work: an operator's
// own role may not drop or create them, so the network edition does it from the server.
bool ownersWork(AppContext &ctx, QWidget *parent, const QString &command) {
    if (!ctx.dbhouse.operatorLogins()) return false;
    ctx.ui.inform(parent,
                  QStringLiteral("网络版的这项工作要用数据库所有者的账号，请在服务器上运行：\n"
                                 "quorvel-admin %1")
                      .arg(command),
                  QStringLiteral("提示"));
    return true;
}

QString backupFolder(AppContext &ctx) {
    const QString chosen = ctx.settings.str("backup_dir").trimmed();
    return chosen.isEmpty() ? defaultBackupFolder(ctx.dbhouse.homeDir()) : chosen;
}

bool samePath(const QString &a, const QString &b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()).toUpper() ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath()).toUpper();
}

}  // namespace

// ---- TFormcsh -------------------------------------------------------------------------

TFormcsh::TFormcsh(AppContext &context, QWidget *parent) : QWidget(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormcsh"));
    setWindowTitle(QStringLiteral("系统初始化"));
    auto *layout = new QVBoxLayout(this);
    auto *warning = new QLabel(
        QStringLiteral("注意：\n系统如果被初始化，则原有的\n数据将被清空，且不可恢复！"), this);
    warning->setStyleSheet(QStringLiteral("color: red; font-size: 16pt"));
    layout->addWidget(warning);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    layout->addWidget(progress_);
    auto *buttons = new QHBoxLayout;
    auto *run = namedButton(this, "BitBtn1", QStringLiteral("初始化"));
    auto *back = namedButton(this, "BitBtn2", QStringLiteral("返回"));
    connect(run, &QPushButton::clicked, this, &TFormcsh::initialise);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    buttons->addStretch();
    buttons->addWidget(run);
    buttons->addWidget(back);
    layout->addLayout(buttons);
    layout->addStretch();
}

void TFormcsh::initialise() {
    if (!ctx_.ui.ask(this, QStringLiteral("您确定要初始化吗？"), QStringLiteral("提示"))) return;
    if (ownersWork(ctx_, this, QStringLiteral("init --force --confirm 数据库名称"))) return;
    // The books are only emptied once they are safe in a backup.
    const QString folder = backupFolder(ctx_);
    QDir().mkpath(folder);
    const QString safety = freeBackupPath(folder, QDateTime::currentDateTime());
    const auto key = schoolBackupKey(ctx_);
    const Status saved = key ? backupCentral(centralConfig(ctx_), safety, *key) : key.status();
    if (!saved) {
        ctx_.ui.warn(this, QStringLiteral("初始化前的数据备份没有成功，没有清空任何数据。\n") +
                               saved.message);
        return;
    }
    progress_->setRange(0, 100);
    const Status s = resetBooks(
        ctx_.central(),
        [this](int position) {
            progress_->setValue(position);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        safety);
    if (!s) {
        ctx_.ui.warn(this, QStringLiteral("系统初始化没有完成，数据没有改动：") + s.message);
        return;
    }
    ctx_.ui.inform(this, QStringLiteral("系统初始化完毕!"), QStringLiteral("系统提示"));
    progress_->setValue(0);
}

// ---- TFormxtbf ------------------------------------------------------------------------

TFormxtbf::TFormxtbf(AppContext &context, QWidget *parent) : QWidget(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormxtbf"));
    setWindowTitle(QStringLiteral("数据备份与恢复"));

    defaultRadio_ = new QRadioButton(QStringLiteral("备份到系统默认路径"), this);
    defaultRadio_->setObjectName(QStringLiteral("RadioButton1"));
    chosenRadio_ = new QRadioButton(QStringLiteral("备份到指定路径"), this);
    chosenRadio_->setObjectName(QStringLiteral("RadioButton2"));
    restoreRadio_ = new QRadioButton(QStringLiteral("数据恢复时需选择的源数据路径"), this);
    restoreRadio_->setObjectName(QStringLiteral("RadioButton3"));
    folderEdit_ = new QLineEdit(this);
    folderEdit_->setObjectName(QStringLiteral("Edit1"));
    folderEdit_->setMinimumWidth(360);
    folderButton_ = namedButton(this, "BitBtn4", QStringLiteral("..."));
    fileEdit_ = new QLineEdit(this);
    fileEdit_->setObjectName(QStringLiteral("Edit2"));
    fileButton_ = namedButton(this, "BitBtn5", QStringLiteral("..."));
    auto *backupButton = namedButton(this, "BitBtn1", QStringLiteral("备份"));
    restoreButton_ = namedButton(this, "BitBtn2", QStringLiteral("恢复"));
    auto *back = namedButton(this, "BitBtn3", QStringLiteral("返回"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("路径:"), this), 0, 0);
    grid->addWidget(defaultRadio_, 1, 0, 1, 3);
    grid->addWidget(chosenRadio_, 2, 0, 1, 3);
    grid->addWidget(folderEdit_, 3, 0, 1, 2);
    grid->addWidget(folderButton_, 3, 2);
    grid->addWidget(restoreRadio_, 4, 0, 1, 3);
    grid->addWidget(fileEdit_, 5, 0, 1, 2);
    grid->addWidget(fileButton_, 5, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(backupButton);
    buttons->addWidget(restoreButton_);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch();

    for (QRadioButton *r : {defaultRadio_, chosenRadio_, restoreRadio_})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) radioChanged();
        });
    connect(folderButton_, &QPushButton::clicked, this, &TFormxtbf::chooseFolder);
    connect(fileButton_, &QPushButton::clicked, this, &TFormxtbf::chooseFile);
    connect(backupButton, &QPushButton::clicked, this, &TFormxtbf::backup);
    connect(restoreButton_, &QPushButton::clicked, this, &TFormxtbf::restore);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    folderEdit_->installEventFilter(this);
    fileEdit_->installEventFilter(this);
    fileButton_->installEventFilter(this);

    defaultRadio_->setChecked(true);
    folderEdit_->setText(backupFolder(ctx_));
    folderEdit_->setEnabled(false);
    folderButton_->setEnabled(false);
    fileEdit_->setEnabled(false);
    fileButton_->setVisible(false);
    // Only the administrator may replace the data.
    const bool admin = isAdministratorCode(ctx_.login().operatorCode);
    for (QWidget *w : std::initializer_list<QWidget *>{restoreButton_, restoreRadio_, fileEdit_})
        w->setVisible(admin);
}

void TFormxtbf::radioChanged() {
    if (defaultRadio_->isChecked()) {
        folderEdit_->setText(backupFolder(ctx_));
        folderEdit_->setEnabled(false);
        fileEdit_->setEnabled(false);
        folderButton_->setEnabled(false);
    } else if (chosenRadio_->isChecked()) {
        folderEdit_->setEnabled(true);
        folderButton_->setEnabled(true);
        fileEdit_->setEnabled(false);
        folderEdit_->setFocus();
    } else {
        fileEdit_->setEnabled(true);
        folderEdit_->setEnabled(false);
        fileEdit_->setFocus();
    }
}

bool TFormxtbf::eventFilter(QObject *watched, QEvent *event) {
    if (watched == folderEdit_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString t = key->text();
        const bool plain = t.size() == 1 && t.at(0).unicode() < 128 && t.at(0).isLetterOrNumber();
        if (key->key() == Qt::Key_Backspace || plain || t.isEmpty()) return false;
        QApplication::beep();
        return true;
    }
    if (watched == fileEdit_ && event->type() == QEvent::FocusIn) fileButton_->setVisible(true);
    if ((watched == fileEdit_ || watched == fileButton_) && event->type() == QEvent::FocusOut) {
        QWidget *next = QApplication::focusWidget();
        if (next != fileEdit_ && next != fileButton_) fileButton_->setVisible(false);
    }
    return QWidget::eventFilter(watched, event);
}

void TFormxtbf::setFolder(const QString &folder) {
    folderEdit_->setText(folder);
}

void TFormxtbf::chooseFolder() {
    Tqdljfm chooser(ctx_, folderEdit_->text(), this);
    if (ctx_.ui.exec(&chooser) == QDialog::Accepted) setFolder(chooser.folder());
}

void TFormxtbf::chooseFile() {
    const QString f = ctx_.ui.openFileName(this, QStringLiteral("打开"), backupFolder(ctx_),
                                           QStringLiteral("备份文件 (*.qvbak);;所有文件 (*)"));
    if (!f.isEmpty()) fileEdit_->setText(f);
}

void TFormxtbf::backup() {
    if (restoreRadio_->isChecked()) {
        ctx_.ui.inform(this, QStringLiteral("请您先选择备份路径！"));
        return;
    }
    const QString folder = folderEdit_->text().trimmed();
    if (!folder.isEmpty()) QDir().mkpath(folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ctx_.ui.inform(this, QStringLiteral("路径不存在，不能备份！"), QStringLiteral("提示"));
        return;
    }
    const QString datFolder = QFileInfo(ctx_.dbhouse.centralFile()).absolutePath();
    if (samePath(folder, QDir(ctx_.dbhouse.homeDir()).filePath(QStringLiteral("dat"))) ||
        samePath(folder, datFolder)) {
        ctx_.ui.inform(this, QStringLiteral("备份路径不对，不能备份！"), QStringLiteral("提示"));
        return;
    }
    const QString target = datedBackupPath(folder, QDateTime::currentDateTime());
    const DbConfig config = centralConfig(ctx_);
    // The embedded copy says how far it is; the server's dump only that it is working.
    const bool counted = Dialect(config.backend).embedded();
    const auto progress =
        ctx_.ui.progress(this, QStringLiteral("正在备份数据……"), counted ? 100 : 0);
    const auto key = schoolBackupKey(ctx_);
    const Status s = key ? backupCentral(config, target, *key,
                                         [&progress](int percent) {
                                             return progress->step(percent < 0 ? 0 : percent);
                                         })
                         : key.status();
    if (!s) {
        if (s.message == kBackupCancelled)
            ctx_.ui.inform(this, s.message, QStringLiteral("提示"));
        else
            ctx_.ui.warn(this, s.message, QStringLiteral("提示"));
        return;
    }
    lastBackup_ = target;
    ctx_.ui.inform(this, QStringLiteral("数据备份完毕"), QStringLiteral("提示"));
    close();
}

void TFormxtbf::restore() {
    const QString file = fileEdit_->text().trimmed();
    if (!restoreRadio_->isChecked() || file.isEmpty()) {
        ctx_.ui.inform(this, QStringLiteral("请您先选择需恢复的源数据路径！"));
        return;
    }
    if (!ctx_.ui.ask(this,
                     QStringLiteral("您确定要恢复数据吗?数据如果被恢复,则原有的数据将被覆盖,"
                                    "且不可重新恢复!"),
                     QStringLiteral("提示")))
        return;
    if (!QFileInfo(file).isFile()) {
        ctx_.ui.inform(this, QStringLiteral("以前备份的路径或文件找不到,不能恢复！"),
                       QStringLiteral("提示"));
        return;
    }
    if (samePath(file, ctx_.dbhouse.centralFile())) {
        ctx_.ui.inform(this, QStringLiteral("以前备份的路径或文件不对，不能备份！"),
                       QStringLiteral("提示"));
        return;
    }
    if (ownersWork(ctx_, this, QStringLiteral("restore --from 备份文件 --force"))) return;
    const auto key = schoolBackupKey(ctx_);
    if (!key) {
        ctx_.ui.warn(this, key.message(), QStringLiteral("提示"));
        return;
    }
    // What is replaced goes into a backup first, so a wrong file can be undone.
    const QString folder = backupFolder(ctx_);
    QDir().mkpath(folder);
    const QString safety = freeBackupPath(folder, QDateTime::currentDateTime());
    if (const Status saved = backupCentral(centralConfig(ctx_), safety, *key); !saved) {
        ctx_.ui.warn(this, QStringLiteral("恢复前的数据备份没有成功，没有恢复。\n") + saved.message,
                     QStringLiteral("提示"));
        return;
    }
    const Status s = restoreCentral(ctx_.central(), centralConfig(ctx_), file, *key);
    if (!s) {
        ctx_.ui.warn(this, s.message, QStringLiteral("提示"));
        return;
    }
    if (const Status noted = recordRestore(ctx_.central(), file, safety); !noted)
        qWarning("audit trail: %s", qPrintable(noted.message));
    ctx_.ui.inform(this, QStringLiteral("数据已经恢复!"), QStringLiteral("提示"));
    close();
}

// ---- Tqdljfm --------------------------------------------------------------------------

Tqdljfm::Tqdljfm(AppContext &context, const QString &start, QWidget *parent)
    : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("Tqdljfm"));
    setWindowTitle(QStringLiteral("确定路径"));
    dirs_ = new QFileSystemModel(this);
    dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    dirs_->setRootPath(QDir::rootPath());
    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::Files);
    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("DirectoryListBox1"));
    tree_->setModel(dirs_);
    for (int c = 1; c < dirs_->columnCount(); ++c) tree_->hideColumn(c);
    tree_->header()->hide();
    fileList_ = new QListView(this);
    fileList_->setObjectName(QStringLiteral("FileListBox1"));
    fileList_->setModel(files_);
    newName_ = new QLineEdit(this);
    newName_->setObjectName(QStringLiteral("Edit1"));
    newName_->setPlaceholderText(QStringLiteral("新文件夹名称："));
    auto *make = namedButton(this, "BitBtn2", QStringLiteral("新建文件夹"));
    auto *ok = namedButton(this, "BitBtn1", QStringLiteral("确定&Y"));
    connect(make, &QPushButton::clicked, this, &Tqdljfm::makeFolder);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(tree_, &QTreeView::activated, this,
            [this](const QModelIndex &i) { setFolder(dirs_->filePath(i)); });
    connect(tree_, &QTreeView::clicked, this,
            [this](const QModelIndex &i) { setFolder(dirs_->filePath(i)); });

    auto *lists = new QHBoxLayout;
    lists->addWidget(tree_, 1);
    lists->addWidget(fileList_, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(newName_);
    row->addWidget(make);
    row->addStretch();
    row->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(new QLabel(QStringLiteral("提示：双击左边列表的目录选择备份目录"), this));
    layout->addLayout(row);
    resize(640, 420);
    setFolder(QFileInfo(start).isDir() ? start : QDir::homePath());
}

QString Tqdljfm::folder() const {
    return dirs_->filePath(tree_->currentIndex());
}

void Tqdljfm::setFolder(const QString &folder) {
    const QModelIndex i = dirs_->index(folder);
    tree_->setCurrentIndex(i);
    tree_->scrollTo(i);
    fileList_->setRootIndex(files_->setRootPath(folder));
}

void Tqdljfm::makeFolder() {
    const QString name = newName_->text().trimmed();
    if (name.isEmpty()) return;
    const QString here = folder();
    if (!QDir(here).mkpath(name)) {
        ctx_.ui.warn(this, QStringLiteral("不能建立文件夹：") + name);
        return;
    }
    setFolder(QDir(here).filePath(name));
    newName_->clear();
}

}  // namespace qv::admin
