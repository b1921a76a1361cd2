// Paths, curves, shapes and shape lists of the geometry model.
#include "geometry/ShapesClass.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <utility>

#include "geometry/BoxGrid.h"
#include "geometry/SegmentMath.h"

namespace vexa {

namespace {

// Below this many candidates the plain loops are as quick as building a grid.
constexpr std::size_t GridThreshold = 16;

// True when every field but Fill, Outline and Width holds its initial value (zeros positive).
bool HasOnlyColors(const TShapeColor& c) {
  // Comparing bits instead of values makes -0.0 count as changed: it equals 0.0 but has its sign
  // bit set. SetColor then keeps the full record, and Color() can return the -0.0 unaltered.
  auto zero = [](double d) { return std::bit_cast<std::uint64_t>(d) == 0; };
  return c.FillName.empty() && c.OutlineName.empty() && c.mIndex == 0 && c.sIndex == 0 && zero(c.mPrice) &&
         zero(c.sPrice) && zero(c.sArea) && zero(c.sPerimeter) && zero(c.sTime) && zero(c.sTimePrice) &&
         zero(c.sPathCount) && zero(c.sPathPrice);
}

// Approximates a segment that was added after its path was approximated.
inline TApproxNodeList FreshNodes(TVexaOneSegment& s) {
  // Only the segment changes here. The length and box of the owning path keep the values of its
  // last ApproximatePath.
  if (!s.Approximated()) s.ApproximateSegment(DefaultRecDivMaxLev, DefaultTolerance);
  return s.ApproxNodeList();
}

}  // namespace

// ---------------------------------------------------------------------------
// Containment counts over many closed paths. A point outside a path's box is never
// inside the path, so only paths whose box holds the point are tested exactly.

class TContainmentIndex {
 public:
  // Paths must stay approximated (their boxes unchanged) while the index is used.
  explicit TContainmentIndex(std::vector<TVexaOnePath*> Paths) : FPaths(std::move(Paths)) {
    // Box i describes path i, so the numbers the grid hands out index FPaths directly. With 16
    // paths FGrid stays null and Count walks the whole list; with 17 a grid is built.
    if (FPaths.size() > GridThreshold) {
      std::vector<TRectDbl> boxes;
      boxes.reserve(FPaths.size());
      for (TVexaOnePath* p : FPaths) boxes.push_back(p->BoundBox());
      FGrid = std::make_unique<TBoxGrid>(boxes);
    }
  }

  // Number of paths other than Exclude that contain (x, y).
  std::int32_t Count(double x, double y, const TVexaOnePath* Exclude) {
    // Counting needs every index to be visited at most once, since a second visit would change the
    // parity that callers test.
    std::int32_t n = 0;
    auto test = [&](std::int32_t i) {
      TVexaOnePath* q = FPaths[static_cast<std::size_t>(i)];
      // Exclude is matched by address. Without it a path could count itself, as its own start node
      // lies on its outline.
      if (q != Exclude && q->IsPointInsidePath(x, y)) ++n;
    };
    if (FGrid) {
      FGrid->ForEachAt(x, y, test);
    } else {
      for (std::size_t i = 0; i < FPaths.size(); ++i) test(static_cast<std::int32_t>(i));
    }
    return n;
  }

 private:
  // Borrowed pointers: the paths must outlive the index, and their order must match the boxes
  // given to the grid.
  std::vector<TVexaOnePath*> FPaths;
  std::unique_ptr<TBoxGrid> FGrid;
};

// ---------------------------------------------------------------------------
// TVexaOnePath

TVexaOnePath::TVexaOnePath() = default;
TVexaOnePath::~TVexaOnePath() = default;

// The ends are compared exactly, with no tolerance: a path that starts at X = 10 and ends at X =
// 10.0000001 is open. Area, the containment tests and the path type all depend on this answer, so
// code that builds a closed path should repeat the very same start value.
bool TVexaOnePath::Closed() const {
  if (FSegments.empty()) return false;
  const TNodeSimple a = FSegments.front().StartNode();
  const TNodeSimple b = FSegments.back().EndNode();
  return a.X == b.X && a.Y == b.Y;
}

void TVexaOnePath::SetSegments(std::int32_t i, const TVexaOneSegment& s) {
  if (i < 0 || i >= SegmentCount()) return;
  // Going through a local copy keeps this correct when s is the segment being replaced. The path's
  // own length and box are left for the next ApproximatePath.
  TVexaOneSegment copy;
  s.CopyInto(copy);
  FSegments[static_cast<std::size_t>(i)] = std::move(copy);
}

// Neighbouring segments share a node, so each one adds three (two controls and its end) to the
// single first node: two segments give 7 nodes, numbered 0 to 6.
std::int32_t TVexaOnePath::ArrayOfNodesCount() const {
  return FSegments.empty() ? 0 : 3 * SegmentCount() + 1;
}

// Node 0 is the path's start, and any index out of range gives that same node. For i = 4, (4 - 1)
// / 3 = 1 and the remainder is 0, so the result is the start control node of segment 1; i = 3
// gives the end node of segment 0.
TNodeSimple TVexaOnePath::ArrayOfNodes(std::int32_t i) const {
  if (FSegments.empty()) return TNodeSimple{};
  if (i < 1 || i > 3 * SegmentCount()) return FSegments.front().StartNode();
  const TVexaOneSegment& s = FSegments[static_cast<std::size_t>((i - 1) / 3)];
  switch ((i - 1) % 3) {
    case 0: return s.StartControlNode();
    case 1: return s.EndControlNode();
    default: return s.EndNode();
  }
}

// Makes nodes available for every segment. A path that is already approximated only fills in
// segments added since, which costs less than a full pass but leaves FLength and FBoundBox alone.
void TVexaOnePath::EnsureApproximated() {
  if (!FApproximated) {
    ApproximatePath(DefaultRecDivMaxLev, DefaultTolerance);
    return;
  }
  for (auto& s : FSegments) FreshNodes(s);
}

// Returns the total stored by the last ApproximatePath, running one first if needed, so even this
// query can change the path. Segments added afterwards enter the total at the next full pass.
double TVexaOnePath::Length() {
  if (!FApproximated) ApproximatePath(DefaultRecDivMaxLev, DefaultTolerance);
  return FLength;
}

// The result is signed by direction. With Y pointing up, a clockwise path is positive and a
// counterclockwise one negative, which is what FixDirections relies on. An open path gives 0.
double TVexaOnePath::Area() {
  EnsureApproximated();
  if (!Closed()) return 0.0;
  double area = 0.0;
  for (const auto& s : FSegments) {
    const TApproxNodeList n = s.ApproxNodeList();
    if (n.empty()) continue;
    TNodeSimple a = n[0];
    for (std::size_t i = 1; i < n.size(); ++i) {
      const TNodeSimple b = n[i];
      // Each step adds the signed trapezoid between the edge and the Y axis. For the unit square
      // (0,0), (1,0), (1,1), (0,1) only the edge at X = 1 counts: (1 + 1) * (0 - 1) / 2 = -1.
      area += (a.X + b.X) * (a.Y - b.Y) / 2;
      a = b;
    }
  }
  return area;
}

void TVexaOnePath::AddSegment(const TVexaOneSegment& Segment) {
  // Copied first: Segment may be one of this path's own segments.
  TVexaOneSegment copy;
  Segment.CopyInto(copy);
  FSegments.push_back(std::move(copy));
}

// The closing line runs between the stored end and start nodes, so Closed() can compare equal
// values afterwards. The new segment gets its nodes when a later call needs them.
void TVexaOnePath::ClosePath() {
  if (FSegments.empty() || Closed()) return;
  TVexaOneSegment line;
  const TNodeSimple a = FSegments.back().EndNode();
  const TNodeSimple b = FSegments.front().StartNode();
  line.MakeLine(a.X, a.Y, b.X, b.Y);
  AddSegment(line);
}

TVexaOnePath& TVexaOnePath::AppendPathLineSegment(double X, double Y, bool relative) {
  // The new line starts where the path ends, so an empty path has nothing to continue from and
  // stays empty.
  if (FSegments.empty()) return *this;
  const TNodeSimple a = FSegments.back().EndNode();
  TVexaOneSegment line;
  // With the path ending at (10, 5) and arguments (3, 2), a relative line ends at (13, 7) and an
  // absolute one at (3, 2).
  if (relative) line.MakeLine(a.X, a.Y, a.X + X, a.Y + Y);
  else line.MakeLine(a.X, a.Y, X, Y);
  line.ApproximateSegment(DefaultRecDivMaxLev, DefaultTolerance);
  AddSegment(line);
  return *this;
}

void TVexaOnePath::ColorSet(std::int32_t NewFill, std::int32_t NewOutline, double NewWidth) {
  FFill = NewFill;
  FOutline = NewOutline;
  FWidth = NewWidth;
}

TShapeColor TVexaOnePath::Color() const {
  // FColorRest may hold older values of Fill, Outline and Width, because ColorSet changes only the
  // path's own fields. Those three are therefore written over the copy.
  TShapeColor c = FColorRest ? *FColorRest : TShapeColor{};
  c.Fill = FFill;
  c.Outline = FOutline;
  c.Width = FWidth;
  return c;
}

void TVexaOnePath::SetColor(const TShapeColor& v) {
  ColorSet(v.Fill, v.Outline, v.Width);
  // The full record is allocated only when it holds something beyond the three plain fields, which
  // keeps ordinary paths small. Resetting it also removes extras left by an earlier colour.
  if (HasOnlyColors(v)) FColorRest.reset();
  else FColorRest = std::make_unique<TShapeColor>(v);
}

void TVexaOnePath::CreatePathFromTwoPoints(double x1, double y1, double x2, double y2) {
  FSegments.clear();
  FSegments.emplace_back().MakeLine(x1, y1, x2, y2);
  // A straight line's length is known from its ends, so no nodes are built here. The flag below
  // stays false, and the first query that needs the box or nodes approximates the path.
  FLength = PointDistance(x1, y1, x2, y2, false);
  FLengthFromCDR = FLength;
  FType = 0;
  FApproximated = false;
}

void TVexaOnePath::CreatePathCircle(double X, double Y, double r) {
  constexpr double quarter = std::numbers::pi / 2;
  FSegments.clear();
  // The quarter points run counterclockwise with Y up, and the fifth repeats the first to close
  // the path. Area is therefore negative for a circle made here.
  const TNodeSimple p[5] = {{0, r}, {-r, 0}, {0, -r}, {r, 0}, {0, r}};
  for (int i = 0; i < 4; ++i) {
    FSegments.emplace_back().MakeARC(p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y, quarter);
  }
  // The arcs are built around the origin and shifted afterwards. Move also approximates the path,
  // so Length() below can return the stored total.
  Move(X, Y);
  FLengthFromCDR = Length();
  FType = 0;
  ApproximatePath(DefaultRecDivMaxLev, DefaultTolerance);
}

void TVexaOnePath::CreatePathRectangle(double Left, double Top, double Right, double Bottom) {
  FSegments.clear();
  // Corners are used as given, without sorting. Left = 0, Bottom = 0, Right = 2, Top = 1 runs
  // counterclockwise and has Area -2, the opposite direction to TVexaOneCurve::AddPathRectangle.
  const TNodeSimple p[5] = {{Left, Bottom}, {Right, Bottom}, {Right, Top}, {Left, Top}, {Left, Bottom}};
  for (int i = 0; i < 4; ++i) {
    FSegments.emplace_back().MakeLine(p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y);
  }
  FType = 0;
  ApproximatePath(DefaultRecDivMaxLev, DefaultTolerance);
  FLengthFromCDR = FLength;
}

// Rebuilds the nodes of every segment and replaces the path's length and box in one pass. Methods
// that change points end here or clear the flag, so that stored values do not outlive the geometry
// they describe.
void TVexaOnePath::ApproximatePath(std::int32_t RecDivMaxLev, double Tolerance) {
  FApproximated = true;
  double len = 0.0;
  // Starting from EmptyBox lets the first segment set the bounds. A path without segments keeps
  // EmptyBox and length 0.
  TRectDbl box = EmptyBox();
  for (auto& s : FSegments) {
    s.ApproximateSegment(RecDivMaxLev, Tolerance);
    len += s.ApproxLength();
    WidenBox(box, s.BoundBox());
  }
  FLength = len;
  FBoundBox = box;
}

// Releases only the nodes; the path's stored length, box and segments stay usable.
void TVexaOnePath::DropApproximationNodes() {
  for (auto& s : FSegments) s.FNodes.clear();
}

// Swapping with an empty vector gives the memory back, whereas clear() would keep the capacity.
// Afterwards the path counts as open and has no nodes, but its length and box remain.
void TVexaOnePath::DropSegments() { std::vector<TVexaOneSegment>().swap(FSegments); }

// Shared by both kinds of copy. It leaves FApproximated and the segments to the caller, because
// the two copies differ in exactly these. The colour record is duplicated, since each path owns
// its own.
std::unique_ptr<TVexaOnePath> TVexaOnePath::CopyFields() const {
  auto c = std::make_unique<TVexaOnePath>();
  c->FType = FType;
  c->FLength = FLength;
  c->FLengthFromCDR = FLength;
  c->FBoundBox = FBoundBox;
  c->FTag = FTag;
  c->FTagFloat = FTagFloat;
  c->FParentCount = FParentCount;
  c->FName = FName;
  c->ColorSet(FFill, FOutline, FWidth);
  if (FColorRest) c->FColorRest = std::make_unique<TShapeColor>(*FColorRest);
  c->FSegments.reserve(FSegments.size());
  return c;
}

std::unique_ptr<TVexaOnePath> TVexaOnePath::GetCopy() const {
  auto c = CopyFields();
  c->FApproximated = FApproximated;
  for (const auto& s : FSegments) s.CopyInto(c->FSegments.emplace_back());
  return c;
}

std::unique_ptr<TVexaOnePath> TVexaOnePath::GetCopyBeziers() const {
  auto c = CopyFields();
  // Marked stale so that the first query rebuilds nodes, length and box.
  c->FApproximated = false;
  for (const auto& s : FSegments) s.CopyBeziersInto(c->FSegments.emplace_back());
  return c;
}

// The segments' own transforms would approximate each segment twice; the points
// change the same way and the single approximation below gives identical nodes.
void TVexaOnePath::Move(double dx, double dy) {
  FApproximated = false;
  for (auto& s : FSegments) s.MovePoints(dx, dy);
  ApproximatePath(DefaultRecDivMaxLev, DefaultTolerance);
  // This second loop has to follow ApproximatePath: it completes each segment's transform once the
  // nodes for the new points exist.
  for (auto& s : FSegments) s.FinishTransform();
}

void TVexaOnePath::Flip(double X, double Y, std::int32_t Direction) {
  FApproximated = false;
  for (auto& s : FSegments) s.FlipPoints(X, Y, Direction);
  ApproximatePath(DefaultRecDivMaxLev, DefaultTolerance);
  for (auto& s : FSegments) s.FinishTransform();
}

void TVexaOnePath::Rotate(double X, double Y, double alpha) {
  FApproximated = false;
  for (auto& s : FSegments) s.RotatePoints(X, Y, alpha);
  ApproximatePath(DefaultRecDivMaxLev, DefaultTolerance);
  for (auto& s : FSegments) s.FinishTransform();
}

void TVexaOnePath::MoveNode(std::int32_t Index, double dx, double dy) {
  const std::int32_t n = SegmentCount();
  // An empty path is never closed, so node 0 moves nothing and still re-approximates.
  if (Index < 0 || Index > n) return;
  // Up to two segments meet at a node: the one leaving it and the one entering it. -1 means there
  // is none on that side, as at the ends of an open path.
  std::int32_t leaving = -1;
  std::int32_t entering = -1;
  if (Closed()) {
    // In a closed path nodes 0 and n are the same point. With n = 4, index 0 and index 4 both give
    // leaving 0 and entering 3, while index 2 gives 2 and 1. Both ends get the same shift, so the
    // path stays closed.
    leaving = Index % n;
    entering = (Index + n - 1) % n;
  } else {
    if (Index < n) leaving = Index;
    if (Index > 0) entering = Index - 1;
  }
  if (leaving >= 0) {
    TVexaOneSegment& s = FSegments[static_cast<std::size_t>(leaving)];
    s.SetStartNode(TNodeSimple{s.StartNode().X + dx, s.StartNode().Y + dy});
    // The control node moves along with its node, which keeps the curve's direction at that node.
    s.SetStartControlNode(TNodeSimple{s.StartControlNode().X + dx, s.StartControlNode().Y + dy});
  }
  if (entering >= 0) {
    TVexaOneSegment& s = FSegments[static_cast<std::size_t>(entering)];
    s.SetEndNode(TNodeSimple{s.EndNode().X + dx, s.EndNode().Y + dy});
    s.SetEndControlNode(TNodeSimple{s.EndControlNode().X + dx, s.EndControlNode().Y + dy});
  }
  ApproximatePath(DefaultRecDivMaxLev, DefaultTolerance);
}

// Places a node at an absolute position, where MoveNode shifts it. It picks the same pair of
// segments, but an unapproximated path stays that way, so a series of edits need not pay for a
// pass each time.
void TVexaOnePath::MovePoint(std::int32_t Index, double X, double Y) {
  const std::int32_t n = SegmentCount();
  if (Index < 0 || Index > n) return;
  const bool wasApproximated = FApproximated;
  std::int32_t leaving = Index < n ? Index : -1;
  std::int32_t entering = Index > 0 ? Index - 1 : -1;
  // Decided before any node is written, because changing one end first would make the path look
  // open and leave the other end behind.
  if (Closed()) {
    if (Index == n) leaving = 0;
    if (Index == 0 || Index == n) entering = n - 1;
  }
  if (leaving >= 0) {
    TVexaOneSegment& s = FSegments[static_cast<std::size_t>(leaving)];
    // The shift is measured before the node is overwritten; the control node needs it, and
    // afterwards it would come out as zero.
    const double dx = X - s.StartNode().X;
    const double dy = Y - s.StartNode().Y;
    s.SetStartNode(TNodeSimple{X, Y});
    s.SetStartControlNode(TNodeSimple{s.StartControlNode().X + dx, s.StartControlNode().Y + dy});
    s.SetApproximated(false);
  }
  if (entering >= 0) {
    TVexaOneSegment& s = FSegments[static_cast<std::size_t>(entering)];
    const double dx = X - s.EndNode().X;
    const double dy = Y - s.EndNode().Y;
    s.SetEndNode(TNodeSimple{X, Y});
    s.SetEndControlNode(TNodeSimple{s.EndControlNode().X + dx, s.EndControlNode().Y + dy});
    s.SetApproximated(false);
  }
  if (wasApproximated) ApproximatePath(DefaultRecDivMaxLev, DefaultTolerance);
  else FApproximated = false;
}

void TVexaOnePath::ReverseDirection() {
  for (auto& s : FSegments) {
    // The start values are saved because the end values overwrite them next.
    const TNodeSimple a = s.StartNode();
    const TNodeSimple ac = s.StartControlNode();
    const std::uint8_t at = s.StartNodeType();
    s.SetStartNode(s.EndNode());
    s.SetStartControlNode(s.EndControlNode());
    s.SetStartNodeType(s.EndNodeType());
    s.SetEndNode(a);
    s.SetEndControlNode(ac);
    s.SetEndNodeType(at);
    s.SetApproximated(false);
  }
  // Swapping ends inside the segments is only half the work. A to B, B to C has become B to A, C
  // to B; reversing the list gives C to B, B to A, which is connected again. The sign of Area
  // changes with it.
  std::reverse(FSegments.begin(), FSegments.end());
  ApproximatePath(DefaultRecDivMaxLev, DefaultTolerance);
}

// Even-odd test: counts the edges crossed by a horizontal ray running left from the point, and an
// odd number means inside. The box check first rejects distant points cheaply. Open paths contain
// nothing.
bool TVexaOnePath::IsPointInsidePath(double X, double Y) {
  if (!FApproximated) ApproximatePath(DefaultRecDivMaxLev, DefaultTolerance);
  if (!Closed()) return false;
  if (!(FBoundBox.Left <= X && X <= FBoundBox.Right && FBoundBox.Bottom <= Y && Y <= FBoundBox.Top))
    return false;
  bool inside = false;
  for (auto& s : FSegments) {
    const TApproxNodeList n = FreshNodes(s);
    TNodeSimple next = n.empty() ? TNodeSimple{} : n[0];
    for (std::size_t i = 1; i < n.size(); ++i) {
      const TNodeSimple from = next;
      next = n[i];
      const double ax = from.X;
      const double bx = next.X;
      // Working copies of the heights, because an end lying exactly at Y is lifted by 0.0001
      // below. For Y = 5, the edge from 0 to 5 becomes 0 to 5.0001 and counts, while the edge from
      // 5 to 10 starts at 5.0001 and does not. A line passing through a node is thus counted once,
      // not twice.
      double ay = from.Y;
      double by = next.Y;
      // A node on the scan line counts as lying slightly above it.
      if (ay > by) {
        if (Y == ay) ay += 0.0001;
      } else if (Y == by) {
        by += 0.0001;
      }
      // The first test handles the upper end and this one the lower. A horizontal edge at Y has
      // both ends lifted equally, so it spans no height and is skipped.
      if (ay < by) {
        if (Y == ay) ay += 0.0001;
      } else if (Y == by) {
        by += 0.0001;
      }
      const double lo = ay < by ? ay : by;
      const double hi = ay < by ? by : ay;
      // The strict comparison also guarantees by != ay, so the division below cannot be by zero.
      if (!(lo < Y && Y < hi)) continue;
      const double xmin = ax < bx ? ax : bx;
      const double xmax = ax < bx ? bx : ax;
      bool crossing = X > xmax;
      if (!crossing && xmin <= X && X <= xmax) {
        // X of the edge at height Y. For (0,0) to (4,4) and Y = 1 this is (4 * 1 + 0) / 4 = 1, so
        // a point at X = 2 has the edge to its left and crosses it.
        const double xc = ((bx - ax) * Y + (ax * by - bx * ay)) / (by - ay);
        crossing = X > xc;
      }
      if (crossing) inside = !inside;
    }
  }
  return inside;
}

// Measures to the outline, so a point deep inside a closed path still has a positive distance. A
// path without segments gives FarValue.
double TVexaOnePath::DistanceToPoint(double X, double Y) {
  if (FSegments.empty()) return FarValue;
  EnsureApproximated();
  double best = FarValue;
  bool any = false;
  for (const auto& s : FSegments) {
    const TApproxNodeList n = s.ApproxNodeList();
    TNodeSimple next = n.empty() ? TNodeSimple{} : n[0];
    for (std::size_t i = 1; i < n.size(); ++i) {
      const TNodeSimple from = next;
      next = n[i];
      const double d = PairDistance(from, next, X, Y);
      // The flag makes the first pair count even when its distance exceeds FarValue.
      if (!any || d < best) best = d;
      any = true;
    }
  }
  return best;
}

// ---------------------------------------------------------------------------
// TVexaOneCurve

TVexaOneCurve::TVexaOneCurve() = default;
TVexaOneCurve::~TVexaOneCurve() = default;

// Growing adds empty paths at the end, and shrinking destroys the last ones, so pointers obtained
// from Paths() for those become invalid. Negative counts act as 0.
void TVexaOneCurve::SetPathCount(std::int32_t v) {
  if (v < 0) v = 0;
  const auto n = static_cast<std::size_t>(v);
  if (n < FPaths.size()) FPaths.resize(n);
  while (FPaths.size() < n) FPaths.push_back(std::make_unique<TVexaOnePath>());
}

// Never returns null. An index out of range gives the first path, and an empty curve gives a spare
// path kept outside FPaths, so changes made to it do not become part of the curve. The curve keeps
// ownership.
TVexaOnePath* TVexaOneCurve::Paths(std::int32_t i) {
  if (FPaths.empty()) {
    if (!FEmptyPath) FEmptyPath = std::make_unique<TVexaOnePath>();
    return FEmptyPath.get();
  }
  if (i < 0 || i >= PathCount()) i = 0;
  return FPaths[static_cast<std::size_t>(i)].get();
}

void TVexaOneCurve::SetPaths(std::int32_t i, const TVexaOnePath& Path) {
  if (i < 0 || i >= PathCount()) return;
  // The copy is complete before the old path is destroyed, so Path may be the very path being
  // replaced.
  FPaths[static_cast<std::size_t>(i)] = Path.GetCopy();
}

void TVexaOneCurve::AddPath(const TVexaOnePath& Path) { FPaths.push_back(Path.GetCopy()); }

void TVexaOneCurve::AddPathLine(double x1, double y1, double x2, double y2) {
  auto p = std::make_unique<TVexaOnePath>();
  TVexaOneSegment s;
  s.MakeLine(x1, y1, x2, y2);
  p->AddSegment(s);
  FPaths.push_back(std::move(p));
}

void TVexaOneCurve::AddPathRectangle(double x1, double y1, double x2, double y2) {
  // Sorting the corners makes any two opposite corners give the same clockwise path, with positive
  // Area: (0,0) and (2,1) give +2.
  const double minX = x1 < x2 ? x1 : x2;
  const double maxX = x1 < x2 ? x2 : x1;
  const double minY = y1 < y2 ? y1 : y2;
  const double maxY = y1 < y2 ? y2 : y1;
  const TNodeSimple p[5] = {{minX, minY}, {minX, maxY}, {maxX, maxY}, {maxX, minY}, {minX, minY}};
  auto path = std::make_unique<TVexaOnePath>();
  for (int i = 0; i < 4; ++i) {
    TVexaOneSegment s;
    s.MakeLine(p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y);
    path->AddSegment(s);
  }
  FPaths.push_back(std::move(path));
}

void TVexaOneCurve::AddPathCircle(double X, double Y, double r) {
  auto p = std::make_unique<TVexaOnePath>();
  p->CreatePathCircle(X, Y, r);
  FPaths.push_back(std::move(p));
}

void TVexaOneCurve::AddPathFromNodesArray(const TNodeSimpleArr& Nodes, double Scale) {
  const std::size_t n = Nodes.size();
  // Segments share end nodes, so valid sizes are 4, 7, 10 and so on. The size test comes first
  // because n - 1 would wrap around for an empty array, and a single node would pass the remainder
  // test.
  if (n < 2 || (n - 1) % 3 != 0) return;
  auto path = std::make_unique<TVexaOnePath>();
  // With 7 nodes, i takes the values 0 and 3, and node 3 ends the first segment and starts the
  // second. Writing i + 3 < n avoids an unsigned subtraction.
  for (std::size_t i = 0; i + 3 < n; i += 3) {
    TVexaOneSegment s;
    s.SetType_(SegmentTypeCurve);
    s.SetStartNode(TNodeSimple{Nodes[i].X * Scale, Nodes[i].Y * Scale});
    s.SetStartControlNode(TNodeSimple{Nodes[i + 1].X * Scale, Nodes[i + 1].Y * Scale});
    s.SetEndControlNode(TNodeSimple{Nodes[i + 2].X * Scale, Nodes[i + 2].Y * Scale});
    s.SetEndNode(TNodeSimple{Nodes[i + 3].X * Scale, Nodes[i + 3].Y * Scale});
    // A curve whose control nodes sit on its ends is straight, so it is stored as a line.
    if (s.StartControlNode() == s.StartNode() && s.EndControlNode() == s.EndNode())
      s.SetType_(SegmentTypeLine);
    path->AddSegment(s);
  }
  FPaths.push_back(std::move(path));
}

void TVexaOneCurve::AddPolyLineFromNodesArray(const TNodeSimpleArr& Nodes, std::int32_t Count,
                                              double Scale) {
  // Count is the index of the last node; never read beyond the array.
  std::int64_t n = static_cast<std::int64_t>(Count) + 1;
  if (n > static_cast<std::int64_t>(Nodes.size())) n = static_cast<std::int64_t>(Nodes.size());
  // A line needs two nodes, so a Count of 0 or less adds nothing. The sum above is done in 64
  // bits, where even the largest Count cannot overflow.
  if (n < 2) return;
  auto path = std::make_unique<TVexaOnePath>();
  for (std::int64_t i = 0; i + 1 < n; ++i) {
    const TNodeSimple a{Nodes[static_cast<std::size_t>(i)].X * Scale, Nodes[static_cast<std::size_t>(i)].Y * Scale};
    const TNodeSimple b{Nodes[static_cast<std::size_t>(i + 1)].X * Scale, Nodes[static_cast<std::size_t>(i + 1)].Y * Scale};
    TVexaOneSegment s;
    s.SetType_(SegmentTypeLine);
    s.SetStartNode(a);
    s.SetStartControlNode(a);
    s.SetEndControlNode(b);
    s.SetEndNode(b);
    path->AddSegment(s);
  }
  FPaths.push_back(std::move(path));
}

void TVexaOneCurve::DeletePath(std::int32_t PathIndex) {
  if (PathIndex < 0 || PathIndex >= PathCount()) return;
  FPaths.erase(FPaths.begin() + PathIndex);
  // Removing a path can change how the others nest: a hole whose surrounding path is deleted goes
  // from type -1 to 1. The box may shrink as well.
  ApproximateCurve(DefaultRecDivMaxLev, DefaultTolerance);
}

// Works in two passes. The first approximates all paths and gathers the box; the second sets each
// type from the nesting, which needs every path's final box and nodes.
void TVexaOneCurve::ApproximateCurve(std::int32_t RecDivMaxLev, double Tolerance) {
  FApproximated = true;
  TRectDbl box = EmptyBox();
  for (auto& p : FPaths) {
    // Segments come one at a time; a large selection would otherwise keep the lists' spare room.
    p->FSegments.shrink_to_fit();
    p->ApproximatePath(RecDivMaxLev, Tolerance);
    WidenBox(box, p->BoundBox());
  }
  FBoundBox = box;
  std::vector<TVexaOnePath*> closed;
  for (auto& p : FPaths)
    if (p->Closed()) closed.push_back(p.get());
  // Open paths are left out because they contain nothing. The index is built only now, when the
  // boxes no longer change.
  TContainmentIndex index(closed);
  for (auto& p : FPaths) {
    p->SetType_(0);
    if (!p->Closed()) continue;
    // One node stands for the whole path, which is enough as long as outlines do not cross each
    // other.
    const TNodeSimple s = p->Segments(0)->StartNode();
    // For three nested outlines the counts are 0, 1 and 2, giving types 1, -1 and 1. Open paths
    // keep 0.
    p->SetType_(index.Count(s.X, s.Y, p.get()) % 2 == 0 ? 1 : -1);
  }
}

// Combines the paths by parity, so a point in the hole of a ring lies inside two paths and counts
// as outside the curve.
bool TVexaOneCurve::IsPointInsideCurve(double X, double Y) {
  bool inside = false;
  for (auto& p : FPaths)
    if (p->IsPointInsidePath(X, Y)) inside = !inside;
  return inside;
}

double TVexaOneCurve::DistanceToPoint(double X, double Y) {
  double best = FarValue;
  bool any = false;
  for (auto& p : FPaths) {
    const double d = p->DistanceToPoint(X, Y);
    if (!any || d < best) best = d;
    any = true;
  }
  return best;
}

std::unique_ptr<TVexaOneCurve> TVexaOneCurve::GetCopy() const {
  auto c = std::make_unique<TVexaOneCurve>();
  c->FBoundBox = FBoundBox;
  c->FApproximated = FApproximated;
  c->FPaths.reserve(FPaths.size());
  for (const auto& p : FPaths) c->FPaths.push_back(p->GetCopy());
  return c;
}

std::unique_ptr<TVexaOneCurve> TVexaOneCurve::GetCopyBeziers() const {
  auto c = std::make_unique<TVexaOneCurve>();
  c->FBoundBox = FBoundBox;
  c->FApproximated = false;
  c->FPaths.reserve(FPaths.size());
  for (const auto& p : FPaths) c->FPaths.push_back(p->GetCopyBeziers());
  return c;
}

// ---------------------------------------------------------------------------
// TVexaOneShape

TVexaOneShape::TVexaOneShape() : FOriginalPointer(std::int32_t{0}), FCurve(std::make_unique<TVexaOneCurve>()) {
  FColor.Fill = -1;
  FColor.Outline = -1;
  FColor.Width = -1.0;
}

TVexaOneShape::~TVexaOneShape() = default;

// The curve is never null, and the other methods use it without checking. Passing null installs an
// empty curve. The shape's box is not refreshed until the next ApproximateShape.
void TVexaOneShape::SetCurve(std::unique_ptr<TVexaOneCurve> Curve) {
  FCurve = Curve ? std::move(Curve) : std::make_unique<TVexaOneCurve>();
}

void TVexaOneShape::AddPath(const TVexaOnePath& Path) {
  FCurve->AddPath(Path);
  ApproximateShape(DefaultRecDivMaxLev, DefaultTolerance);
}

void TVexaOneShape::ApproximateShape(std::int32_t RecDivMaxLev, double Tolerance) {
  FApproximated = true;
  FCurve->ApproximateCurve(RecDivMaxLev, Tolerance);
  // Taken before any data is dropped, since the box is kept separately and must describe the full
  // geometry.
  FBoundBox = FCurve->BoundBox();
  // Dropping segments discards the nodes with them, so the node flag matters only when segments
  // are kept. Once segments are gone, another approximation would find empty paths.
  if (!FKeepsSegments)
    for (std::int32_t i = 0; i < FCurve->PathCount(); ++i) FCurve->Paths(i)->DropSegments();
  else if (!FKeepsNodes)
    for (std::int32_t i = 0; i < FCurve->PathCount(); ++i) FCurve->Paths(i)->DropApproximationNodes();
}

std::unique_ptr<TVexaOneShape> TVexaOneShape::GetCopy() const {
  auto c = std::make_unique<TVexaOneShape>();
  c->FItemIndex = FItemIndex;
  c->FOriginalPointer = FOriginalPointer;
  c->FApproximated = FApproximated;
  c->FCurve = FCurve->GetCopy();
  c->FKeepsNodes = FKeepsNodes;
  c->FKeepsSegments = FKeepsSegments;
  c->FBoundBox = FBoundBox;
  c->FColor = FColor;
  return c;
}

std::unique_ptr<TVexaOneShape> TVexaOneShape::GetCopyBeziers() const {
  auto c = std::make_unique<TVexaOneShape>();
  c->FItemIndex = FItemIndex;
  c->FOriginalPointer = FOriginalPointer;
  c->FApproximated = false;
  c->FCurve = FCurve->GetCopyBeziers();
  c->FBoundBox = FBoundBox;
  c->FColor = FColor;
  c->FName = FName;
  c->FKeepsNodes = FKeepsNodes;
  c->FKeepsSegments = FKeepsSegments;
  return c;
}

void TVexaOneShape::Move(double dx, double dy) {
  FApproximated = false;
  for (std::int32_t i = 0; i < FCurve->PathCount(); ++i) FCurve->Paths(i)->Move(dx, dy);
  // Each path has already updated itself; this pass renews the curve's and the shape's boxes and
  // applies the keep flags again.
  ApproximateShape(DefaultRecDivMaxLev, DefaultTolerance);
}

void TVexaOneShape::Flip(double X, double Y, std::int32_t Direction) {
  FApproximated = false;
  for (std::int32_t i = 0; i < FCurve->PathCount(); ++i) FCurve->Paths(i)->Flip(X, Y, Direction);
  ApproximateShape(DefaultRecDivMaxLev, DefaultTolerance);
}

void TVexaOneShape::Rotate(double X, double Y, double alpha) {
  FApproximated = false;
  for (std::int32_t i = 0; i < FCurve->PathCount(); ++i) FCurve->Paths(i)->Rotate(X, Y, alpha);
  ApproximateShape(DefaultRecDivMaxLev, DefaultTolerance);
}

void TVexaOneShape::SetPosition(double X, double Y, std::int32_t RefPoint) {
  (void)RefPoint;
  if (!FApproximated) ApproximateShape(DefaultRecDivMaxLev, DefaultTolerance);
  // Moves the centre of the box to (X, Y). A box from (2, 0) to (6, 4) has its centre at (4, 2),
  // so the target (10, 10) means a shift of (6, 8). The box must be current, hence the check
  // above.
  Move(X - (FBoundBox.Left + FBoundBox.Right) / 2, Y - (FBoundBox.Top + FBoundBox.Bottom) / 2);
}

// Scales every node and control node about (X0, Y0) by k, on one axis or both. Moving the control
// nodes as well keeps the curves in proportion.
void TVexaOneShape::ScalePolar(double k, double X0, double Y0, bool SetX, bool SetY) {
  auto map = [&](TNodeSimple p) {
    // Distance and angle are both taken before p changes, so the new X cannot disturb Y. For (3,
    // 4) about the origin with k = 2, r is 5; both axes give (6, 8), and SetX alone gives (6, 4).
    const double r = PointDistance(X0, Y0, p.X, p.Y, false);
    const double theta = PointAngle(X0, Y0, p.X, p.Y);
    if (SetX) p.X = X0 + k * r * std::cos(theta);
    if (SetY) p.Y = Y0 + k * r * std::sin(theta);
    return p;
  };
  for (std::int32_t i = 0; i < FCurve->PathCount(); ++i) {
    TVexaOnePath* path = FCurve->Paths(i);
    for (std::int32_t j = 0; j < path->SegmentCount(); ++j) {
      TVexaOneSegment* s = path->Segments(j);
      s->SetStartNode(map(s->StartNode()));
      s->SetStartControlNode(map(s->StartControlNode()));
      s->SetEndNode(map(s->EndNode()));
      s->SetEndControlNode(map(s->EndControlNode()));
    }
  }
  ApproximateShape(DefaultRecDivMaxLev, DefaultTolerance);
}

void TVexaOneShape::SetWidth(double W, double X0, double Y0, bool Proportional) {
  const double w = FBoundBox.Right - FBoundBox.Left;
  // Avoids dividing by a width close to zero, as a vertical line has. Written with a negation so
  // that NaN is rejected too. The shape then stays as it is.
  if (!(w >= 0.00001)) return;
  // A width of 20 and a target of 50 give k = 2.5. Proportional applies the same factor to Y.
  ScalePolar(W / w, X0, Y0, true, Proportional);
}

void TVexaOneShape::SetHeight(double H, double X0, double Y0, bool Proportional) {
  const double h = FBoundBox.Top - FBoundBox.Bottom;
  if (!(h >= 0.00001)) return;
  ScalePolar(H / h, X0, Y0, Proportional, true);
}

// Each call scales one axis only, so the second does not undo the first. SetWidth ends with an
// approximation, which gives SetHeight a current box.
void TVexaOneShape::SetSize(double W, double H, double X0, double Y0) {
  SetWidth(W, X0, Y0, false);
  SetHeight(H, X0, Y0, false);
}

void TVexaOneShape::ColorSet(std::int32_t NewFill, std::int32_t NewOutline, double NewWidth) {
  FColor.Fill = NewFill;
  FColor.Outline = NewOutline;
  FColor.Width = NewWidth;
}

// ---------------------------------------------------------------------------
// TVexaShapes

TVexaShapes::TVexaShapes() = default;
TVexaShapes::~TVexaShapes() = default;

void TVexaShapes::SetShapeCount(std::int32_t v) {
  if (v < 0) v = 0;
  const auto n = static_cast<std::size_t>(v);
  if (n < FShapes.size()) FShapes.resize(n);
  while (FShapes.size() < n) Store(std::make_unique<TVexaOneShape>());
}

// Every shape added to the list passes through here and takes over the list's keep flags, which
// decide what its next approximation drops. Shape must not be null.
void TVexaShapes::Store(std::unique_ptr<TVexaOneShape> Shape) {
  Shape->SetKeepsNodes(FKeepsNodes);
  Shape->SetKeepsSegments(FKeepsSegments);
  FShapes.push_back(std::move(Shape));
}

void TVexaShapes::SetShapes(std::int32_t i, const TVexaOneShape& Shape) {
  if (i < 0 || i >= ShapeCount()) return;
  std::unique_ptr<TVexaOneShape> copy = Shape.GetCopy();
  copy->SetKeepsNodes(FKeepsNodes);
  copy->SetKeepsSegments(FKeepsSegments);
  FShapes[static_cast<std::size_t>(i)] = std::move(copy);
  // A full recomputation is needed, because the replaced shape may have been the one that set an
  // edge of the box.
  UpdateBoundBox();
}

void TVexaShapes::AddShape(const TVexaOneShape& Shape, bool ReCalculateBoundBox) {
  Store(Shape.GetCopy());
  // Each update walks all shapes. When adding many, pass false and call UpdateBoundBox once at the
  // end.
  if (ReCalculateBoundBox) UpdateBoundBox();
}

void TVexaShapes::AddShape(std::unique_ptr<TVexaOneShape> Shape, bool ReCalculateBoundBox) {
  Store(std::move(Shape));
  if (ReCalculateBoundBox) UpdateBoundBox();
}

void TVexaShapes::AddShapeFromPath(const TVexaOnePath& Path, bool ReCalculateBoundBox) {
  auto s = std::make_unique<TVexaOneShape>();
  s->Curve()->AddPath(Path);
  // The shape has a colour of its own, so the path's colour is carried over to it.
  s->SetColor(Path.Color());
  Store(std::move(s));
  if (ReCalculateBoundBox) UpdateBoundBox();
}

namespace {
// Approximates a new shape before it enters the list, so its curve has a valid box when
// UpdateBoundBox reads it. It runs before Store and therefore under the shape's own keep flags,
// not the list's.
void FinishNewShape(TVexaOneShape& s) {
  s.Curve()->Paths(s.Curve()->PathCount() - 1)->ApproximatePath(DefaultRecDivMaxLev, DefaultTolerance);
  s.ApproximateShape(DefaultRecDivMaxLev, DefaultTolerance);
}
}  // namespace

void TVexaShapes::AddShapeLine(double x1, double y1, double x2, double y2, bool ReCalculateBoundBox) {
  auto s = std::make_unique<TVexaOneShape>();
  s->Curve()->AddPathLine(x1, y1, x2, y2);
  FinishNewShape(*s);
  Store(std::move(s));
  if (ReCalculateBoundBox) UpdateBoundBox();
}

void TVexaShapes::AddShapeRectangle(double Left, double Top, double Right, double Bottom,
                                    bool ReCalculateBoundBox) {
  auto s = std::make_unique<TVexaOneShape>();
  s->Curve()->AddPathRectangle(Left, Bottom, Right, Top);
  FinishNewShape(*s);
  Store(std::move(s));
  if (ReCalculateBoundBox) UpdateBoundBox();
}

void TVexaShapes::AddShapeCircle(double X, double Y, double r, bool ReCalculateBoundBox) {
  auto s = std::make_unique<TVexaOneShape>();
  s->Curve()->AddPathCircle(X, Y, r);
  FinishNewShape(*s);
  Store(std::move(s));
  if (ReCalculateBoundBox) UpdateBoundBox();
}

void TVexaShapes::Clear() { FShapes.clear(); }

// Merges the boxes stored in the curves without approximating anything, so those have to be
// current. An empty list gets EmptyBox.
void TVexaShapes::UpdateBoundBox() {
  TRectDbl box = EmptyBox();
  for (const auto& s : FShapes) WidenBox(box, s->Curve()->BoundBox());
  FBoundBox = box;
}

void TVexaShapes::ApproximateShapes(std::int32_t RecDivMaxLev, double Tolerance,
                                    bool ReCalculateBoundBox) {
  for (auto& s : FShapes) s->ApproximateShape(RecDivMaxLev, Tolerance);
  if (ReCalculateBoundBox) UpdateBoundBox();
}

// Counts, for every closed path, how many closed paths of the whole list surround it, across shape
// borders. ApproximateCurve looks only inside one curve and keeps just the parity.
void TVexaShapes::CalculateParentCount() {
  ApproximateShapes(DefaultRecDivMaxLev, DefaultTolerance, true);
  // The pointers stay valid because nothing below adds or removes paths or shapes.
  std::vector<TVexaOnePath*> closed;
  for (auto& s : FShapes) {
    TVexaOneCurve* c = s->Curve();
    for (std::int32_t i = 0; i < c->PathCount(); ++i)
      if (c->Paths(i)->Closed()) closed.push_back(c->Paths(i));
  }
  TContainmentIndex index(closed);
  for (auto& s : FShapes) {
    TVexaOneCurve* c = s->Curve();
    for (std::int32_t i = 0; i < c->PathCount(); ++i) {
      TVexaOnePath* p = c->Paths(i);
      p->SetParentCount(0);
      if (!p->Closed()) continue;
      const TNodeSimple start = p->Segments(0)->StartNode();
      // A circle placed in the hole of a ring gets 2, the hole's outline 1 and the outer outline
      // 0, even if the circle belongs to another shape.
      p->SetParentCount(index.Count(start.X, start.Y, p));
    }
  }
}

// Makes direction follow nesting within each curve: outlines at even depth end with positive Area,
// those at odd depth with negative. Shapes are treated separately, so an outline in one does not
// affect another.
void TVexaShapes::FixDirections() {
  for (auto& shape : FShapes) {
    TVexaOneCurve* c = shape->Curve();
    std::vector<TVexaOnePath*> closed;
    bool allApproximated = true;
    for (std::int32_t i = 0; i < c->PathCount(); ++i) {
      TVexaOnePath* p = c->Paths(i);
      if (!p->Closed()) continue;
      closed.push_back(p);
      allApproximated = allApproximated && p->Approximated();
    }
    // The box index needs boxes that stay put; an unapproximated path would get a
    // new box on its first test, so such curves take the plain loop.
    std::unique_ptr<TContainmentIndex> index;
    if (allApproximated) index = std::make_unique<TContainmentIndex>(closed);
    for (std::int32_t i = 0; i < c->PathCount(); ++i) {
      TVexaOnePath* p = c->Paths(i);
      if (!p->Closed()) continue;
      // The copy serves as the unchanged source while segments of p are overwritten in place;
      // reading from p would return segments that were already replaced.
      std::unique_ptr<TVexaOnePath> copy = p->GetCopy();
      const TNodeSimple start = copy->Segments(0)->StartNode();
      std::int32_t count = 0;
      if (index) {
        count = index->Count(start.X, start.Y, p);
      } else {
        for (std::int32_t j = 0; j < c->PathCount(); ++j) {
          TVexaOnePath* q = c->Paths(j);
          if (q != p && q->Closed() && q->IsPointInsidePath(start.X, start.Y)) ++count;
        }
      }
      const double sign = count % 2 == 0 ? 1.0 : -1.0;
      // At depth 1 the sign is -1, so an area of +2 gives -2 and the path is reversed, while -2
      // gives +2 and it stays. A zero area is left alone.
      if (copy->Area() * sign < 0) {
        const std::int32_t n = copy->SegmentCount();
        for (std::int32_t k = 0; k < n; ++k) {
          // Position k receives segment n - 1 - k with its ends and controls exchanged, so with
          // three segments the order becomes 2, 1, 0 and the outline keeps its form.
          std::unique_ptr<TVexaOneSegment> s = copy->Segments(n - 1 - k)->GetCopy();
          const TNodeSimple e = s->EndNode(), ec = s->EndControlNode();
          const TNodeSimple sc = s->StartControlNode(), st = s->StartNode();
          s->MakeCurve(e.X, e.Y, ec.X, ec.Y, sc.X, sc.Y, st.X, st.Y);
          p->SetSegments(k, *s);
        }
      }
    }
  }
  // The replaced segments need new nodes, and the paths, curves and list need matching lengths and
  // boxes.
  ApproximateShapes(DefaultRecDivMaxLev, DefaultTolerance, true);
}

std::unique_ptr<TVexaShapes> TVexaShapes::GetCopy() const {
  auto c = std::make_unique<TVexaShapes>();
  c->FBoundBox = FBoundBox;
  c->FOnlyBounds = FOnlyBounds;
  c->FKeepsNodes = FKeepsNodes;
  c->FKeepsSegments = FKeepsSegments;
  c->FShapes.reserve(FShapes.size());
  for (const auto& s : FShapes) c->FShapes.push_back(s->GetCopy());
  // Widening once gives the same box as recomputing it after every addition.
  if (!FShapes.empty()) c->UpdateBoundBox();
  return c;
}

std::unique_ptr<TVexaShapes> TVexaShapes::GetCopyBeziers() const {
  auto c = std::make_unique<TVexaShapes>();
  c->FBoundBox = FBoundBox;
  c->FOnlyBounds = FOnlyBounds;
  c->FKeepsNodes = FKeepsNodes;
  c->FKeepsSegments = FKeepsSegments;
  c->FShapes.reserve(FShapes.size());
  for (const auto& s : FShapes) c->FShapes.push_back(s->GetCopyBeziers());
  // An empty list keeps the box copied above; recomputing would replace it with EmptyBox.
  if (!FShapes.empty()) c->UpdateBoundBox();
  return c;
}

}  // namespace vexa
