/*
 * Lists a workstation's cameras and their formats through Qt Multimedia and streams their frames
 * as QImages. devices() refreshes the device list, and formats() and start() take indices into the
 * lists it and formats() last returned, so devices() must come first. start() builds the capture
 * session and video sink once, then replaces the camera on each call. Frames reach frameArrived
 * through the sink, and camera errors stop the video and emit failed.
 */
#include "students/ui/camera_source.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>

namespace qv::students {

// Renders the line as "<name> <w>x<h> to <w>x<h>".
QString CameraFormat::text() const {
    return QStringLiteral("%1 %2x%3 to %4x%5")
        .arg(name)
        .arg(minimum.width())
        .arg(minimum.height())
        .arg(maximum.width())
        .arg(maximum.height());
}

namespace {

QString pixelFormatName(QVideoFrameFormat::PixelFormat format) {
    QString name = QVideoFrameFormat::pixelFormatToString(format);
    // Strips Qt's "Format_" prefix (seven characters) from the enum's name, such as "Format_YUYV"
    // becoming "YUYV".
    if (name.startsWith(QLatin1String("Format_"))) name.remove(0, 7);
    return name;
}

// Qt reports one resolution per camera format, so a line's minimum and maximum are
// the same size; formats differing only in frame rate make one line.
class QtCameraSource : public CameraSource {
public:
    QtCameraSource() = default;
    ~QtCameraSource() override { stop(); }

    QStringList devices() override {
        // Refreshed on every call. The indices that formats(), inputs() and start() take refer to
        // this list.
        devices_ = QMediaDevices::videoInputs();
        QStringList names;
        for (const QCameraDevice &d : devices_) names << d.description();
        return names;
    }

    QList<CameraFormat> formats(int device) override {
        QList<CameraFormat> out;
        // Cleared even for a bad index, so a start() afterwards uses the camera's default format.
        formats_.clear();
        if (device < 0 || device >= devices_.size()) return out;
        QList<QCameraFormat> all = devices_.at(device).videoFormats();
        // Sorted by pixel format and then by pixel area, smallest first. stable_sort keeps the
        // platform's order among equal entries.
        std::stable_sort(all.begin(), all.end(),
                         [](const QCameraFormat &a, const QCameraFormat &b) {
                             if (a.pixelFormat() != b.pixelFormat())
                                 return a.pixelFormat() < b.pixelFormat();
                             const QSize sa = a.resolution(), sb = b.resolution();
                             return sa.width() * sa.height() < sb.width() * sb.height();
                         });
        for (const QCameraFormat &f : all) {
            const CameraFormat line{pixelFormatName(f.pixelFormat()), f.resolution(),
                                    f.resolution()};
            // A second format with the same name and size, differing only in frame rate, is
            // skipped, so the first one listed is used.
            const bool seen = std::any_of(out.cbegin(), out.cend(), [&](const CameraFormat &o) {
                return o.name == line.name && o.maximum == line.maximum;
            });
            if (seen) continue;
            out << line;
            // Kept parallel to out, so a line's index in the list picks its QCameraFormat in
            // start().
            formats_ << f;
        }
        return out;
    }

    // Qt Multimedia does not switch a device's video inputs; the device is its one input.
    QStringList inputs(int device) override {
        if (device < 0 || device >= devices_.size()) return {};
        return {devices_.at(device).description()};
    }
    int currentInput(int device) override {
        return device >= 0 && device < devices_.size() ? 0 : -1;
    }

    bool start(int device, int format) override {
        // Any running camera is stopped before a new one is made.
        stop();
        if (device < 0 || device >= devices_.size()) return false;
        // The capture pipeline is built on first use: listing devices must not need it.
        if (!session_) {
            session_ = std::make_unique<QMediaCaptureSession>();
            sink_ = std::make_unique<QVideoSink>();
            session_->setVideoSink(sink_.get());
            connect(sink_.get(), &QVideoSink::videoFrameChanged, this,
                    [this](const QVideoFrame &frame) {
                        const QImage image = frame.toImage();
                        // Frames that cannot be converted to an image are dropped silently.
                        if (!image.isNull()) Q_EMIT frameArrived(image);
                    });
        }
        camera_ = std::make_unique<QCamera>(devices_.at(device));
        // A format index outside the last listed lines leaves the camera's own format.
        if (format >= 0 && format < formats_.size()) camera_->setCameraFormat(formats_.at(format));
        connect(camera_.get(), &QCamera::errorOccurred, this,
                [this](QCamera::Error, const QString &why) {
                    stop();
                    Q_EMIT failed(why);
                });
        session_->setCamera(camera_.get());
        camera_->start();
        // Only an error present straight after start() gives false. Later errors come through the
        // errorOccurred connection.
        if (camera_->error() != QCamera::NoError) {
            stop();
            return false;
        }
        return true;
    }

    void stop() override {
        if (!camera_) return;
        // Disconnected first, so the error lambda cannot run stop() again while the camera is
        // being taken down.
        camera_->disconnect(this);
        camera_->stop();
        session_->setCamera(nullptr);
        // stop() also runs from the camera's own error signal.
        camera_.release()->deleteLater();
    }

    bool isActive() const override { return camera_ && camera_->isActive(); }

private:
    QList<QCameraDevice> devices_;
    // Replaced by each formats() call, and indexed by start().
    QList<QCameraFormat> formats_;  // behind the lines last listed
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QVideoSink> sink_;
    std::unique_ptr<QCamera> camera_;
};

}  // namespace

std::unique_ptr<CameraSource> makeQtCameraSource() {
    return std::make_unique<QtCameraSource>();
}

}  // namespace qv::students
