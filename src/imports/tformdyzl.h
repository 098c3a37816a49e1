#pragma once
// "导入资料信息": the import window of the main menu. It opens the sample workbooks and
// imports vehicles, examination results and licence classes from spreadsheets laid out
// like them.

#include <QDialog>

#include "imports/import_kinds.h"

namespace qv {

struct AppContext;

class TFormdyzl : public QDialog {
    Q_OBJECT
public:
    explicit TFormdyzl(AppContext &context, QWidget *parent = nullptr);

    // The sample workbook of an import, in excel/dygs/ of the program folder.
    QString samplePath(imports::ImportKind kind) const;
    void openSample(imports::ImportKind kind);
    // Asks for the file and imports it; the operator is told the outcome.
    void runImport(imports::ImportKind kind);

private:
    AppContext &ctx_;
};

}  // namespace qv
