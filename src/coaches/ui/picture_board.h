#pragma once
// The picture board TFormftgl "教练信息管理": a thumbnail per coach, captioned with his
// name and plate. The list of coaches comes at once; the pictures are read a few at a
// time between events and decoded and scaled on worker threads, so a board of hundreds
// of coaches shows and scrolls while its thumbnails arrive. Selecting a thumbnail shows
// a toast with the coach's details for seven seconds.

#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <vector>

#include "coaches/coach_store.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTimer;

namespace qv {
struct AppContext;
class BranchCombo;
}  // namespace qv

namespace qv::coaches {

// The toast (MSNPopUp): a title and lines of text; a click hides it.
class CoachToast : public QFrame {
    Q_OBJECT
public:
    explicit CoachToast(QWidget *parent);
    void showCard(const CoachCard &card);
    QString title() const;
    QString text() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *title_;
    QLabel *text_;
    QTimer *timer_;
};

class TFormftgl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThumbSide = 70;
    static constexpr int kBatch = 12;  // pictures read per turn of the event loop

    explicit TFormftgl(AppContext &context, QWidget *parent = nullptr);
    ~TFormftgl() override;

    void showInService();  // what the board shows when opened
    void runQuery();       // "查询"
    void selectCoach(int index);
    void openCoach(int index);  // double-click

    QListWidget *view() const { return view_; }
    CoachToast *toast() const { return toast_; }
    int pendingThumbnails() const { return pending_; }
    // A thumbnail shows a stored picture (true) or the stand-in (false).
    bool showsPicture(int index) const;

Q_SIGNALS:
    // Every thumbnail of the current board is drawn.
    void thumbnailsLoaded();
    // The coach whose students' progress the operator wants to see.
    void progressRequested(const QString &coach);

private:
    void showCoaches(const std::vector<BoardCoach> &coaches);
    void readNextBatch();
    void thumbnailReady(int generation, int index, const QImage &image);
    QPixmap standIn() const;

    AppContext &ctx_;
    QLineEdit *nameEdit_;
    QComboBox *titleBox_;
    QComboBox *stateBox_;
    QLineEdit *phoneEdit_;
    BranchCombo *branchBox_;
    QListWidget *view_;
    CoachToast *toast_;
    std::vector<BoardCoach> coaches_;
    std::vector<bool> pictured_;
    size_t nextToRead_ = 0;
    int pending_ = 0;
    int generation_ = 0;
    QPixmap standIn_;
};

}  // namespace qv::coaches
