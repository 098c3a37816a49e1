#include "students/ui/image_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace qv::students {

namespace {
// Zoom is a percentage, and anything below 1% is raised to it.
constexpr double kMinZoom = 1;  // a zoom of 0 would leave nothing to see
}

// Shows a picture either scaled by a zoom percentage (the widget takes the scaled size) or fitted
// into the widget with its aspect kept and centred. target() gives the picture's rectangle in
// widget coordinates, and toImage() maps widget points back to image pixels. The selection is held
// in image pixels and drawn through that mapping. Mouse drags, when the selection is movable and
// visible, either move it within the picture or draw a new one.
ImageView::ImageView(Scaling scaling, QWidget *parent) : QWidget(parent), scaling_(scaling) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (scaling_ == Scaling::FitWidget)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ImageView::setImage(const QImage &image) {
    image_ = image;
    updateSize();
    update();
}

void ImageView::setZoom(double percent) {
    zoom_ = std::max(percent, kMinZoom);
    updateSize();
    update();
}

double ImageView::fitZoom(const QSize &room) const {
    // Returns the percentage that fits the whole picture into room. A 640x480 picture in 320x300
    // gives min(50, 62.5) = 50.
    if (image_.isNull() || room.isEmpty()) return 100;
    return std::min(100.0 * room.width() / image_.width(), 100.0 * room.height() / image_.height());
}

void ImageView::setSmooth(bool smooth) {
    smooth_ = smooth;
    update();
}

void ImageView::setSelection(const QRect &rect) {
    // Signals only on a real change, so repeated drag steps to the same rectangle stay quiet.
    if (rect == selection_) return;
    selection_ = rect;
    update();
    Q_EMIT selectionChanged(selection_);
}

void ImageView::setSelectionVisible(bool visible) {
    selectionVisible_ = visible;
    update();
}

QSize ImageView::sizeHint() const {
    if (scaling_ == Scaling::Zoom && !image_.isNull()) return image_.size() * (zoom_ / 100.0);
    return {320, 240};
}

void ImageView::updateSize() {
    if (scaling_ != Scaling::Zoom) return;
    // In Zoom mode the widget takes the scaled picture's size, at least 1x1, and updateGeometry
    // tells the layout.
    const QSize s = image_.isNull() ? QSize(1, 1) : (image_.size() * (zoom_ / 100.0));
    resize(s.expandedTo(QSize(1, 1)));
    updateGeometry();
}

QRectF ImageView::target() const {
    if (image_.isNull()) return {};
    if (scaling_ == Scaling::Zoom)
        return QRectF(QPointF(0, 0), QSizeF(image_.size()) * (zoom_ / 100.0));
    // Fit mode scales and centres the picture. A 640x480 picture in a 400x400 widget fills 400x300
    // at (0, 50).
    QSizeF s = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

QPoint ImageView::toImage(const QPointF &p) const {
    const QRectF t = target();
    if (t.isEmpty()) return {};
    // Reverses target(). With the fit example above, the widget point (200, 200) maps to image
    // pixel (320, 240).
    return QPoint(int((p.x() - t.left()) * image_.width() / t.width()),
                  int((p.y() - t.top()) * image_.height() / t.height()));
}

void ImageView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Only fit mode paints a background, to cover the area around the centred picture.
    if (scaling_ == Scaling::FitWidget) painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (image_.isNull()) return;
    const QRectF t = target();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
    painter.drawImage(t, image_);
    if (selectionVisible_ && !selection_.isEmpty()) {
        const double sx = t.width() / image_.width(), sy = t.height() / image_.height();
        // Drawn inside its last row and column, so a frame on the picture's edge shows.
        const QRectF r(t.left() + selection_.x() * sx, t.top() + selection_.y() * sy,
                       selection_.width() * sx - 1, selection_.height() * sy - 1);
        // Dashed black over solid white stays visible on light and dark pictures.
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(r);
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(r);
    }
}

void ImageView::mousePressEvent(QMouseEvent *event) {
    if (!movable_ || !selectionVisible_ || image_.isNull() || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragStart_ = toImage(event->position());
    dragFrom_ = selection_;
    // A press inside the selection moves it, and a press elsewhere starts a new rectangle from
    // that pixel.
    drag_ = selection_.contains(dragStart_) ? Drag::Move : Drag::Draw;
}

void ImageView::mouseMoveEvent(QMouseEvent *event) {
    if (drag_ == Drag::None) return QWidget::mouseMoveEvent(event);
    const QRect bounds = image_.rect();
    QPoint at = toImage(event->position());
    // The bounds are inclusive of width and height, so a drawn rectangle can reach the picture's
    // far edge.
    at.setX(std::clamp(at.x(), 0, bounds.width()));
    at.setY(std::clamp(at.y(), 0, bounds.height()));
    if (drag_ == Drag::Move) {
        QRect moved = dragFrom_.translated(at - dragStart_);
        // Kept inside the picture, so a cut always gets the whole frame.
        moved.moveLeft(std::clamp(moved.left(), 0, std::max(0, bounds.width() - moved.width())));
        moved.moveTop(std::clamp(moved.top(), 0, std::max(0, bounds.height() - moved.height())));
        setSelection(moved);
    } else {
        setSelection(QRect(dragStart_, at).normalized());
    }
}

void ImageView::mouseReleaseEvent(QMouseEvent *event) {
    if (drag_ == Drag::None) return QWidget::mouseReleaseEvent(event);
    // Ends the move or draw. The selection keeps the last rectangle set while dragging.
    drag_ = Drag::None;
}

}  // namespace qv::students
