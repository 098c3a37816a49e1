#pragma once
// Cameras for the capture window's tests: a list of devices, some of which refuse to
// start, and frames handed in by the test.

#include <QPainter>

#include "students/ui/camera_source.h"

namespace qv::test {

class FakeCamera : public students::CameraSource {
public:
    struct Device {
        QString name;
        bool works = true;
        QList<students::CameraFormat> formats = {
            {QStringLiteral("YUYV"), {640, 480}, {640, 480}},
            {QStringLiteral("MJPEG"), {320, 240}, {1280, 720}}};
        QStringList inputs = {QStringLiteral("Composite"), QStringLiteral("S-Video")};
        int currentInput = 1;
    };

    explicit FakeCamera(QList<Device> devices = {}) : devices_(std::move(devices)) {}

    QStringList devices() override {
        QStringList names;
        for (const Device &d : devices_) names << d.name;
        return names;
    }
    QList<students::CameraFormat> formats(int device) override {
        return valid(device) ? devices_.at(device).formats : QList<students::CameraFormat>{};
    }
    QStringList inputs(int device) override {
        return valid(device) ? devices_.at(device).inputs : QStringList{};
    }
    int currentInput(int device) override {
        return valid(device) ? devices_.at(device).currentInput : -1;
    }
    bool start(int device, int format) override {
        ++starts;
        startedDevice = device;
        startedFormat = format;
        active_ = valid(device) && devices_.at(device).works;
        return active_;
    }
    void stop() override {
        if (active_) ++stops;
        active_ = false;
    }
    bool isActive() const override { return active_; }

    // A frame from the running camera; ignored when the video is stopped.
    void deliver(const QImage &frame) {
        if (active_) Q_EMIT frameArrived(frame);
    }
    // The camera breaks down while running.
    void breakDown() { Q_EMIT failed(QStringLiteral("device lost")); }

    int starts = 0;
    int stops = 0;
    int startedDevice = -1;
    int startedFormat = -1;

private:
    bool valid(int device) const { return device >= 0 && device < devices_.size(); }
    QList<Device> devices_;
    bool active_ = false;
};

// A 640x480 video frame: dark background, the portrait region (130,20)-(360,320) in
// `face` with a 10x10 green mark in its top-left corner and a head drawn in it.
inline QImage videoFrame(QColor face = QColor(230, 190, 160)) {
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(QColor(20, 30, 90));
    QPainter p(&frame);
    p.fillRect(QRect(130, 20, 230, 300), face);
    p.fillRect(QRect(130, 20, 10, 10), Qt::green);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 40, 30));
    p.drawEllipse(QRect(185, 60, 120, 150));
    p.setBrush(QColor(40, 60, 140));
    p.drawRect(QRect(150, 240, 190, 80));
    return frame;
}

}  // namespace qv::test
