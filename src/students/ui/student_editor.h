#pragma once
// TFormxzxyqk, "学员信息管理": the modal editor in which a student is registered and
// the whole student row is changed, examination progress included. The rules are in
// StudentRecord; this window builds the boxes, moves their texts in and out and
// shows what the rules say.

#include <QDialog>
#include <QHash>
#include <QImage>
#include <functional>
#include <optional>

#include "students/student_record.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace qv {
struct AppContext;
class BranchCombo;
class DateField;
}  // namespace qv

namespace qv::students {

class StudentCursor;

class TFormxzxyqk : public QDialog {
    Q_OBJECT
public:
    // The devices. By default the camera is the capture window TFormxpp (its qv.jpg
    // once it closes with Yes) and the card reader is IdCardReader; tests put others.
    using CameraHook = std::function<std::optional<QImage>(QWidget *parent)>;
    using IdCardHook = std::function<std::optional<IdCard>(QWidget *parent)>;

    // cursor: the list's result set and current row; may be null for an opener
    // without a list (navigation then has nowhere to go).
    TFormxzxyqk(AppContext &context, StudentCursor *cursor, EditMode mode,
                QWidget *parent = nullptr);

    EditMode mode() const { return mode_; }
    void setCameraHook(CameraHook hook) { cameraHook_ = std::move(hook); }
    void setIdCardHook(IdCardHook hook) { idCardHook_ = std::move(hook); }
    // Openers that only show a student hide "保存".
    void setSaveVisible(bool visible);

    // The hidden operations every opener runs.
    void reset();          // bitini
    void loadPickLists();  // ini
    // Amount refresh and loader for a stored student; false (after a message) when it
    // cannot be shown.
    bool showStudent(const QString &sfzh);

    // The buttons.
    void save();                                    // BitBtn16 "保存"
    void previousRecord();                          // BitBtn34
    void nextRecord();                              // BitBtn35
    void readIdCard();                              // BitBtn28
    void choosePhoto();                             // BitBtn52
    void takePhoto();                               // BitBtn53
    void openOrgSettings();                         // BitBtn51
    void chooseCoach(int subject);                  // BitBtn26 (2), BitBtn45 (3)
    void chooseReason(QLineEdit *reasonBox);        // the reason ">>>" buttons
    void deleteCodeValue(const QString &category);  // BitBtn49, BitBtn48, BitBtn50

    // The boxes as a record and back.
    StudentRecord record() const;
    void setRecord(const StudentRecord &record);
    bool hasPhoto() const { return !photo_.isEmpty(); }
    const QByteArray &photo() const { return photo_; }

private:
    // Building.
    QWidget *buildBasicPage();
    QWidget *buildProgressPage();
    QWidget *buildHiddenFields();
    QLineEdit *edit(const char *name, QWidget *parent);
    QComboBox *combo(const char *name, QWidget *parent, const QStringList &items = {},
                     bool editable = true);
    DateField *dateField(const char *edit, const char *button, QWidget *parent);
    QToolButton *pickerButton(const char *name, QWidget *parent);
    QPushButton *button(const char *name, const QString &caption, QWidget *parent);
    void addAttemptRow(QGridLayout *grid, int row, const QString &caption, const char *date,
                       const char *dateButton, const char *result, const char *reason = nullptr,
                       const char *reasonButton = nullptr, const char *fee = nullptr);
    void limitToNumbers(QLineEdit *edit);
    void applyColumnLengths();

    // Behaviour.
    void idNumberChanged(const QString &text);
    void classTypeChosen(const QString &bjmc);
    void fillCodeBox(QComboBox *box, const QStringList &values, bool keepText);
    void setPhoto(const QByteArray &data);
    void focusControl(const QString &name);
    QString text(const QString &control) const;
    void setText(const QString &control, const QString &text);

    AppContext &ctx_;
    StudentCursor *cursor_;
    EditMode mode_;
    CameraHook cameraHook_;
    IdCardHook idCardHook_;
    bool loading_ = false;
    QByteArray photo_;
    QString shownSfzh_;  // change mode: the student the boxes came from

    QHash<QString, QWidget *> boxes_;  // by control name
    QTabWidget *pages_;
    QLineEdit *idEdit_;        // Edit4
    QLineEdit *tuitionEdit_;   // Edit8
    QComboBox *classTypeBox_;  // ComboBox31
    QComboBox *licenceBox_;    // ComboBox2
    BranchCombo *branchBox_;   // ComboBox29
    QCheckBox *collectedBox_;  // cblz
    QPlainTextEdit *remarks_;  // Memo1
    QLabel *photoView_;        // Image1
    QPushButton *saveButton_;  // BitBtn16
};

}  // namespace qv::students
