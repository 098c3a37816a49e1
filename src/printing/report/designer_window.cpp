/*
 * Shows a DesignerModel as an editable page and routes every user action into the model's calls.
 * DesignCanvas paints each band as a caption strip over a white area with its items. It turns
 * clicks, drags and arrow keys into selection, move and resize calls, and emits changed or
 * selectionChanged. DesignerWindow owns the model and hands the canvas a reference to it, so the
 * model must stay in place for the window's lifetime. After each edit, changed() relayouts the
 * canvas, refills the property panel and refreshes the undo button and title; panel edits flow
 * back through applyPanel.
 */
#include "printing/report/designer_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "printing/report/report_data.h"

namespace qv::report {

namespace {

// How an item looks in the designer: fields and expressions show what they print.
Primitive designPrimitive(const Item &it, const FontStyle &base) {
    // Copies the item's layout and style unchanged; only the switch below alters what each kind
    // shows, so the designer places text exactly where a printed page would.
    Primitive p;
    p.rectMm = it.rectMm;
    p.font = it.font.value_or(base);
    p.align = it.align;
    p.valign = it.valign;
    p.wrap = it.wrap;
    p.fit = it.fit;
    p.borders = it.borders;
    p.penMm = it.penMm;
    p.color = it.color;
    switch (it.kind) {
        case ItemKind::Text:
        case ItemKind::Expression:
            p.text = it.text;
            break;
        case ItemKind::Field:
            // A field shows its column name in brackets, e.g. column "name" is drawn as "[name]",
            // because no row data is read while designing.
            p.text = QLatin1Char('[') + it.text + QLatin1Char(']');
            break;
        case ItemKind::Line:
            p.kind = Primitive::Kind::Line;
            break;
        case ItemKind::Box:
            // A box is drawn with all four borders whatever its own borders say.
            p.borders = border::All;
            break;
        case ItemKind::Image:
            // An image is shown as centred grey placeholder text naming its source instead of
            // loading a picture.
            p.text = QStringLiteral("图像[%1]").arg(it.text);
            p.align = HAlign::Center;
            p.color = QColor(0x60, 0x60, 0x60);
            break;
    }
    return p;
}

// Each entry is a comma-separated family list for one choice; the font box is editable, so other
// families can also be typed.
const QStringList kFamilies = {
    QStringLiteral("宋体,SimSun,Noto Serif CJK SC"),
    QStringLiteral("黑体,SimHei,Noto Sans CJK SC"),
    QStringLiteral("楷体,KaiTi,AR PL UKai CN,Noto Serif CJK SC"),
    QStringLiteral("Noto Serif CJK SC"),
    QStringLiteral("Noto Sans CJK SC"),
};

}  // namespace

DesignCanvas::DesignCanvas(DesignerModel &model, QWidget *parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("designCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Sizes the widget to the template at the default scale before it is first shown.
    relayout();
}

void DesignCanvas::setScale(double pxPerMm) {
    // Keeps the scale between 1 and 20 pixels per millimetre, whatever the zoom box asks for.
    pxPerMm_ = std::clamp(pxPerMm, 1.0, 20.0);
    relayout();
}

void DesignCanvas::relayout() {
    // Widget size is the page in pixels plus a kOriginPx margin on each side, e.g. 180 mm by 100
    // mm at 4 px/mm gives 744 by 424 pixels.
    resize(int(model_.canvasWidthMm() * pxPerMm_) + 2 * kOriginPx,
           int(model_.canvasHeightMm() * pxPerMm_) + 2 * kOriginPx);
    update();
}

QPointF DesignCanvas::toWidget(const QPointF &mm) const {
    // The inverse of toMm; both shift by the same kOriginPx margin, so a point survives a round
    // trip.
    return QPointF(kOriginPx + mm.x() * pxPerMm_, kOriginPx + mm.y() * pxPerMm_);
}

QPointF DesignCanvas::toMm(const QPointF &px) const {
    return QPointF((px.x() - kOriginPx) / pxPerMm_, (px.y() - kOriginPx) / pxPerMm_);
}

void DesignCanvas::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xa0, 0xa4, 0xaa));
    const ReportTemplate &t = model_.tmpl();
    auto widgetRect = [this](const QRectF &mm) {
        return QRectF(toWidget(mm.topLeft()), toWidget(mm.bottomRight()));
    };
    QFont captionFont = font();
    // Caption text takes 60% of the strip's pixel height, at least 9 px: at 4 px/mm that is 5 × 4
    // × 0.6 = 12 px.
    captionFont.setPixelSize(std::max(9, int(DesignerModel::kCaptionMm * pxPerMm_ * 0.6)));
    for (int b = 0; b < int(t.bands.size()); ++b) {
        const Band &band = t.bands[std::size_t(b)];
        const QRectF caption = widgetRect(model_.captionArea(b));
        // The band is highlighted only when it is selected without an item, so a selected item is
        // not also shown as a selected band.
        const bool bandSelected = model_.selection().band == b && !model_.selection().hasItem();
        p.fillRect(caption, bandSelected ? QColor(0xb8, 0xcc, 0xee) : QColor(0xd8, 0xdd, 0xe6));
        QString title = bandCaption(band.kind);
        if (!band.table.isEmpty()) title += QStringLiteral("：") + band.table;
        if (!band.groupBy.isEmpty()) title += QStringLiteral("  分组：") + band.groupBy;
        title += QStringLiteral("  高%1mm").arg(band.heightMm);
        p.setFont(captionFont);
        p.setPen(Qt::black);
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, title);

        const QRectF area = widgetRect(model_.bandArea(b));
        p.fillRect(area, Qt::white);
        p.save();
        p.translate(area.topLeft());
        // Items are drawn in band-local coordinates; this scale makes kUnitsPerMm painter units
        // cover one millimetre of pxPerMm_ pixels.
        p.scale(pxPerMm_ / kUnitsPerMm, pxPerMm_ / kUnitsPerMm);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        for (const Item &it : band.items) painter_.paintPrimitive(p, designPrimitive(it, t.font));
        // Restores widget pixel coordinates, which the outlines below use.
        p.restore();
        // Borderless items get a faint outline so they can be found and picked.
        p.setPen(QPen(QColor(0x90, 0xb0, 0xd0), 1, Qt::DotLine));
        for (int i = 0; i < int(band.items.size()); ++i) {
            const Item &it = band.items[std::size_t(i)];
            // Lines and boxes are skipped because they already draw visible strokes.
            if (it.borders == border::None && it.kind != ItemKind::Line && it.kind != ItemKind::Box)
                p.drawRect(widgetRect(model_.itemArea(b, i)));
        }
    }
    // Drawn after every band, so the selection frame is never covered by a later band's painting.
    if (const auto &s = model_.selection(); s.hasItem()) {
        const QRectF r = widgetRect(model_.itemArea(s.band, s.item));
        p.setPen(QPen(QColor(0x20, 0x60, 0xe0), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(-1, -1, 1, 1));
        // An 8 px square centred on the bottom-right corner is the resize handle that
        // onResizeHandle tests with a 6 px tolerance.
        p.fillRect(QRectF(r.bottomRight() - QPointF(4, 4), QSizeF(8, 8)), QColor(0x20, 0x60, 0xe0));
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent *event) {
    // Takes focus so that the arrow, Delete and undo keys that follow reach this widget.
    setFocus();
    if (event->button() != Qt::LeftButton) return;
    const QPointF mm = toMm(event->position());
    drag_ = Drag::None;
    // The handle is tested before hit testing, so grabbing the selected item's corner resizes it
    // even when another item overlaps the spot. 6 px becomes 1.5 mm at 4 px/mm.
    if (model_.onResizeHandle(mm, 6 / pxPerMm_)) {
        drag_ = Drag::Resize;
    } else {
        model_.select(model_.hitTest(mm));
        // Pressing on a band or empty space selects without starting a drag; only an item can be
        // moved.
        if (model_.selection().hasItem()) drag_ = Drag::Move;
        Q_EMIT selectionChanged();
    }
    if (drag_ != Drag::None) {
        pressMm_ = mm;
        // Moves are measured from this press point and start rectangle, not step by step, so each
        // move event sets an absolute position.
        startRect_ = model_.selectedItem()->rectMm;
        // Opens the single undo step that every later dragSelectedTo call in this drag shares.
        model_.beginDrag();
    }
    update();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event) {
    const QPointF mm = toMm(event->position());
    if (drag_ == Drag::None) {
        // Mouse tracking lets moves arrive with no button held, which keeps the cursor showing
        // whether it sits over the handle.
        setCursor(model_.onResizeHandle(mm, 6 / pxPerMm_) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
        return;
    }
    const QPointF d = mm - pressMm_;
    QRectF r = startRect_;
    // Example: press at (10, 5) mm, now at (13, 4) mm, so d is (3, −1). A move shifts the start
    // rect right 3 and up 1; a resize adds 3 to its width and −1 to its height.
    if (drag_ == Drag::Move)
        r.translate(d);
    else
        r.setSize(QSizeF(r.width() + d.x(), r.height() + d.y()));
    model_.dragSelectedTo(r);
    Q_EMIT changed();
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *) {
    if (drag_ == Drag::None) return;
    drag_ = Drag::None;
    // Closes the drag's undo step; a click that never moved reaches here too.
    model_.endDrag();
    Q_EMIT changed();
    update();
}

void DesignCanvas::keyPressEvent(QKeyEvent *event) {
    // Arrows step 0.5 mm, or 0.1 mm with Ctrl; Shift turns the step into a change of width and
    // height instead of position.
    const double step = event->modifiers() & Qt::ControlModifier ? 0.1 : 0.5;
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    double dx = 0, dy = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            dx = -step;
            break;
        case Qt::Key_Right:
            dx = step;
            break;
        case Qt::Key_Up:
            dy = -step;
            break;
        case Qt::Key_Down:
            dy = step;
            break;
        // Delete and undo act whether or not an item is selected; the model decides what happens
        // without a selection.
        case Qt::Key_Delete:
            model_.deleteSelected();
            Q_EMIT changed();
            update();
            return;
        default:
            // Undo is a platform key sequence rather than one key, so it is matched here and not
            // as a case label.
            if (event->matches(QKeySequence::Undo)) {
                model_.undo();
                Q_EMIT changed();
                update();
                return;
            }
            // Keys the canvas does not handle go on to the base class.
            QWidget::keyPressEvent(event);
            return;
    }
    // Arrow keys with no selected item change nothing and emit no signal.
    if (!model_.selection().hasItem()) return;
    if (resize)
        model_.resizeSelected(dx, dy);
    else
        model_.moveSelected(dx, dy);
    Q_EMIT changed();
    update();
}

QPushButton *DesignerWindow::button(const char *name, const QString &text) {
    auto *b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    // Toolbar buttons never take focus, so clicking one leaves the canvas receiving arrow keys.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

DesignerWindow::DesignerWindow(AppContext &context, DesignerModel model, QWidget *parent)
    : QDialog(parent), ctx_(context), model_(std::move(model)) {
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1180, 800);

    auto *top = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    top->addLayout(bar);
    const std::pair<const char *, QString> buttons[] = {
        {"saveButton", QStringLiteral("保存")},
        {"undoButton", QStringLiteral("撤销")},
        {"addTextButton", QStringLiteral("添加文本")},
        {"addExprButton", QStringLiteral("添加表达式")},
        {"addLineButton", QStringLiteral("添加线条")},
        {"addBoxButton", QStringLiteral("添加方框")},
        {"addImageButton", QStringLiteral("添加图像")},
        {"deleteButton", QStringLiteral("删除")},
    };
    // Indexed in step with buttons above. Save has no entry because it returns bool, which this
    // member-pointer type cannot hold, so the loop connects it through a lambda.
    void (DesignerWindow::*const actions[])() = {
        nullptr,
        &DesignerWindow::undo,
        &DesignerWindow::addText,
        &DesignerWindow::addExpression,
        &DesignerWindow::addLine,
        &DesignerWindow::addBox,
        &DesignerWindow::addImage,
        &DesignerWindow::deleteItem,
    };
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        QPushButton *b = button(buttons[i].first, buttons[i].second);
        bar->addWidget(b);
        if (i == 0)
            connect(b, &QPushButton::clicked, this, [this] { save(); });
        else
            connect(b, &QPushButton::clicked, this, actions[i]);
        // Kept so changed() can enable it only while the model has something to undo.
        if (i == 1) undoButton_ = b;
    }
    bar->addStretch();
    auto *zoom = new QComboBox(this);
    zoom->setObjectName(QStringLiteral("zoomBox"));
    zoom->addItems({QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                    QStringLiteral("150%"), QStringLiteral("200%")});
    // Starts at 100%, which matches the scale set below.
    zoom->setCurrentIndex(2);
    bar->addWidget(zoom);
    QPushButton *close = button("closeButton", QStringLiteral("关闭"));
    bar->addWidget(close);
    connect(close, &QPushButton::clicked, this, &DesignerWindow::reject);

    auto *body = new QHBoxLayout;
    top->addLayout(body, 1);
    scroll_ = new QScrollArea(this);
    scroll_->setBackgroundRole(QPalette::Dark);
    // Created without a parent; setWidget below gives the scroll area ownership.
    canvas_ = new DesignCanvas(model_);
    // One inch is 25.4 mm, so 96 logical dpi gives about 3.78 px/mm at 100%.
    canvas_->setScale(logicalDpiX() / 25.4);
    scroll_->setWidget(canvas_);
    body->addWidget(scroll_, 1);
    connect(zoom, &QComboBox::activated, this, [this, zoom](int i) {
        // chopped(1) drops the "%", so "150%" at 96 dpi gives 3.78 × 150 / 100 ≈ 5.67 px/mm.
        canvas_->setScale(logicalDpiX() / 25.4 * zoom->itemText(i).chopped(1).toDouble() / 100);
    });

    auto *panel = new QVBoxLayout;
    body->addLayout(panel);
    auto *props = new QGroupBox(QStringLiteral("属性"), this);
    props->setFixedWidth(300);
    panel->addWidget(props);
    auto *form = new QFormLayout(props);
    selectionLabel_ = new QLabel(this);
    selectionLabel_->setObjectName(QStringLiteral("selectionLabel"));
    form->addRow(selectionLabel_);
    textEdit_ = new QLineEdit(this);
    textEdit_->setObjectName(QStringLiteral("textEdit"));
    form->addRow(QStringLiteral("文本/字段"), textEdit_);
    formatEdit_ = new QLineEdit(this);
    formatEdit_->setObjectName(QStringLiteral("formatEdit"));
    formatEdit_->setPlaceholderText(QStringLiteral("0.00 或 yyyy年MM月dd日"));
    form->addRow(QStringLiteral("格式"), formatEdit_);
    auto spin = [this](const char *name, double min, double max) {
        auto *s = new QDoubleSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(min, max);
        s->setDecimals(1);
        s->setSingleStep(0.5);
        s->setSuffix(QStringLiteral(" mm"));
        return s;
    };
    x_ = spin("xSpin", -500, 1000);
    y_ = spin("ySpin", -500, 1000);
    // Width and height accept negative values here; the model receives whatever the panel holds.
    w_ = spin("wSpin", -1000, 1000);
    h_ = spin("hSpin", -1000, 1000);
    form->addRow(QStringLiteral("左"), x_);
    form->addRow(QStringLiteral("上"), y_);
    form->addRow(QStringLiteral("宽"), w_);
    form->addRow(QStringLiteral("高"), h_);
    fontBox_ = new QComboBox(this);
    fontBox_->setObjectName(QStringLiteral("fontBox"));
    fontBox_->setEditable(true);
    fontBox_->addItems(kFamilies);
    form->addRow(QStringLiteral("字体"), fontBox_);
    size_ = new QDoubleSpinBox(this);
    size_->setObjectName(QStringLiteral("sizeSpin"));
    // Font size runs from 4 to 72 points.
    size_->setRange(4, 72);
    size_->setDecimals(1);
    size_->setSuffix(QStringLiteral(" 磅"));
    form->addRow(QStringLiteral("字号"), size_);
    auto check = [this](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    bold_ = check("boldCheck", QStringLiteral("粗体"));
    italic_ = check("italicCheck", QStringLiteral("斜体"));
    underline_ = check("underlineCheck", QStringLiteral("下划线"));
    auto *styleRow = new QHBoxLayout;
    styleRow->addWidget(bold_);
    styleRow->addWidget(italic_);
    styleRow->addWidget(underline_);
    form->addRow(styleRow);
    align_ = new QComboBox(this);
    align_->setObjectName(QStringLiteral("alignBox"));
    align_->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    valign_ = new QComboBox(this);
    valign_->setObjectName(QStringLiteral("valignBox"));
    valign_->addItems({QStringLiteral("顶端"), QStringLiteral("垂直居中"), QStringLiteral("底端")});
    form->addRow(QStringLiteral("水平"), align_);
    form->addRow(QStringLiteral("垂直"), valign_);
    left_ = check("borderLeft", QStringLiteral("左"));
    top_ = check("borderTop", QStringLiteral("上"));
    right_ = check("borderRight", QStringLiteral("右"));
    bottom_ = check("borderBottom", QStringLiteral("下"));
    auto *borderRow = new QHBoxLayout;
    for (QCheckBox *c : {left_, top_, right_, bottom_}) borderRow->addWidget(c);
    form->addRow(QStringLiteral("边框"), borderRow);
    wrap_ = check("wrapCheck", QStringLiteral("自动换行"));
    fit_ = check("fitCheck", QStringLiteral("缩小字体填充"));
    auto *textRow = new QHBoxLayout;
    textRow->addWidget(wrap_);
    textRow->addWidget(fit_);
    form->addRow(textRow);
    // Band height uses the same spin helper, limited to 0–1000 mm.
    bandHeight_ = spin("bandHeightSpin", 0, 1000);
    form->addRow(QStringLiteral("区域高度"), bandHeight_);

    auto *fields = new QGroupBox(QStringLiteral("字段"), this);
    fields->setFixedWidth(300);
    panel->addWidget(fields, 1);
    auto *fieldLayout = new QVBoxLayout(fields);
    columns_ = new QListWidget(this);
    columns_->setObjectName(QStringLiteral("columnList"));
    fieldLayout->addWidget(columns_);
    QPushButton *addField = button("addFieldButton", QStringLiteral("添加字段"));
    fieldLayout->addWidget(addField);
    connect(addField, &QPushButton::clicked, this, &DesignerWindow::addField);
    connect(columns_, &QListWidget::itemDoubleClicked, this, &DesignerWindow::addField);

    for (QLineEdit *e : {textEdit_, formatEdit_})
        connect(e, &QLineEdit::editingFinished, this, &DesignerWindow::applyPanel);
    // Every panel widget edits the selected item through applyPanel; updating_ stops these signals
    // from firing edits while updatePanel fills them.
    for (QDoubleSpinBox *s : {x_, y_, w_, h_, size_})
        connect(s, &QDoubleSpinBox::valueChanged, this, &DesignerWindow::applyPanel);
    for (QCheckBox *c : {bold_, italic_, underline_, left_, top_, right_, bottom_, wrap_, fit_})
        connect(c, &QCheckBox::toggled, this, &DesignerWindow::applyPanel);
    for (QComboBox *c : {align_, valign_, fontBox_})
        connect(c, &QComboBox::currentIndexChanged, this, &DesignerWindow::applyPanel);
    // Typing a family not in the list changes only the text, so finishing the edit also applies
    // it.
    connect(fontBox_->lineEdit(), &QLineEdit::editingFinished, this, &DesignerWindow::applyPanel);
    // Band height goes straight to the model because it edits the band, not an item.
    connect(bandHeight_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (updating_ || !model_.selection().hasBand()) return;
        model_.setBandHeight(v);
        changed();
    });

    connect(canvas_, &DesignCanvas::changed, this, &DesignerWindow::changed);
    connect(canvas_, &DesignCanvas::selectionChanged, this, &DesignerWindow::updatePanel);
    // Fills the panel, undo button and title for the freshly opened model.
    changed();
}

void DesignerWindow::changed() {
    // Band heights and counts can change the canvas height, so the canvas is resized after each
    // change.
    canvas_->relayout();
    updatePanel();
    undoButton_->setEnabled(model_.canUndo());
    // The title gets a " *" after the file name while the template differs from the last save.
    setWindowTitle(QStringLiteral("报表设计 - %1%2")
                       .arg(QFileInfo(model_.path()).fileName(),
                            model_.isModified() ? QStringLiteral(" *") : QString()));
}

void DesignerWindow::fillColumns() {
    const QString table = model_.selectedTable();
    // The list is rebuilt only when the selected table changes. An empty list is asked for again
    // each time, so a table that gave no columns is queried once more.
    if (table == columnsOf_ && columns_->count() > 0) return;
    columnsOf_ = table;
    // Clearing also drops the list's current item, which addField and addImage read.
    columns_->clear();
    if (!table.isEmpty()) columns_->addItems(tableColumns(ctx_.local(), table));
}

void DesignerWindow::updatePanel() {
    updating_ = true;
    fillColumns();
    const Band *band = model_.selectedBand();
    const Item *it = model_.selectedItem();
    // Indexed by the item kind's enum value, so the order here has to follow ItemKind.
    static const char *kinds[] = {"文本", "字段", "表达式", "线条", "方框", "图像"};
    if (it)
        selectionLabel_->setText(bandCaption(band->kind) + QStringLiteral(" · ") +
                                 QString::fromUtf8(kinds[int(it->kind)]));
    else
        selectionLabel_->setText(band ? bandCaption(band->kind) : QStringLiteral("未选择"));
    const bool hasItem = it != nullptr;
    for (QWidget *w : std::initializer_list<QWidget *>{
             textEdit_, formatEdit_, x_, y_, w_, h_, fontBox_, size_, bold_, italic_, underline_,
             align_, valign_, left_, top_, right_, bottom_, wrap_, fit_})
        w->setEnabled(hasItem);
    // Band height is editable whenever a band is selected, even with no item; with no band it
    // shows 0.
    bandHeight_->setEnabled(band != nullptr);
    bandHeight_->setValue(band ? band->heightMm : 0);
    if (it) {
        // An item without its own font shows the template font, so the panel always has values to
        // show.
        const FontStyle f = it->font.value_or(model_.tmpl().font);
        textEdit_->setText(it->text);
        // Lines and boxes have no text, so their text box stays disabled.
        textEdit_->setEnabled(it->kind != ItemKind::Line && it->kind != ItemKind::Box);
        formatEdit_->setText(it->format);
        x_->setValue(it->rectMm.x());
        y_->setValue(it->rectMm.y());
        w_->setValue(it->rectMm.width());
        h_->setValue(it->rectMm.height());
        fontBox_->setCurrentText(f.family);
        size_->setValue(f.sizePt);
        bold_->setChecked(f.bold);
        italic_->setChecked(f.italic);
        underline_->setChecked(f.underline);
        // The combo indexes are taken as the enum values, so both combos must list their entries
        // in HAlign and VAlign order.
        align_->setCurrentIndex(int(it->align));
        valign_->setCurrentIndex(int(it->valign));
        left_->setChecked(it->borders & border::Left);
        top_->setChecked(it->borders & border::Top);
        right_->setChecked(it->borders & border::Right);
        bottom_->setChecked(it->borders & border::Bottom);
        wrap_->setChecked(it->wrap);
        fit_->setChecked(it->fit);
    }
    updating_ = false;
}

void DesignerWindow::applyPanel() {
    // Ignores signals raised while updatePanel fills the widgets and does nothing without a
    // selected item.
    if (updating_ || !model_.selectedItem()) return;
    // Starts from a copy of the item, so fields the panel does not show are kept.
    Item wanted = *model_.selectedItem();
    // Lines and boxes keep their existing text, which the disabled text box would otherwise
    // overwrite.
    if (wanted.kind != ItemKind::Line && wanted.kind != ItemKind::Box)
        wanted.text = textEdit_->text();
    wanted.format = formatEdit_->text().trimmed();
    wanted.rectMm = QRectF(x_->value(), y_->value(), w_->value(), h_->value());
    FontStyle f;
    f.family = fontBox_->currentText().trimmed();
    // A cleared family box falls back to the template's family instead of an empty name.
    if (f.family.isEmpty()) f.family = model_.tmpl().font.family;
    f.sizePt = size_->value();
    f.bold = bold_->isChecked();
    f.italic = italic_->isChecked();
    f.underline = underline_->isChecked();
    // Any panel edit gives the item an explicit font, even if only its position changed.
    wanted.font = f;
    wanted.align = HAlign(align_->currentIndex());
    wanted.valign = VAlign(valign_->currentIndex());
    wanted.borders =
        (left_->isChecked() ? border::Left : 0u) | (top_->isChecked() ? border::Top : 0u) |
        (right_->isChecked() ? border::Right : 0u) | (bottom_->isChecked() ? border::Bottom : 0u);
    wanted.wrap = wrap_->isChecked();
    wanted.fit = fit_->isChecked();
    // Compare after the model's own tidying, so an unchanged panel adds no undo step.
    Item current = *model_.selectedItem();
    // An item inheriting the template font is compared with that font filled in, as the panel
    // showed it.
    if (!current.font) current.font = model_.tmpl().font;
    if (wanted == current) return;
    // Replaces the whole item in one undo step.
    model_.editSelected([&wanted](Item &i) { i = wanted; });
    changed();
}

bool DesignerWindow::save() {
    // On failure the message is shown and false tells reject to keep the dialog open.
    if (auto s = model_.save(); !s) {
        ctx_.ui.warn(this, s.message);
        return false;
    }
    changed();
    return true;
}

void DesignerWindow::undo() {
    model_.undo();
    changed();
}

namespace {
Item newItem(ItemKind kind, const QString &text, double w, double h) {
    Item i;
    i.kind = kind;
    i.text = text;
    // New items sit 2 mm from the left and 1 mm from the top of the band with the given size; a
    // line's zero height makes it horizontal.
    i.rectMm = QRectF(2, 1, w, h);
    return i;
}
}  // namespace

void DesignerWindow::addText() {
    model_.addItem(newItem(ItemKind::Text, QStringLiteral("文本"), 30, 6));
    changed();
}

void DesignerWindow::addExpression() {
    // The default expression text contains [page] and [pages] placeholders.
    model_.addItem(newItem(ItemKind::Expression, QStringLiteral("第[page]页 共[pages]页"), 40, 6));
    changed();
}

void DesignerWindow::addLine() {
    model_.addItem(newItem(ItemKind::Line, QString(), 40, 0));
    changed();
}

void DesignerWindow::addBox() {
    model_.addItem(newItem(ItemKind::Box, QString(), 30, 10));
    changed();
}

void DesignerWindow::addImage() {
    const QListWidgetItem *column = columns_->currentItem();
    // The current column, if any, names the image source; otherwise the text falls back to "xp".
    // The item is placed at 26 by 32 mm.
    model_.addItem(
        newItem(ItemKind::Image, column ? column->text() : QStringLiteral("xp"), 26, 32));
    changed();
}

void DesignerWindow::addField() {
    const QListWidgetItem *column = columns_->currentItem();
    // Without a current column, neither the button nor a double-click adds anything.
    if (!column) return;
    model_.addField(column->text());
    changed();
}

void DesignerWindow::deleteItem() {
    model_.deleteSelected();
    changed();
}

void DesignerWindow::reject() {
    // Unsaved changes prompt a question. Answering yes and then failing to save keeps the dialog
    // open; answering no closes it and discards the changes.
    if (model_.isModified() && ctx_.ui.ask(this, QStringLiteral("报表模板已修改，是否保存？")) &&
        !save())
        return;
    QDialog::reject();
}

}  // namespace qv::report
