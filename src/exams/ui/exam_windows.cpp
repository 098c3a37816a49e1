#include "exams/ui/exam_windows.h"

#include "exams/ui/board_window.h"
#include "exams/ui/booking_windows.h"
#include "exams/ui/form_print_window.h"
#include "exams/ui/hours_window.h"
#include "exams/ui/pass_rate_windows.h"
#include "exams/ui/pass_stats_window.h"
#include "exams/ui/result_windows.h"

namespace qv::exams {

void registerExamWindows(WindowRegistry &registry) {
    // "学员约考管理(科目一通过10天后可约考管理)"
    registry.add(QStringLiteral("N20"), {QStringLiteral("TFormyycx"), false, false,
                                         [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                             return new TFormyycx(ctx, parent);
                                         }});
    // "学员科目二科目三考试补考没通过10天以后可约考管理"
    registry.add(QStringLiteral("N101"), {QStringLiteral("TFormyycx2"), false, false,
                                          [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                              return new TFormyycx2(ctx, parent);
                                          }});
    // "学员考试情况查询" (the toolbar button of the same name performs this entry).
    registry.add(QStringLiteral("s_fpjl"), {QStringLiteral("TFormxyksqk"), false, true,
                                            [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                                return new TFormxyksqk(ctx, parent);
                                            }});
    // "学员约考资格一览": who may book the next exam, and why not the others.
    registry.add(QStringLiteral("s_yyzg"), {QStringLiteral("TFormyyzg"), false, true,
                                            [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                                return new TFormyyzg(ctx, parent);
                                            }});
    // "培训学时要求设置": the main window lets only the administrator in.
    registry.add(QStringLiteral("s_xsbz"), {QStringLiteral("TFormxsbz"), true, false,
                                            [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                                return new TFormxsbz(ctx, parent);
                                            }});
    // "考试合格率管理"
    registry.add(QStringLiteral("N15"), {QStringLiteral("TFormhggl"), false, true,
                                         [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                             return new TFormhggl(ctx, parent);
                                         }});
    // "体检单打印": the medical certificate and the licence application.
    registry.add(QStringLiteral("s_zlsl"), {QStringLiteral("TFormxyzlsl"), false, true,
                                            [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                                return new TFormxyzlsl(ctx, parent);
                                            }});
    // "考试合格率统计": rates worked out from the students' examination progress.
    registry.add(QStringLiteral("s_hgltj"), {QStringLiteral("TFormhgltj"), false, true,
                                             [](AppContext &ctx, QWidget *parent) -> QWidget * {
                                                 return new TFormhgltj(ctx, parent);
                                             }});
    // The toolbar button "学员考试次数查询".
    registry.add(QStringLiteral("spSkinSpeedButton11"),
                 {QStringLiteral("TFormxycscx"), false, false,
                  [](AppContext &ctx, QWidget *parent) -> QWidget * {
                      return new TFormxycscx(ctx, parent);
                  }});
}

}  // namespace qv::exams
