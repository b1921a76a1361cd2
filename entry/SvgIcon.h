// Icons drawn from SVG pictures at whatever size and pixel ratio they are asked for, so that they
// stay crisp at every window scale.
#pragma once

#include <QIcon>
#include <QString>

namespace vexa {

// The icon of an SVG file or resource (":/..."); an empty icon when the picture cannot be read.
QIcon SvgIcon(const QString& fileName);

}  // namespace vexa
