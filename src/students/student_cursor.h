#pragma once
// The student list's result set and its current row. The list window and the
// student editor share one: the editor loads the current student, steps through the
// list with its navigation buttons and refreshes the list after a save.

#include <QObject>

#include "app/paged_model.h"

namespace qv::students {

class StudentCursor : public QObject {
    Q_OBJECT
public:
    explicit StudentCursor(PagedTableModel &model, QObject *parent = nullptr)
        : QObject(parent), model_(model) {}

    PagedTableModel &model() { return model_; }
    bool isEmpty() const { return !model_.isOpen() || model_.rowCount() == 0; }
    int row() const { return row_; }
    void setRow(int row);
    bool atFirst() const { return row_ <= 0; }
    bool atLast() const { return row_ >= model_.rowCount() - 1; }
    bool previous();
    bool next();
    void moveLast();

    QVariantMap current() const { return model_.rowValues(row_); }
    QString sfzh() const { return model_.text(row_, QStringLiteral("sfzh")); }

    // Runs the list's query again and stands on the student with this ID number
    // (first row when it is no longer listed).
    Status refreshOn(const QString &sfzh);
    Status refresh() { return refreshOn(sfzh()); }

Q_SIGNALS:
    void rowChanged(int row);

private:
    PagedTableModel &model_;
    int row_ = 0;
};

}  // namespace qv::students
