#pragma once
// What the photo capture window needs from a camera: the devices, their formats and
// input sources, starting and stopping the video and a stream of frames. The program
// uses Qt Multimedia (QtCameraSource); tests feed frames of their own.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <memory>

namespace qv::students {

struct CameraFormat {
    QString name;  // pixel format
    QSize minimum;
    QSize maximum;
    // One line of the format list: "YUYV 640x480 to 640x480".
    QString text() const;
};

class CameraSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QStringList devices() = 0;  // descriptions, in the platform's order
    virtual QList<CameraFormat> formats(int device) = 0;
    virtual QStringList inputs(int device) = 0;
    virtual int currentInput(int device) = 0;
    // Opens the device with the format's maximum size and starts the video; false when
    // that fails at once. A failure noticed later is reported by failed().
    virtual bool start(int device, int format) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void frameArrived(const QImage &frame);
    void failed(const QString &why);
};

// The cameras Qt Multimedia finds on this workstation.
std::unique_ptr<CameraSource> makeQtCameraSource();

}  // namespace qv::students
