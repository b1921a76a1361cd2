// Glyph-like shapes built in memory for the benchmarks of the weeding and estimate tools.
#pragma once

#include <algorithm>
#include <vector>

#include "geometry/ShapesClass.h"

namespace vexa::bench {

// A letter of about 6 x 8 mm at (x, y) with a counter: an outer contour of lines and curves
// and a small closed bowl inside it.
inline void AddGlyph(vexa::TVexaOneCurve& curve, double x, double y) {
  vexa::TVexaOnePath outer, counter;
  vexa::TVexaOneSegment s;
  auto line = [&](vexa::TVexaOnePath& p, double x1, double y1, double x2, double y2) {
    s.MakeLine(x + x1, y + y1, x + x2, y + y2);
    p.AddSegment(s);
  };
  auto curve4 = [&](vexa::TVexaOnePath& p, double x1, double y1, double x2, double y2, double x3, double y3,
                    double x4, double y4) {
    s.MakeCurve(x + x1, y + y1, x + x2, y + y2, x + x3, y + y3, x + x4, y + y4);
    p.AddSegment(s);
  };
  line(outer, 0, 0, 0, 8);
  line(outer, 0, 8, 3, 8);
  curve4(outer, 3, 8, 6, 8, 6, 4, 3, 4);
  curve4(outer, 3, 4, 6, 4, 6, 0, 3, 0);
  line(outer, 3, 0, 0, 0);
  line(counter, 1.5, 5, 1.5, 7);
  curve4(counter, 1.5, 7, 4, 7, 4, 5, 1.5, 5);
  curve.AddPath(outer);
  curve.AddPath(counter);
}

inline void SeparateGlyphs(vexa::TVexaShapes& shapes, int n) {
  for (int i = 0; i < n; ++i) {
    vexa::TVexaOneShape shape;
    AddGlyph(*shape.Curve(), (i % 100) * 8.0, (i / 100) * 11.0);
    shapes.AddShape(shape, false);
  }
}

inline void CompoundGlyphs(vexa::TVexaShapes& shapes, int n) {
  vexa::TVexaOneShape shape;
  for (int i = 0; i < n; ++i) AddGlyph(*shape.Curve(), (i % 100) * 8.0, (i / 100) * 11.0);
  shapes.AddShape(shape, false);
}

// The same sheet as SeparateGlyphs, dealt round-robin into n / perShape shapes: every shape's
// paths lie all over the sheet, between the other shapes' paths.
inline void ScatteredGlyphs(vexa::TVexaShapes& shapes, int n, int perShape) {
  const int count = std::max(1, n / perShape);
  std::vector<vexa::TVexaOneShape> dealt(static_cast<std::size_t>(count));
  for (int i = 0; i < n; ++i) AddGlyph(*dealt[static_cast<std::size_t>(i % count)].Curve(), (i % 100) * 8.0, (i / 100) * 11.0);
  for (const vexa::TVexaOneShape& shape : dealt) shapes.AddShape(shape, false);
}

}  // namespace vexa::bench
