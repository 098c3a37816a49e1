#pragma once
// A column of a grid: which source column it shows, under which caption, and how.

#include <QString>

namespace qv {

enum class GridFormat {
    Auto,    // dates as yyyy-MM-dd, date-times as yyyy-MM-dd H:mm:ss, numbers without artefacts
    Text,    // the source value as it stands
    Amount,  // shortest decimal text, exact to the cent
};

struct GridColumn {
    QString name;     // source column, matched without regard to case (Cphm = cphm)
    QString caption;  // header text; empty keeps the source's header
    GridFormat format = GridFormat::Auto;
};

}  // namespace qv
