#pragma once
// A picture with an optional selection rectangle in picture coordinates, shown either
// fitted into the widget (the camera's live view) or at a zoom for a scroll area (the
// photo editor, where the operator may drag the selection to another place).

#include <QImage>
#include <QRect>
#include <QWidget>

namespace qv::students {

class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class Scaling { FitWidget, Zoom };

    explicit ImageView(Scaling scaling, QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return image_; }
    void clear() { setImage({}); }

    // Zoom scaling only: percent of the picture's size; the widget takes that size.
    void setZoom(double percent);
    double zoom() const { return zoom_; }
    // The zoom at which the whole picture fits into a room of this size.
    double fitZoom(const QSize &room) const;
    // Smooth (filtered) or plain scaling of the picture.
    void setSmooth(bool smooth);
    bool smooth() const { return smooth_; }

    void setSelection(const QRect &rect);
    const QRect &selection() const { return selection_; }
    void setSelectionVisible(bool visible);
    bool selectionVisible() const { return selectionVisible_; }
    // Whether the mouse moves the selection (inside it) or draws a new one (outside).
    void setSelectionMovable(bool movable) { movable_ = movable; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void selectionChanged(const QRect &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF target() const;  // where the picture is drawn
    QPoint toImage(const QPointF &widgetPoint) const;
    void updateSize();

    Scaling scaling_;
    QImage image_;
    double zoom_ = 100;
    bool smooth_ = false;
    QRect selection_;
    bool selectionVisible_ = false;
    bool movable_ = false;
    enum class Drag { None, Move, Draw } drag_ = Drag::None;
    QPoint dragStart_;
    QRect dragFrom_;
};

}  // namespace qv::students
