#pragma once
// The photo editor's picture and its history, free of widgets: brightness steps, HSV
// saturation and value, sharpening, colour channel offsets and cropping, each undoable.
//
// The channel offsets are a live adjustment of the picture on show; the next
// processing step works on what the operator sees, so it takes the offsets into the
// new picture and sets them back to 0. Undo restores both the picture and the offsets
// it had.

#include <QImage>
#include <QRect>
#include <vector>

namespace qv::students {

struct ChannelOffsets {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const ChannelOffsets &) const = default;
};

// Pixel operations, each returning a new picture in Format_RGB32.
namespace pixels {
QImage addBrightness(const QImage &image, int delta);
// Adds to saturation and value in the HSV model (0..1 each); grey pixels keep no hue.
QImage adjustHsv(const QImage &image, double saturation, double value);
// Unsharp mask over a 3x3 neighbourhood; strength 0 leaves the picture as it is.
QImage sharpen(const QImage &image, double strength);
QImage offsetChannels(const QImage &image, const ChannelOffsets &offsets);
}  // namespace pixels

class ImageEdit {
public:
    // One step of "灰暗" / "变白".
    static constexpr int kBrightnessStep = 20;
    // Undo reaches this many steps back; photos are small, but a session can be long.
    static constexpr int kHistoryDepth = 30;

    // A new picture; the history starts again.
    void setImage(const QImage &image);
    bool isNull() const { return base_.isNull(); }
    // The picture as shown: the last processed picture with the channel offsets.
    const QImage &picture() const { return shown_; }
    const ChannelOffsets &offsets() const { return offsets_; }

    void setOffsets(const ChannelOffsets &offsets);
    void darken() { apply(pixels::addBrightness(shown_, -kBrightnessStep)); }
    void lighten() { apply(pixels::addBrightness(shown_, kBrightnessStep)); }
    void adjustHsv(double saturation, double value) {
        apply(pixels::adjustHsv(shown_, saturation, value));
    }
    void sharpen(double strength) { apply(pixels::sharpen(shown_, strength)); }
    // Keeps the part of the picture inside rect; false when nothing of it is inside.
    bool crop(const QRect &rect);
    // Replaces the picture as one undoable step (a reloaded or cut file).
    void replace(const QImage &image) { apply(image.convertToFormat(QImage::Format_RGB32)); }

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    bool undo();
    bool redo();

private:
    struct State {
        QImage base;
        ChannelOffsets offsets;
    };
    void apply(const QImage &next);
    void restore(const State &state);
    State current() const { return {base_, offsets_}; }

    QImage base_;
    ChannelOffsets offsets_;
    QImage shown_;
    std::vector<State> undo_;
    std::vector<State> redo_;
};

// Text of a "(0..100)" box as a fraction: non-numbers count as 0, values are held
// within 0..100.
double percentOf(const QString &text);

}  // namespace qv::students
