#pragma once
// TFormxpp, "拍照": the modal capture window. It lists the cameras, shows the live
// video with the portrait frame, grabs the framed region to "qv.bmp" and "qv.jpg" in
// the home folder and opens the photo editor on it. Closes with Yes ("确定") or No
// ("取消"); the student editor then takes "qv.jpg".

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <memory>

#include "students/ui/camera_source.h"

class QComboBox;
class QLabel;
class QListWidget;

namespace qv {
struct AppContext;
}

namespace qv::students {

class ImageView;

class TFormxpp : public QDialog {
    Q_OBJECT
public:
    static constexpr int Yes = QDialog::Accepted;
    static constexpr int No = QDialog::Rejected;
    // The portrait frame in video picture coordinates.
    static const QRect kPortrait;
    // After the video starts the frame is set once more, when the picture has settled.
    static constexpr int kFrameAgainMs = 1200;

    // source: the cameras to use; null means those of this workstation.
    TFormxpp(AppContext &context, std::unique_ptr<CameraSource> source = nullptr,
             QWidget *parent = nullptr);
    ~TFormxpp() override;

    // Replaces the cameras (tests) and lists them again.
    void setSource(std::unique_ptr<CameraSource> source);
    CameraSource *source() const { return source_.get(); }

    void listDevices();       // on activation
    void deviceChosen();      // ComboBox7 changed
    void connectCamera();     // Button6 "连结摄像头"
    void disconnectCamera();  // Button5 "断开"
    void showFrame();         // Button2 "显示相框"
    void takePhoto();         // Button1 "拍照"
    void editPhoto();         // BitBtn3 "照片编辑"
    void confirm();           // "确定"

    bool hasPhoto() const { return !photo_.isNull(); }
    const QImage &photo() const { return photo_; }  // what Image2 shows

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void attach(CameraSource *source);
    void frameArrived(const QImage &frame);
    void cameraFailed();
    void showPhoto(const QImage &image);
    void showPreview(const QImage &image);
    QString homeFile(const QString &name) const;

    AppContext &ctx_;
    std::unique_ptr<CameraSource> source_;
    QImage frame_;  // the last video frame
    QImage work_;   // its framed region, as imgv2 shows it
    QImage photo_;  // qv.jpg as Image2 shows it
    QTimer frameAgain_;

    QComboBox *devices_;    // ComboBox7
    QListWidget *formats_;  // ListBox1
    QComboBox *inputs_;     // ComboBox8
    ImageView *live_;       // ImageEnView1
    QLabel *preview_;       // imgv2
    QLabel *photoView_;     // Image2
};

}  // namespace qv::students
