// The product logo shown by a new preview: the letters of the name as rounded outlines over a
// bar, built from cubic segments only.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/BezierViewModel.h"

namespace vexa {

namespace {

using TOutline = std::vector<TBezierPoint>;

// Millimetres per unit of the outlines below, and the corner radius in units.
constexpr float LogoUnit = 2.0f;
constexpr float CornerRadius = 0.45f;

TBezierPoint Along(TBezierPoint a, TBezierPoint b, float d) {
  const float len = std::hypot(b.X - a.X, b.Y - a.Y);
  const float t = len > 0 ? d / len : 0;
  return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
}

TBezierPoint Scaled(TBezierPoint p, TBezierPoint origin) {
  return {(p.X + origin.X) * LogoUnit, (p.Y + origin.Y) * LogoUnit};
}

// A closed outline with every corner rounded: per corner a fillet and a straight cubic.
void AddRoundedOutline(TBezierShape& shape, const TOutline& corners, TBezierPoint origin) {
  TBezierPath& path = shape.AddPath();
  path.Closed = true;
  const std::size_t n = corners.size();
  std::vector<TBezierPoint> in(n), out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const TBezierPoint prev = corners[(i + n - 1) % n], c = corners[i], next = corners[(i + 1) % n];
    const float r = std::min({CornerRadius, std::hypot(c.X - prev.X, c.Y - prev.Y) / 3,
                              std::hypot(next.X - c.X, next.Y - c.Y) / 3});
    in[i] = Along(c, prev, r);
    out[i] = Along(c, next, r);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const TBezierPoint c = corners[i];
    // The fillet: controls a little more than half way towards the corner.
    path.AddCurve(Scaled(in[i], origin), Scaled(Along(in[i], c, CornerRadius * 0.55f), origin),
             Scaled(Along(out[i], c, CornerRadius * 0.55f), origin), Scaled(out[i], origin));
    const TBezierPoint a = out[i], b = in[(i + 1) % n];
    const TBezierPoint third{a.X + (b.X - a.X) / 3, a.Y + (b.Y - a.Y) / 3};
    const TBezierPoint twoThirds{a.X + (b.X - a.X) * 2 / 3, a.Y + (b.Y - a.Y) * 2 / 3};
    path.AddCurve(Scaled(a, origin), Scaled(third, origin), Scaled(twoThirds, origin), Scaled(b, origin));
  }
}

}  // namespace

void TBezierViewModel::LoadLogo() {
  FShapes.Clear();
  FSelectedShapeIndex = -1;
  ClearPartSelection();
  struct TLetter {
    float X;
    std::vector<TOutline> Outlines;
  };
  const std::vector<TLetter> letters = {
      {0, {{{0, 10}, {2.4f, 10}, {5, 2.8f}, {7.6f, 10}, {10, 10}, {6.3f, 0}, {3.7f, 0}}}},
      {11.5f,
       {{{0, 0}, {8, 0}, {8, 2}, {2.4f, 2}, {2.4f, 4}, {7, 4}, {7, 6}, {2.4f, 6}, {2.4f, 8}, {8, 8}, {8, 10}, {0, 10}}}},
      {21,
       {{{0, 0}, {2.7f, 0}, {5, 3.3f}, {7.3f, 0}, {10, 0}, {6.4f, 5}, {10, 10}, {7.3f, 10}, {5, 6.7f}, {2.7f, 10},
         {0, 10}, {3.6f, 5}}}},
      {32.5f,
       {{{0, 0}, {2.5f, 0}, {3.2f, 2}, {6.8f, 2}, {7.5f, 0}, {10, 0}, {6.3f, 10}, {3.7f, 10}},
        {{3.9f, 4}, {6.1f, 4}, {5, 7.2f}}}},
      {0, {{{0, -3}, {42.5f, -3}, {42.5f, -1.6f}, {0, -1.6f}}}},
  };
  for (const TLetter& letter : letters) {
    TBezierShape* shape = FShapes.Add();
    shape->Filled = true;
    shape->StrokeColor = 0x503010;  // red 16, green 48, blue 80
    shape->StrokeWidth = 0.3f;
    for (const TOutline& outline : letter.Outlines) AddRoundedOutline(*shape, outline, {letter.X, 0});
  }
  Invalidate();
}

}  // namespace vexa
