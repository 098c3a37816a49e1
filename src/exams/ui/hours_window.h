#pragma once
// "培训学时要求设置": the hours each licence class trains before the exams of subject 2
// and 3, which the eligibility board checks. The administrator's.
//
// StringGrid1 (报考车型, 科目二学时, 科目三学时), spSkinButton1 "保存", spSkinButton2 "返回".

#include <QDialog>

class QTableWidget;

namespace qv {
struct AppContext;
}

namespace qv::exams {

class TFormxsbz : public QDialog {
    Q_OBJECT
public:
    explicit TFormxsbz(AppContext &context, QWidget *parent = nullptr);
    void save();  // "保存"

private:
    void load();
    AppContext &ctx_;
    QTableWidget *grid_;
};

}  // namespace qv::exams
