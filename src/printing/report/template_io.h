#pragma once
// The template file format: readable text, one line per page setting, band and item,
// so a school can read (and diff) its documents. Example:
//
//   qvreport 1
//   page size=A5 orientation=landscape margins=10,8,10,8
//   font family="宋体,SimSun,Noto Serif CJK SC" size=10
//   band master height=40 table=tb_xsb
//     text x=0 y=0 w=190 h=10 text="学 时 收 费 收 据" size=18 bold align=center
//     field x=20 y=12 w=50 h=7 field=xyxm border=bottom
//     expr x=120 y=12 w=70 h=7 text="第[page]页 共[pages]页" align=right
//
// Values with blanks are quoted ("..." with \" \\ \n escapes); flags stand alone.
// Lines starting with "#" are comments; those above the header line are kept when
// the designer saves, the others are not. Unknown words are errors, so a typing
// mistake in a hand-edited template is reported with its line instead of ignored.

#include <QString>

#include "app/result.h"
#include "printing/report/report_template.h"

namespace qv::report {

// The extension of template files ("stzm" -> "stzm.qvr").
inline const QString kTemplateExtension = QStringLiteral(".qvr");

Result<ReportTemplate> parseTemplate(const QString &text);
QString writeTemplate(const ReportTemplate &tmpl);

Result<ReportTemplate> loadTemplateFile(const QString &path);
// Writes through a temporary file, so a failed save leaves the old template intact.
Status saveTemplateFile(const ReportTemplate &tmpl, const QString &path);

// The template's path in the folder "report" of the home folder; a name without
// extension gets ".qvr".
QString templatePath(const QString &homeDir, const QString &name);

}  // namespace qv::report
