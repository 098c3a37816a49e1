#pragma once
// TFormcsh "系统初始化" (empties the books after a confirmation and a backup),
// TFormxtbf "数据备份与恢复" (backs up and restores the central database) and its
// folder chooser Tqdljfm "确定路径".
//
// TFormcsh: ProgressBar1, BitBtn1 "初始化", BitBtn2 "返回".
// TFormxtbf: RadioButton1 "备份到系统默认路径", RadioButton2 "备份到指定路径",
// RadioButton3 "数据恢复时需选择的源数据路径", Edit1 the backup folder with BitBtn4 "...",
// Edit2 the file to restore with BitBtn5 "...", BitBtn1 "备份", BitBtn2 "恢复",
// BitBtn3 "返回".

#include <QDialog>
#include <QWidget>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace qv {
struct AppContext;
}

namespace qv::admin {

class TFormcsh : public QWidget {
    Q_OBJECT
public:
    explicit TFormcsh(AppContext &context, QWidget *parent = nullptr);
    void initialise();  // "初始化"
    QProgressBar *progress() const { return progress_; }

private:
    AppContext &ctx_;
    QProgressBar *progress_;
};

class TFormxtbf : public QWidget {
    Q_OBJECT
public:
    explicit TFormxtbf(AppContext &context, QWidget *parent = nullptr);
    void backup();   // "备份"
    void restore();  // "恢复"
    void chooseFolder();
    void chooseFile();
    void setFolder(const QString &folder);
    // The backup file the last backup wrote.
    QString lastBackup() const { return lastBackup_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void radioChanged();

    AppContext &ctx_;
    QRadioButton *defaultRadio_, *chosenRadio_, *restoreRadio_;
    QLineEdit *folderEdit_, *fileEdit_;
    QPushButton *folderButton_, *fileButton_, *restoreButton_;
    QString lastBackup_;
};

// The folder chooser: a folder tree, the files of the folder shown, "新建文件夹" and
// "确定&Y" (which hands the folder back).
class Tqdljfm : public QDialog {
    Q_OBJECT
public:
    Tqdljfm(AppContext &context, const QString &start, QWidget *parent = nullptr);
    QString folder() const;
    void setFolder(const QString &folder);
    // "新建文件夹" with the name typed in the field beside it.
    void makeFolder();

private:
    AppContext &ctx_;
    QFileSystemModel *dirs_;
    QFileSystemModel *files_;
    QTreeView *tree_;
    QListView *fileList_;
    QLineEdit *newName_;
};

}  // namespace qv::admin
