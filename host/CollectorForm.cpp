// The job collection: selection check and the readers that fill CollectedJob.
#include "host/CollectorForm.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <new>

#include "geometry/NumberRules.h"
#include "geometry/VexaGeometry.h"
#include "platform/ParallelFor.h"
#include "ui/VexaDialogs.h"

namespace vexa {

TShapeData CollectedJob;
std::vector<TLostItem> CollectedLostItems;

namespace {

std::shared_ptr<ai::Application> gApplication;

constexpr double kMaxDouble = 1.7976931348623157e308;
// Offset of the second node that makes a one-node subpath cuttable, in mm.
constexpr double kOneNodeOffset = 0.01;

std::int32_t ColorFromRGB(double r, double g, double b) {
  if (r > 255) r = 255;
  if (g > 255) g = 255;
  if (b > 255) b = 255;
  const double value = r + g * 256 + b * 65536;
  // Components from the host are finite; anything else is a failed attempt.
  if (!std::isfinite(value) || std::fabs(value) > 2147483647.0) {
    throw ai::AutomationError("colour out of range");
  }
  return static_cast<std::int32_t>(Trunc(value));
}

std::int32_t ColorFromCMYK(const ai::Color& color) {
  const double c = color.Cyan() / 100;
  const double m = color.Magenta() / 100;
  const double y = color.Yellow() / 100;
  const double k = color.Black() / 100;
  const double c1 = c * (1 - k) + k;
  const double m1 = m * (1 - k) + k;
  const double y1 = y * (1 - k) + k;
  return ColorFromRGB((1 - c1) * 255, (1 - m1) * 255, (1 - y1) * 255);
}

std::int32_t ColorFromRGBColor(const ai::Color& color) {
  return ColorFromRGB(color.Red(), color.Green(), color.Blue());
}

// Steps 2 to 5 of reading a path: one curve subpath with its nodes.
void AppendPathSubpath(TOneShapeData& Shape, const std::shared_ptr<ai::PathItem>& path) {
  TSbpData sbp;
  sbp.Closed = path->Closed();
  sbp.Evenodd = path->Evenodd();
  sbp.IsCurve = true;
  sbp.OriginalPath = path;
  // One buffer per thread for every path: the collection reads many small paths.
  thread_local std::vector<ai::TPathPointValues> points;
  path->ReadPathPoints(points);
  const std::int32_t m = static_cast<std::int32_t>(points.size());
  // A path without points has no node to repeat, closed or not: it stays empty and is
  // not cut, instead of producing a stray node at the origin.
  sbp.BezierCount = m <= 0 ? 0 : (sbp.Closed ? m + 1 : m);
  sbp.Bezier.resize(static_cast<std::size_t>(sbp.BezierCount));
  for (std::int32_t k = 0; k < m; ++k) {
    const ai::TPathPointValues& point = points[static_cast<std::size_t>(k)];
    TBezierNodeData& node = sbp.Bezier[static_cast<std::size_t>(k)];
    node.X = point.Anchor[0] * MMPerPoint;
    node.Y = point.Anchor[1] * MMPerPoint;
    node.plx = point.LeftDirection[0] * MMPerPoint;
    node.ply = point.LeftDirection[1] * MMPerPoint;
    node.prx = point.RightDirection[0] * MMPerPoint;
    node.pry = point.RightDirection[1] * MMPerPoint;
    node.Type_ = point.PointType;
    node.Selected = point.Selected;
  }
  if (sbp.Closed && m > 0) sbp.Bezier.back() = sbp.Bezier.front();
  Shape.Sbp.push_back(std::move(sbp));
  Shape.SbpCount = static_cast<std::int32_t>(Shape.Sbp.size());
}

// The progress position before item r of n.
int ProgressAt(std::size_t r, std::size_t n) {
  return static_cast<int>(Trunc(static_cast<double>(r) * 100 / static_cast<double>(std::max<std::size_t>(n, 1))));
}

void AddToJobBox(TShapeData& job, const TBoundRect& box) {
  job.BoundBox.Left = std::min(job.BoundBox.Left, box.Left);
  job.BoundBox.Bottom = std::min(job.BoundBox.Bottom, box.Bottom);
  job.BoundBox.Right = std::max(job.BoundBox.Right, box.Right);
  job.BoundBox.Top = std::max(job.BoundBox.Top, box.Top);
}

// Where the readers of one item count what they could take only as its bounds rectangle.
struct TLostSink {
  std::int32_t& NotCurves;
  std::vector<TLostItem>& Lost;
};

void ReadPageItemInto(TLostSink& sink, TOneShapeData& Shape, const std::shared_ptr<ai::PageItem>& item);

void ReadGroupItemInto(TLostSink& sink, TOneShapeData& Shape, ai::GroupItem& group) {
  // Clipping is not consulted: every member is read.
  const auto members = group.PageItems();
  const std::int32_t count = members->Count();
  for (std::int32_t i = 1; i <= count; ++i) ReadPageItemInto(sink, Shape, members->Item(i));
}

void AddBoundsRectangleInto(TLostSink& sink, TOneShapeData& Shape, const ai::PageItem& item) {
  ++sink.NotCurves;
  const int type = item.PageItemType();
  sink.Lost.push_back({type == ai::aiTextFrame ? "text" : type == ai::aiRaster ? "image" : "other", item.Name()});
  const TBoundRect box = ReadItemBounds(item);
  TSbpData sbp;
  sbp.Closed = true;
  sbp.Evenodd = false;
  sbp.IsCurve = false;
  sbp.IsOutside = true;
  sbp.BezierCount = 5;
  const double corners[5][2] = {{box.Left, box.Bottom},
                                {box.Right, box.Bottom},
                                {box.Right, box.Top},
                                {box.Left, box.Top},
                                {box.Left, box.Bottom}};
  sbp.Bezier.resize(5);
  for (int i = 0; i < 5; ++i) {
    TBezierNodeData& node = sbp.Bezier[static_cast<std::size_t>(i)];
    node.X = node.plx = node.prx = corners[i][0];
    node.Y = node.ply = node.pry = corners[i][1];
  }
  Shape.Sbp.push_back(std::move(sbp));
  Shape.SbpCount = static_cast<std::int32_t>(Shape.Sbp.size());
}

void ReadPageItemInto(TLostSink& sink, TOneShapeData& Shape, const std::shared_ptr<ai::PageItem>& item) {
  const int type = item->PageItemType();
  switch (type) {
    case ai::aiCompoundPath:
      ReadCompoundPathItem(Shape, item->AsCompoundPath());
      break;
    case ai::aiGroup:
      ReadGroupItemInto(sink, Shape, item->AsGroup());
      break;
    case ai::aiPath:
      ReadPathItem(Shape, std::shared_ptr<ai::PathItem>(item, &item->AsPath()));
      break;
    default:
      if (type == 2 || type == 4 || (type >= 6 && type <= 12)) {
        AddBoundsRectangleInto(sink, Shape, *item);
      }
      break;
  }
}

// One selected item into shape; true when its box could be read. A job given takes the box in
// at once.
bool ReadSelectedItem(TLostSink& sink, TOneShapeData& shape, const std::shared_ptr<ai::PageItem>& item,
                      TShapeData* job) {
  if (!item) throw ai::AutomationError("empty selection entry");
  shape.Enabled = true;
  shape.OriginalShape = item;
  try {
    shape.Name = item->Name();
  } catch (const std::exception&) {
    shape.Name.clear();
  }
  shape.Color = ReadItemColor(*item);
  bool boxRead = true;
  try {
    shape.BoundBox = ReadItemBounds(*item);
    if (job) AddToJobBox(*job, shape.BoundBox);
  } catch (const std::exception&) {
    shape.BoundBox = TBoundRect{};
    boxRead = false;
  }
  ReadPageItemInto(sink, shape, item);
  return boxRead;
}

// What one selected item read on a worker leaves for the job, joined in selection order.
struct TItemLeftovers {
  std::int32_t NotCurves = 0;
  std::vector<TLostItem> Lost;
  bool BoxRead = false;
  TBoundRect BoundBox;
};

// Selected item number index into the job's shape list, or, with an intake, into a shape of its
// own that the intake takes.
template <typename R>
void ReadShape(TShapeData& job, TShapeIntake* intake, std::size_t index, R&& read) {
  if (!intake) {
    read(job.Shape[index]);
    return;
  }
  TOneShapeData shape;
  read(shape);
  CompleteOneNodeSubpaths(shape);
  intake->Take(index, shape);
}

// The selected items read on several cores, a block at a time: progress for the block's items
// first, on this thread, then the items, then their leftovers in selection order.
void ReadSelectionInParallel(TShapeData& job, const std::vector<std::shared_ptr<ai::PageItem>>& selection,
                             const TCollectProgressEvent& OnProgress, TShapeIntake* intake) {
  const std::size_t n = selection.size();
  if (!intake) job.Shape.resize(n);
  job.count = static_cast<std::int32_t>(n);
  constexpr std::size_t Block = 8192;
  std::vector<TItemLeftovers> left;
  for (std::size_t first = 0; first < n; first += Block) {
    const std::size_t count = std::min(Block, n - first);
    if (OnProgress) {
      for (std::size_t r = first; r < first + count; ++r) {
        OnProgress(ProgressAt(r, n));
      }
    }
    left.assign(count, TItemLeftovers{});
    // Selected items differ widely in size (a glyph, a group of a thousand): few per take.
    ParallelFor(
        count,
        [&](std::size_t i) {
          TItemLeftovers& item = left[i];
          TLostSink sink{item.NotCurves, item.Lost};
          ReadShape(job, intake, first + i, [&](TOneShapeData& shape) {
            item.BoxRead = ReadSelectedItem(sink, shape, selection[first + i], nullptr);
            item.BoundBox = shape.BoundBox;
          });
        },
        4, 16);
    for (std::size_t i = 0; i < count; ++i) {
      job.NotCurves += left[i].NotCurves;
      for (TLostItem& lost : left[i].Lost) CollectedLostItems.push_back(std::move(lost));
      if (left[i].BoxRead) AddToJobBox(job, left[i].BoundBox);
    }
  }
}

void ResetJob(TShapeData& job) {
  job = TShapeData{};
  CollectedLostItems.clear();
}

}  // namespace

std::shared_ptr<ai::Application> HostApplication() { return gApplication; }

void SetHostApplication(std::shared_ptr<ai::Application> app) { gApplication = std::move(app); }

std::shared_ptr<ai::Application> RequireHostApplication() {
  if (!gApplication) {
    auto app = ai::CreateApplication();
    if (!app) throw ai::AutomationError("no automation server");
    gApplication = std::move(app);
  }
  return gApplication;
}

SelectionState CheckSelection() {
  SelectionState state;
  try {
    RequireHostApplication();
  } catch (const std::exception& e) {
    ShowInfo(std::string("Error place shapes: ") + e.what());
    return state;
  }
  state.AppReady = true;
  std::shared_ptr<ai::Document> doc;
  try {
    doc = gApplication->ActiveDocument();
  } catch (const std::exception&) {
    doc = nullptr;
  }
  state.HasDocument = doc != nullptr;
  if (doc) {
    try {
      const std::size_t n = doc->Selection().size();
      // Saturated rather than wrapped: 65536 selected items must not read as none.
      state.SelectionCount = static_cast<std::uint16_t>(std::min<std::size_t>(n, 65535));
    } catch (const std::exception&) {
      state.SelectionCount = 0;
    }
  }
  state.HasSelection = state.SelectionCount > 0;
  return state;
}

std::int32_t ReadItemColor(const ai::PageItem& item) {
  // Fill as CMYK, fill as RGB, stroke as RGB, stroke as CMYK: the first rule that reads wins.
  // A colour of another kind fails its rule without the cost of a thrown error.
  struct TRule {
    bool Fill;
    ai::TColorKind Kind;
  };
  constexpr TRule rules[] = {{true, ai::TColorKind::CMYK},
                             {true, ai::TColorKind::RGB},
                             {false, ai::TColorKind::RGB},
                             {false, ai::TColorKind::CMYK}};
  for (const TRule& rule : rules) {
    try {
      if (!(rule.Fill ? item.Filled() : item.Stroked())) continue;
      const ai::Color color = rule.Fill ? item.FillColor() : item.StrokeColor();
      if (color.Kind() != rule.Kind) continue;
      return rule.Kind == ai::TColorKind::CMYK ? ColorFromCMYK(color) : ColorFromRGBColor(color);
    } catch (const std::exception&) {
    }
  }
  return 0;
}

TBoundRect ReadItemBounds(const ai::PageItem& item) {
  const ai::TPointArray position = item.Position();
  const double x = position[0] * MMPerPoint;
  const double y = position[1] * MMPerPoint;
  TBoundRect box;
  box.Left = x;
  box.Right = x + item.Width() * MMPerPoint;
  box.Top = y;
  box.Bottom = y - item.Height() * MMPerPoint;
  return box;
}

void ReadPathItem(TOneShapeData& Shape, const std::shared_ptr<ai::PathItem>& path) {
  Shape.Color = ReadItemColor(*path);
  AppendPathSubpath(Shape, path);
}

void ReadCompoundPathItem(TOneShapeData& Shape, ai::CompoundPathItem& item) {
  const auto members = item.PathItems();
  const std::int32_t count = members->Count();
  for (std::int32_t i = 1; i <= count; ++i) {
    const auto member = members->Item(i);
    if (i == 1) Shape.Color = ReadItemColor(*member);
    AppendPathSubpath(Shape, member);
  }
}

void ReadGroupItem(TShapeData& Job, TOneShapeData& Shape, ai::GroupItem& group) {
  TLostSink sink{Job.NotCurves, CollectedLostItems};
  ReadGroupItemInto(sink, Shape, group);
}

void AddBoundsRectangle(TShapeData& Job, TOneShapeData& Shape, const ai::PageItem& item) {
  TLostSink sink{Job.NotCurves, CollectedLostItems};
  AddBoundsRectangleInto(sink, Shape, item);
}

void ReadPageItem(TShapeData& Job, TOneShapeData& Shape, const std::shared_ptr<ai::PageItem>& item) {
  TLostSink sink{Job.NotCurves, CollectedLostItems};
  ReadPageItemInto(sink, Shape, item);
}

void CompleteOneNodeSubpaths(TOneShapeData& Shape) {
  for (TSbpData& sbp : Shape.Sbp) {
    if (sbp.BezierCount != 1 || sbp.Bezier.empty()) continue;
    TBezierNodeData second = sbp.Bezier.front();
    second.X += kOneNodeOffset;
    second.Y += kOneNodeOffset;
    sbp.Bezier.resize(1);
    sbp.Bezier.push_back(second);
    sbp.BezierCount = 2;
  }
}

void CompleteOneNodeSubpaths(TShapeData& Job) {
  for (TOneShapeData& shape : Job.Shape) CompleteOneNodeSubpaths(shape);
}

void ReleaseHostItems(TShapeData& Job) {
  for (TOneShapeData& shape : Job.Shape) {
    shape.OriginalShape.reset();
    for (TSbpData& sbp : shape.Sbp) sbp.OriginalPath.reset();
  }
}

void CollectJobFromSelection(const TCollectProgressEvent& OnProgress, TShapeIntake* intake) {
  TShapeData& job = CollectedJob;
  ResetJob(job);

  const SelectionState state = CheckSelection();
  if (state.SelectionCount == 0) {
    ShowInfo(ErrorTexts[1]);
    return;
  }

  std::shared_ptr<ai::Document> doc;
  try {
    doc = gApplication->ActiveDocument();
    if (!doc) throw ai::AutomationError("no active document");
    job.FileName = doc->FullName();
    const auto pages = doc->Pages();
    const int index = pages->ActivePageIndex();
    const std::array<double, 4> rect = pages->Item(index + 1)->Rect();  // left, top, right, bottom
    job.PageSizeX = (rect[2] - rect[0]) * MMPerPoint;
    job.PageSizeY = (rect[1] - rect[3]) * MMPerPoint;
    job.PageOriginX = rect[0] * MMPerPoint;
    job.PageOriginY = rect[3] * MMPerPoint;
  } catch (const std::exception&) {
    ResetJob(job);
    return;
  }

  try {
    const std::vector<std::shared_ptr<ai::PageItem>> selection = doc->Selection();
    job.BoundBox.Left = kMaxDouble;
    job.BoundBox.Bottom = kMaxDouble;
    job.BoundBox.Right = -kMaxDouble;
    job.BoundBox.Top = -kMaxDouble;
    const std::size_t n = selection.size();
    if (intake) intake->Expect(n);
    if (doc->PrepareSelectionReading()) {
      ReadSelectionInParallel(job, selection, OnProgress, intake);
    } else {
      TLostSink sink{job.NotCurves, CollectedLostItems};
      if (!intake) job.Shape.reserve(n);
      for (std::size_t r = 0; r < n; ++r) {
        if (OnProgress) {
          OnProgress(ProgressAt(r, n));
        }
        if (!selection[r]) throw ai::AutomationError("empty selection entry");
        if (!intake) job.Shape.emplace_back();
        job.count = static_cast<std::int32_t>(r + 1);
        ReadShape(job, intake, r, [&](TOneShapeData& shape) { ReadSelectedItem(sink, shape, selection[r], &job); });
      }
    }
    CompleteOneNodeSubpaths(job);
  } catch (const std::bad_alloc&) {
    // Not a fault of the document: the caller says so instead of "nothing selected".
    job.count = 0;
    job.Shape.clear();
    throw;
  } catch (...) {
    job.count = 0;
    job.Shape.clear();
  }
}

bool RunJobCollection(const TCollectProgressEvent& OnProgress, TShapeIntake* intake) {
  try {
    CollectJobFromSelection(OnProgress, intake);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    // As in the window: an error escaping the collection leaves whatever it cleared.
  }
  return CollectedJob.count > 0;
}

}  // namespace vexa
