// Small builders and printers shared by the geometry tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

#include "geometry/ShapesClass.h"

namespace vexa {

inline std::ostream& operator<<(std::ostream& os, const TNodeSimple& p) {
  return os << "(" << p.X << ", " << p.Y << ")";
}

namespace test {

// A path of line segments through the given points (closed when the last equals the first).
inline std::unique_ptr<TVexaOnePath> Polygon(std::initializer_list<TNodeSimple> pts) {
  auto p = std::make_unique<TVexaOnePath>();
  std::vector<TNodeSimple> v(pts);
  for (std::size_t i = 1; i < v.size(); ++i) {
    TVexaOneSegment s;
    s.MakeLine(v[i - 1].X, v[i - 1].Y, v[i].X, v[i].Y);
    p->AddSegment(s);
  }
  return p;
}

inline std::unique_ptr<TVexaOnePath> Polygon(const std::vector<TNodeSimple>& v) {
  auto p = std::make_unique<TVexaOnePath>();
  for (std::size_t i = 1; i < v.size(); ++i) {
    TVexaOneSegment s;
    s.MakeLine(v[i - 1].X, v[i - 1].Y, v[i].X, v[i].Y);
    p->AddSegment(s);
  }
  return p;
}

// Axis square, clockwise (y up) when cw, else counter-clockwise.
inline std::unique_ptr<TVexaOnePath> Square(double x0, double y0, double size, bool cw) {
  const double x1 = x0 + size, y1 = y0 + size;
  if (cw) return Polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}});
  return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

// Every approximation node of a path, segment by segment.
inline std::vector<TNodeSimple> AllNodes(const TVexaOnePath& p) {
  std::vector<TNodeSimple> v;
  for (std::int32_t i = 0; i < p.SegmentCount(); ++i) {
    const auto& n = p.Segments(i)->ApproxNodeList();
    v.insert(v.end(), n.begin(), n.end());
  }
  return v;
}

}  // namespace test
}  // namespace vexa
