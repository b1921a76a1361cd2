// Internal distance rules shared by segments and paths.
#pragma once

#include "geometry/VexaGeometry.h"

namespace vexa {

// Distance from (X, Y) to the node pair A-B: the nearer end when the foot of the
// perpendicular falls outside, else the distance to the line.
double PairDistance(const TNodeSimple& A, const TNodeSimple& B, double X, double Y);

// Distance from (X, Y) to the line through A and B, c = |A - B| (non-zero).
double LineDistance(const TNodeSimple& A, const TNodeSimple& B, double X, double Y, double c);

}  // namespace vexa
