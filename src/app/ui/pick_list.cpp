#include "app/ui/pick_list.h"
#include "app/ui/fit_columns.h"
#include "app/ui/named_button.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include "app/app_context.h"

namespace qv {

PickList::PickList(AppContext &context, PickListConfig config, QWidget *parent)
    : QDialog(parent), ctx_(context), config_(std::move(config)) {
    setObjectName(config_.className);
    setWindowTitle(config_.caption);

    model_ = new QSqlQueryModel(this);
    proxy_ = new GridProxy(this);
    QList<GridColumn> columns = config_.columns;
    for (const QString &hidden : config_.hiddenColumns) {
        const bool listed = std::any_of(columns.cbegin(), columns.cend(), [&](const GridColumn &c) {
            return c.name.compare(hidden, Qt::CaseInsensitive) == 0;
        });
        if (!listed) columns << GridColumn{hidden, {}};
    }
    proxy_->setColumns(columns);
    proxy_->setSourceModel(model_);

    searchField_ = new QLineEdit(this);
    searchField_->setObjectName(QStringLiteral("Edit1"));
    searchButton_ = namedButton(this, "SearchButton", config_.searchCaption);
    chooseButton_ = namedButton(this, "ChooseButton", config_.chooseCaption);
    backButton_ = namedButton(this, "BackButton", config_.backCaption);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setModel(proxy_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->horizontalHeader()->setDefaultSectionSize(120);
    grid_->installEventFilter(this);
    if (config_.wheelMovesRow) installWheelAsArrowKeys(grid_);

    auto *searchRow = new QHBoxLayout;
    for (int i = 0; i < config_.labels.size(); ++i) {
        auto *label = new QLabel(config_.labels.at(i), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        if (i == 1) searchRow->addWidget(searchField_, 1);
        searchRow->addWidget(label);
    }
    if (config_.labels.size() < 2) searchRow->addWidget(searchField_, 1);
    searchRow->addWidget(searchButton_);

    auto *buttonRow = new QHBoxLayout;
    if (config_.source.deletes()) {
        deleteButton_ = namedButton(this, "DeleteButton", QStringLiteral("删除"));
        buttonRow->addWidget(deleteButton_);
        connect(deleteButton_, &QPushButton::clicked, this, &PickList::deleteCurrent);
    }
    buttonRow->addStretch();
    buttonRow->addWidget(chooseButton_);
    buttonRow->addWidget(backButton_);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(grid_, 1);
    if (!config_.hint.isEmpty()) {
        auto *hint = new QLabel(config_.hint, this);
        hint->setObjectName(QStringLiteral("HintLabel"));
        hint->setWordWrap(true);
        layout->addWidget(hint);
    }
    layout->addLayout(buttonRow);
    resize(560, 400);

    connect(searchButton_, &QPushButton::clicked, this, &PickList::searchClicked);
    // Enter in the search field searches rather than closing the dialog, and hands the
    // rows found to the grid, where the next Enter chooses.
    connect(searchField_, &QLineEdit::returnPressed, this, [this] {
        searchClicked();
        if (isOpen() && !isEmpty()) grid_->setFocus();
    });
    searchField_->installEventFilter(this);
    connect(chooseButton_, &QPushButton::clicked, this, &PickList::choose);
    connect(backButton_, &QPushButton::clicked, this, &PickList::back);
    connect(grid_, &QTableView::doubleClicked, this, &PickList::chooseFromGrid);
    connect(proxy_, &QAbstractItemModel::modelReset, this, &PickList::hideColumns);
    hideColumns();
}

PickList::~PickList() = default;

bool PickList::open(const Statement &statement) {
    Query query(ctx_.central(), statement);
    query.raw().setForwardOnly(false);  // the grid's model moves back and forth
    if (!query.exec()) {
        ctx_.ui.warn(this, query.error());
        return false;
    }
    model_->setQuery(std::move(query.raw()));
    last_ = statement;
    fitColumns(grid_);
    setCurrentRow(0);
    return true;
}

bool PickList::search(const QString &text) {
    const auto statement = config_.source.search(text);
    return statement && open(*statement);
}

void PickList::closeResult() {
    model_->clear();
    last_.reset();
}

void PickList::reopen() {
    if (last_) open(*last_);
}

PickList::Outcome PickList::pick(const Statement &statement, Counting counting) {
    if (!open(statement)) return Outcome::Failed;
    if (counting == Counting::TakeSingleRow) {
        const int rows = rowCount(2);
        if (rows == 0) return Outcome::NoRows;
        if (rows == 1) return Outcome::OneRow;
    }
    return ctx_.ui.exec(this) == Yes ? Outcome::Chosen : Outcome::Cancelled;
}

bool PickList::isOpen() const {
    return last_.has_value();
}

bool PickList::isEmpty() const {
    return rowCount(1) == 0;
}

int PickList::rowCount(int fetchUpTo) const {
    while (model_->rowCount() < fetchUpTo && model_->canFetchMore()) model_->fetchMore();
    return model_->rowCount();
}

int PickList::currentRow() const {
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PickList::setCurrentRow(int row) {
    if (row < 0 || row >= rowCount(row + 1)) return;
    grid_->setCurrentIndex(proxy_->index(row, 0));
}

QVariant PickList::value(const QString &column) const {
    const int row = currentRow();
    if (row < 0) return {};
    return model_->record(row).value(column);
}

QString PickList::text(const QString &column) const {
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QDate) return dbv::dateText(v);
    if (v.typeId() == QMetaType::QDateTime) return dbv::dateTimeText(v);
    return v.toString();
}

void PickList::searchClicked() {
    search(searchField_->text());
}

void PickList::choose() {
    done(Yes);
}

void PickList::back() {
    done(No);
}

void PickList::chooseFromGrid() {
    if (!isOpen() || isEmpty()) return;
    choose();
}

void PickList::deleteCurrent() {
    const auto remove = config_.source.remove(value(QStringLiteral("iid")));
    if (!remove || !isOpen() || isEmpty()) return;
    if (!config_.deleteGrant.isEmpty() && !ctx_.mayOpen(this, config_.deleteGrant)) return;
    if (!ctx_.mayDo(this, QStringLiteral("删除"))) return;
    if (!config_.deleteQuestion.isEmpty() &&
        !ctx_.ui.ask(this, config_.deleteQuestion, QStringLiteral("询问")))
        return;
    Query del(ctx_.central(), *remove);
    if (!del.exec()) {
        ctx_.ui.warn(this, del.error());
        return;
    }
    reopen();
}

void PickList::hideColumns() {
    for (int c = 0; c < proxy_->columnCount(); ++c) grid_->setColumnHidden(c, false);
    for (const QString &hidden : config_.hiddenColumns)
        if (const int c = proxy_->columnOf(hidden); c >= 0) grid_->setColumnHidden(c, true);
}

void PickList::startWith(const QString &typed) {
    searchField_->setText(typed.trimmed());
    typedFirst_ = !searchField_->text().isEmpty();
}

void PickList::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (typedFirst_) {
        if (!isOpen()) search(searchField_->text());
    } else if (const auto &shown = config_.source.shown()) {
        open(*shown);
    }
    grid_->setFocus();
}

bool PickList::eventFilter(QObject *watched, QEvent *event) {
    // Down from the search field goes to the rows.
    if (watched == searchField_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        grid_->setFocus();
        return true;
    }
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseFromGrid();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The eight configurations.

namespace {

PickListConfig dcxy() {
    PickListConfig c;
    c.source = PickSource::students();
    c.className = QStringLiteral("TFormdcxy");
    c.caption = QStringLiteral("学员信息查询");
    c.labels = {QStringLiteral("输入姓名或助记符")};
    c.searchCaption = QStringLiteral("查询");
    c.chooseCaption = QStringLiteral("确定");
    c.backCaption = QStringLiteral("取消");
    c.columns = {{QStringLiteral("xyxm"), QStringLiteral("姓名")},
                 {QStringLiteral("sfzh"), QStringLiteral("身份证号")},
                 {QStringLiteral("bkcx"), QStringLiteral("报考车型")}};
    c.wheelMovesRow = true;
    return c;
}

PickListConfig dcjlxx() {
    PickListConfig c;
    c.source = PickSource::coaches();
    c.className = QStringLiteral("TFormdcjlxx");
    c.caption = QStringLiteral("教练信息查询");
    c.labels = {QStringLiteral("输入车牌号或姓名")};
    c.searchCaption = QStringLiteral("查询");
    c.chooseCaption = QStringLiteral("选择");
    c.backCaption = QStringLiteral("返回");
    c.columns = {{QStringLiteral("jlxm"), QStringLiteral("教练姓名")},
                 {QStringLiteral("cphm"), QStringLiteral("车牌号")},
                 {QStringLiteral("lxdh"), QStringLiteral("联系电话")}};
    c.wheelMovesRow = true;
    return c;
}

PickListConfig dcsp() {
    PickListConfig c;
    c.source = PickSource::feeItems();
    c.className = QStringLiteral("TFormdcsp");
    c.caption = QStringLiteral("商品信息");
    c.labels = {QStringLiteral("输入名称")};
    c.hint = QStringLiteral("提示：可以用键盘上的上、下方向键选择记录，选择好后直接回车！");
    c.columns = {{QStringLiteral("mc"), QStringLiteral("名称")},
                 {QStringLiteral("dw"), QStringLiteral("单位")},
                 {QStringLiteral("dj"), QStringLiteral("单价"), GridFormat::Amount},
                 {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符")}};
    c.hiddenColumns = {QStringLiteral("pyzjh")};
    c.deleteQuestion = QStringLiteral("您确定要删除你选择的这条记录吗");
    c.deleteGrant = gate::kFeeItems;  // the catalogue is kept in "收费项目名称设置"
    return c;
}

PickListConfig dcbkyy() {
    PickListConfig c;
    c.source = PickSource::makeUpReasons();
    c.className = QStringLiteral("TFormdcbkyy");
    c.caption = QStringLiteral("补考原因信息");
    c.labels = {QStringLiteral("输入补考原因（支持模糊查询）")};
    c.columns = {{QStringLiteral("bkyy"), QStringLiteral("补考原因")}};
    c.deleteQuestion = QStringLiteral("您确定要删除此条记录吗？");
    return c;
}

PickListConfig dckhxx() {
    PickListConfig c;
    c.source = PickSource::carsByPlate();
    c.className = QStringLiteral("TFormdckhxx");
    c.caption = QStringLiteral("信息查询");
    c.labels = {QStringLiteral("车牌号码查询")};
    c.columns = {{QStringLiteral("cphm"), QStringLiteral("车牌号")},
                 {QStringLiteral("cx"), QStringLiteral("车型")},
                 {QStringLiteral("clmc"), QStringLiteral("车辆名称")},
                 {QStringLiteral("gmrq"), QStringLiteral("购买日期")},
                 {QStringLiteral("syr"), QStringLiteral("使用人")}};
    return c;
}

PickListConfig dcclxx() {
    PickListConfig c;
    c.source = PickSource::cars();
    c.className = QStringLiteral("TFormdcclxx");
    c.caption = QStringLiteral("信息查询");
    c.labels = {QStringLiteral("输入车牌号")};
    c.columns = {{QStringLiteral("Cphm"), QStringLiteral("车牌号码")},
                 {QStringLiteral("syr"), QStringLiteral("教练姓名")}};
    return c;
}

PickListConfig dczyxx() {
    PickListConfig c;
    c.source = PickSource::summaries();
    c.className = QStringLiteral("TFormdczyxx");
    c.caption = QStringLiteral("摘要信息查询");
    c.labels = {QStringLiteral("摘要名称"), QStringLiteral("(支持模糊查询)")};
    c.columns = {{QStringLiteral("zymc"), QStringLiteral("摘要名称")}};
    return c;
}

PickListConfig dcxyxx() {
    PickListConfig c;
    c.source = PickSource::studentNumbers();
    c.className = QStringLiteral("Tformdcxyxx");
    c.caption = QStringLiteral("信息查询");
    c.labels = {QStringLiteral("学员姓名或编号")};
    c.columns = {{QStringLiteral("xyxm"), QStringLiteral("学员姓名")},
                 {QStringLiteral("lxdh"), QStringLiteral("联系电话")},
                 {QStringLiteral("sfzh"), QStringLiteral("身份证号")},
                 {QStringLiteral("dabh"), QStringLiteral("档案编号")}};
    c.wheelMovesRow = true;
    return c;
}

}  // namespace

TFormdcxy::TFormdcxy(AppContext &context, QWidget *parent) : PickList(context, dcxy(), parent) {}
TFormdcjlxx::TFormdcjlxx(AppContext &context, QWidget *parent)
    : PickList(context, dcjlxx(), parent) {}
TFormdcsp::TFormdcsp(AppContext &context, QWidget *parent) : PickList(context, dcsp(), parent) {}
TFormdcbkyy::TFormdcbkyy(AppContext &context, QWidget *parent)
    : PickList(context, dcbkyy(), parent) {}
TFormdckhxx::TFormdckhxx(AppContext &context, QWidget *parent)
    : PickList(context, dckhxx(), parent) {}
TFormdcclxx::TFormdcclxx(AppContext &context, QWidget *parent)
    : PickList(context, dcclxx(), parent) {}
TFormdczyxx::TFormdczyxx(AppContext &context, QWidget *parent)
    : PickList(context, dczyxx(), parent) {}
Tformdcxyxx::Tformdcxyxx(AppContext &context, QWidget *parent)
    : PickList(context, dcxyxx(), parent) {}

}  // namespace qv
