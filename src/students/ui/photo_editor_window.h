#pragma once
// TFormtpbj, "图片编辑及处理": the modal photo editor the capture window opens on
// "qv.jpg" of the home folder. The picture work is ImageEdit's; this window shows the
// picture, the zoom and the selection frame, and writes "jq.bmp" and "qv.jpg".

#include <QDialog>

#include "students/image_edit.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSlider;

namespace qv {
struct AppContext;
}

namespace qv::students {

class ImageView;

class TFormtpbj : public QDialog {
    Q_OBJECT
public:
    // The selection frame "显示选择区域框" shows, in picture coordinates (moved onto
    // a picture it does not fit).
    static const QRect kSelection;

    TFormtpbj(AppContext &context, QWidget *parent = nullptr);

    // True once "完成编辑保存" has written qv.jpg; the capture window then reloads it.
    bool photoSaved() const { return saved_; }
    const ImageEdit &picture() const { return edit_; }

    void darken();                 // "灰暗"
    void lighten();                // "变白"
    void adjustSaturation();       // "开始调节" of "饱和度调节"
    void adjustSharpness();        // "开始调节" of "清晰度"
    void showSelection();          // "显示选择区域框"
    void cutSelection();           // "保存选择区域照片/剪切照片"
    void cancelCut();              // "取消剪切照片"
    void undo();                   // "返回上一步"
    void redo();                   // "向下一步"
    void finish();                 // "完成编辑保存"
    void print();                  // "打印"
    void back();                   // "返回"
    void setHighQuality(bool on);  // "高清晰画质" / "普通画质"

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString homeFile(const QString &name) const;
    bool loadWorkFile(const QString &name, QImage *image);
    void pictureChanged();
    void zoomMoved(int percent);
    void fitToggled(bool fit);
    void applyFit();
    void allChannelsMoved(int value);
    void channelMoved();

    AppContext &ctx_;
    ImageEdit edit_;
    bool saved_ = false;

    ImageView *view_;
    QScrollArea *scroll_;
    QSlider *zoomBar_;  // TrackBar_ImageEn_Zoom
    QCheckBox *fit_;    // CheckBox_fit
    QProgressBar *progress_;
    QLineEdit *saturationEdit_;  // Edit12
    QLineEdit *valueEdit_;       // Edit13
    QLineEdit *sharpnessEdit_;   // Edit11
    QSlider *allBar_;            // TrackBar6
    QSlider *redBar_;            // TrackBar2
    QSlider *greenBar_;          // TrackBar3
    QSlider *blueBar_;           // TrackBar4
    QComboBox *quality_;         // cb1
    QPushButton *undoButton_;
    QPushButton *redoButton_;
};

}  // namespace qv::students
