/*
 * Provides pixel operations on 32-bit RGB copies of a picture, and an editor state holding a base
 * picture, colour offsets applied on top of it, and undo/redo history. Each pixels function
 * returns a new image and leaves its input untouched. ImageEdit keeps shown_ equal to base_ with
 * offsets_ applied. setOffsets changes only the shown picture, while apply and crop replace the
 * base, reset the offsets and record the previous state for undo; setImage starts a fresh history.
 */
#include "students/image_edit.h"

#include <QColor>
#include <QString>
#include <algorithm>
#include <cmath>

namespace qv::students {

namespace {

int clamp255(int v) {
    return std::clamp(v, 0, 255);
}
int clamp255(double v) {
    // Rounds to the nearest integer before clamping, so 254.6 gives 255 and -0.4 gives 0.
    return std::clamp(int(std::lround(v)), 0, 255);
}

// Format_RGB32 stores each pixel as one QRgb word, which the scanLine casts below rely on.
QImage rgb32(const QImage &image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

namespace pixels {

// Adds delta to all three channels and clamps, so (250, 100, 0) with delta 10 gives (255, 110,
// 10).
QImage addBrightness(const QImage &image, int delta) {
    QImage out = rgb32(image);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgb(clamp255(qRed(p) + delta), clamp255(qGreen(p) + delta),
                           clamp255(qBlue(p) + delta));
        }
    }
    return out;
}

// saturation and value are added as fractions of the 0 to 1 range, not multiplied, so v 0.7 with
// value 0.5 becomes 1.0.
QImage adjustHsv(const QImage &image, double saturation, double value) {
    QImage out = rgb32(image);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            float h, s, v;
            QColor(line[x]).getHsvF(&h, &s, &v);
            const float nv = std::clamp(v + float(value), 0.0f, 1.0f);
            // A grey pixel has no hue to saturate; it only gets lighter or darker.
            const float ns = h < 0 ? s : std::clamp(s + float(saturation), 0.0f, 1.0f);
            // A grey pixel keeps saturation 0, so the hue 0 put in place of -1 has no effect on
            // its colour.
            line[x] = QColor::fromHsvF(h < 0 ? 0 : h, ns, nv).rgb();
        }
    }
    return out;
}

// An unsharp mask on a 3×3 box mean: each channel moves away from its neighbourhood average by
// strength times the difference, so a channel of 100 with mean 90 and strength 0.5 gives 105.
// Reading from in while writing to out keeps already sharpened pixels out of later sums.
QImage sharpen(const QImage &image, double strength) {
    const QImage in = rgb32(image);
    QImage out = in;
    // A zero or negative strength returns the converted copy unchanged.
    if (strength <= 0) return out;
    const int w = in.width(), h = in.height();
    for (int y = 0; y < h; ++y) {
        auto *target = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int sum[3] = {0, 0, 0};
            // Borders repeat the edge pixels, so a flat picture stays flat.
            for (int dy = -1; dy <= 1; ++dy) {
                const auto *row =
                    reinterpret_cast<const QRgb *>(in.constScanLine(std::clamp(y + dy, 0, h - 1)));
                for (int dx = -1; dx <= 1; ++dx) {
                    const QRgb p = row[std::clamp(x + dx, 0, w - 1)];
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                }
            }
            const QRgb p = reinterpret_cast<const QRgb *>(in.constScanLine(y))[x];
            const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
            int r[3];
            for (int i = 0; i < 3; ++i) r[i] = clamp255(c[i] + strength * (c[i] - sum[i] / 9.0));
            target[x] = qRgb(r[0], r[1], r[2]);
        }
    }
    return out;
}

QImage offsetChannels(const QImage &image, const ChannelOffsets &o) {
    QImage out = rgb32(image);
    // All-zero offsets skip the pixel loop, and the result is still the RGB32 copy.
    if (o == ChannelOffsets{}) return out;
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgb(clamp255(qRed(p) + o.red), clamp255(qGreen(p) + o.green),
                           clamp255(qBlue(p) + o.blue));
        }
    }
    return out;
}

}  // namespace pixels

void ImageEdit::setImage(const QImage &image) {
    base_ = rgb32(image);
    offsets_ = {};
    shown_ = base_;
    undo_.clear();
    redo_.clear();
}

void ImageEdit::setOffsets(const ChannelOffsets &offsets) {
    if (offsets == offsets_) return;
    offsets_ = offsets;
    shown_ = pixels::offsetChannels(base_, offsets_);
}

// The rectangle is cut to the bounds of the shown picture, and one lying entirely outside changes
// nothing and returns false. The crop takes the shown pixels, offsets included, as the new base.
bool ImageEdit::crop(const QRect &rect) {
    const QRect inside = rect.intersected(shown_.rect());
    if (inside.isEmpty()) return false;
    apply(shown_.copy(inside));
    return true;
}

// Pushes the current state, drops the oldest entry beyond kHistoryDepth and clears redo, because
// redo no longer follows from the new base. The new base starts with zero offsets.
void ImageEdit::apply(const QImage &next) {
    if (base_.isNull() && next.isNull()) return;
    undo_.push_back(current());
    if (int(undo_.size()) > kHistoryDepth) undo_.erase(undo_.begin());
    redo_.clear();
    restore({next, {}});
}

// Undo and redo each move the current state onto the other stack before restoring, so undo
// followed by redo returns to the same base and offsets.
bool ImageEdit::undo() {
    if (undo_.empty()) return false;
    redo_.push_back(current());
    const State previous = undo_.back();
    undo_.pop_back();
    restore(previous);
    return true;
}

bool ImageEdit::redo() {
    if (redo_.empty()) return false;
    undo_.push_back(current());
    const State next = redo_.back();
    redo_.pop_back();
    restore(next);
    return true;
}

void ImageEdit::restore(const State &state) {
    base_ = state.base;
    offsets_ = state.offsets;
    shown_ = pixels::offsetChannels(base_, offsets_);
}

// Turns a percentage into a clamped 0 to 1 fraction: "150" gives 1.0, "-5" gives 0, and text that
// is not a finite number gives 0.
double percentOf(const QString &text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return 0;
    return std::clamp(v, 0.0, 100.0) / 100.0;
}

}  // namespace qv::students
