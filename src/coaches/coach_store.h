#pragma once
// Coaches and other staff (jx_jlb) with their pictures (jx_jlzpb, one JPEG per
// driving-licence number): the coach list's conditions, new numbers, the checks and the
// save of the add and change dialogs, and what the picture board shows of a coach.

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "app/db.h"
#include "app/grid_column.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::coaches {

namespace coach {
inline const QString kNameEmpty = QStringLiteral("教练姓名不能为空！");
inline const QString kSexEmpty = QStringLiteral("性别不能为空！");
inline const QString kStartEmpty = QStringLiteral("上岗日期不能为空！");
inline const QString kIdEmpty = QStringLiteral("身份证号不能为空！");
inline const QString kStateEmpty = QStringLiteral("在职状态不能为空！");
inline const QString kBranchEmpty = QStringLiteral("分校名称不能为空！");
inline const QString kBranchAll = QStringLiteral("分校名称不能为所有分校！");
inline const QString kChanged = QStringLiteral("修改成功！");
inline const QString kInService = QStringLiteral("在职");
// Pictures: a file that is no picture, or one too big to keep in the database.
inline const QString kPictureUnreadable = QStringLiteral("无法读取这个图片文件，照片没有保存！");
inline const QString kPictureTooBig =
    QStringLiteral("照片文件太大（不能超过%1MB），照片没有保存！");
constexpr qint64 kMaxPictureBytes = 4 * 1024 * 1024;
constexpr int kMaxPictureSide = 6000;
// A stored picture is at most this many pixels on its longer side.
constexpr int kStoredPictureSide = 1024;
}  // namespace coach

// The fields of the dialogs as typed (dates as text).
struct CoachRecord {
    QString jlbh, jlxm, pyzjh, xb, csrq, sgrq, jg, mz, zzzt, jzlx, jzbh, sfzh, zw, zc, lxdh, cphm,
        zsaddr, lxdz, bz, sfjl, jlzh, fxmc;
};

// A picture ready to store: JPEG bytes.
struct CoachPicture {
    QByteArray jpeg;
};

// Reads and checks a chosen picture file: unreadable or oversized files are refused
// with a message; a large picture is scaled down before it is stored.
Result<CoachPicture> loadPictureFile(const QString &path);
// Decodes a stored picture; a null image when it is no picture.
QImage decodePicture(const QByteArray &bytes);

// "JL" + yyMMdd + operator number + a running number, unique across workstations.
Result<QString> newCoachNumber(const Db &db, const QString &operatorId,
                               const QDate &day = QDate::currentDate());

// The checks of both dialogs in their order; the failure names the control.
Status checkCoach(const CoachRecord &r);
// Stores a new coach and, when given, his picture; one unit of work.
Status addCoach(const Db &db, const CoachRecord &r, const std::optional<CoachPicture> &picture);
// Rewrites the coach of iid; the stored picture is replaced only when one is given.
Status changeCoach(const Db &db, qint64 iid, const CoachRecord &r,
                   const std::optional<CoachPicture> &picture);
// The licence types a coach may hold (jx_xxcxb by xxcx) and the vehicles by plate.
Result<QStringList> licenceTypes(const Db &db);
Statement vehiclesByPlate();
Result<CoachRecord> readCoach(const Db &db, qint64 iid);
// The stored picture of a driving-licence number (trimmed); empty when none.
Result<QByteArray> storedPicture(const Db &db, const QString &jzbh);

// ---- the coach list ------------------------------------------------------------------
struct CoachFilter {
    QString name;    // Edit1
    QString from;    // Edit2, yyyy-MM-dd or empty
    QString to;      // Edit3
    QString branch;  // ComboBox8
};
Condition coachesOnShow();
Condition coachesQuery(const CoachFilter &f);
const QList<GridColumn> &coachColumns();

// ---- the picture board ---------------------------------------------------------------
struct BoardCoach {
    qint64 iid = 0;
    QString jlxm, cphm, jzbh;
    bool withPicture = true;  // false: the query shows every coach without his picture
    // Caption: name, one blank, plate.
    QString caption() const;
};
struct BoardFilter {
    QString nameOrInitials;  // Edit2
    QString title;           // cb1, "所有" for any
    QString state;           // cb3
    QString phone;           // Edit3
    QString branch;          // ComboBox8
};
// On show: the coaches in service of the branch.
Result<std::vector<BoardCoach>> boardOnShow(const Db &db, const QString &branch);
Result<std::vector<BoardCoach>> boardQuery(const Db &db, const BoardFilter &f);
// The coach of a caption: the text before the first blank.
QString coachOfCaption(const QString &caption);

// What the toast says of a coach (title and lines), read by name.
struct CoachCard {
    QString title;
    QString text;
};
Result<CoachCard> coachCard(const Db &db, const QString &jlxm);

}  // namespace qv::coaches
