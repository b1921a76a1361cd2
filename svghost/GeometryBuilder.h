// Path drawing turned into the host's path points. Private to the SVG host.
#pragma once

#include <vector>

#include "svghost/PathData.h"
#include "svghost/SvgModel.h"

namespace vexa::svg {

// What a builder reuses from one path to the next: the open subpath's points and the subpaths
// finished so far.
struct TGeometryScratch {
  std::vector<TNode> Points;
  std::vector<TSubpath> Subpaths;
};

// Turns path drawing into path points with the closing rule. The open subpath grows in a
// scratch list that outlives the builder, so each subpath is stored once at its exact size, and
// so is the list of subpaths when the path ends.
class TGeometryBuilder final : public TPathSink {
 public:
  TGeometryBuilder(TGeometry& out, TGeometryScratch& scratch)
      : FOut(out), FPoints(scratch.Points), FSubpaths(scratch.Subpaths) {
    FSubpaths.clear();
  }
  void moveTo(double x, double y) override {
    EndSubpath();
    FSubpaths.emplace_back(FOut.get_allocator());
    FPoints.clear();
    FPoints.push_back(TNode{{x, y}, {x, y}, {x, y}});
    FOpen = true;
    FSegments = 0;
  }
  void lineTo(double x, double y) override {
    FPoints.push_back(TNode{{x, y}, {x, y}, {x, y}});
    ++FSegments;
  }
  void curveTo(double x1, double y1, double x2, double y2, double x, double y) override {
    FPoints.back().Right = {x1, y1};
    FPoints.push_back(TNode{{x, y}, {x2, y2}, {x, y}});
    ++FSegments;
  }
  void closePath() override {
    FSubpaths.back().Closed = true;
    // A last point lying on the first is the same point: it hands over its handle.
    const ai::TPointArray& first = FPoints.front().Anchor;
    if (FPoints.size() > 1 && SamePlace(FPoints.back().Anchor[0], FPoints.back().Anchor[1], first[0], first[1])) {
      FPoints.front().Left = FPoints.back().Left;
      FPoints.pop_back();
    }
  }
  void Finish() {
    EndSubpath();
    FOut.reserve(FOut.size() + FSubpaths.size());
    for (TSubpath& s : FSubpaths) FOut.push_back(std::move(s));
    FSubpaths.clear();
  }

 private:
  // Stores the open subpath; one that draws nothing (a lone move, or every anchor and control
  // point at one place) is dropped.
  void EndSubpath() {
    if (!FOpen) return;
    FOpen = false;
    if (FSegments == 0 || AtOnePlace()) FSubpaths.pop_back();
    else FSubpaths.back().AssignNodes(FPoints.data(), FPoints.data() + FPoints.size());
  }
  bool AtOnePlace() const {
    const ai::TPointArray& p = FPoints.front().Anchor;
    auto at = [&p](const ai::TPointArray& q) { return SamePlace(q[0], q[1], p[0], p[1]); };
    for (const TNode& n : FPoints) {
      if (!at(n.Anchor) || !at(n.Left) || !at(n.Right)) return false;
    }
    return true;
  }
  TGeometry& FOut;
  std::vector<TNode>& FPoints;
  std::vector<TSubpath>& FSubpaths;
  bool FOpen = false;
  int FSegments = 0;
};

// The geometry of path data, drawn up to its first error.
inline TPathDataResult ParsePathGeometry(std::string_view data, TGeometry& out, TGeometryScratch& scratch) {
  TGeometryBuilder builder(out, scratch);
  TPathDataResult result = ParsePathData(data, builder);
  builder.Finish();
  return result;
}

}  // namespace vexa::svg
