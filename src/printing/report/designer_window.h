#pragma once
// The report designer: the template's bands and items on a page at scale; items are
// selected, moved and resized with the mouse or the arrow keys (Shift resizes, Ctrl
// takes small steps), edited in the panel beside the page, added from the band
// table's column list, deleted and undone; "保存" writes the template file.

#include <QDialog>
#include <QWidget>

#include "printing/report/designer_model.h"
#include "printing/report/render.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;

namespace qv {
struct AppContext;
}

namespace qv::report {

class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOriginPx = 12;

    explicit DesignCanvas(DesignerModel &model, QWidget *parent = nullptr);
    void setScale(double pxPerMm);
    double scale() const { return pxPerMm_; }
    // Widget position of a designer point, and back.
    QPointF toWidget(const QPointF &mm) const;
    QPointF toMm(const QPointF &px) const;
    void relayout();

Q_SIGNALS:
    void changed();  // the template changed
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, Move, Resize };
    DesignerModel &model_;
    PagePainter painter_;
    double pxPerMm_ = 4;
    Drag drag_ = Drag::None;
    QPointF pressMm_;
    QRectF startRect_;
};

class DesignerWindow : public QDialog {
    Q_OBJECT
public:
    DesignerWindow(AppContext &context, DesignerModel model, QWidget *parent = nullptr);

    DesignerModel &model() { return model_; }
    DesignCanvas *canvas() const { return canvas_; }

    // The buttons.
    bool save();
    void undo();
    void addText();
    void addExpression();
    void addLine();
    void addBox();
    void addImage();
    void addField();
    void deleteItem();

protected:
    void reject() override;

private:
    void updatePanel();
    void fillColumns();
    void applyPanel();
    void changed();
    QPushButton *button(const char *name, const QString &text);

    AppContext &ctx_;
    DesignerModel model_;
    DesignCanvas *canvas_;
    QScrollArea *scroll_;
    QString columnsOf_;
    bool updating_ = false;

    QLabel *selectionLabel_;
    QLineEdit *textEdit_;
    QLineEdit *formatEdit_;
    QDoubleSpinBox *x_, *y_, *w_, *h_;
    QComboBox *fontBox_;
    QDoubleSpinBox *size_;
    QCheckBox *bold_, *italic_, *underline_;
    QComboBox *align_, *valign_;
    QCheckBox *left_, *top_, *right_, *bottom_;
    QCheckBox *wrap_, *fit_;
    QDoubleSpinBox *bandHeight_;
    QListWidget *columns_;
    QPushButton *undoButton_;
};

}  // namespace qv::report
