// The automation objects of the SVG host: handles onto the items of an open document.
#include "svghost/SvgDocument.h"

#include <cmath>

#include "svghost/SvgModel.h"

namespace vexa::svg {

namespace {

using ModelPtr = std::shared_ptr<TSvgModel>;

// The hold on the model for a new handle: the handles made on one thread share one hold of
// their own, so that a collection making handles on many threads at once does not have them all
// count on the model's one counter. The model lives as long as any handle does.
ModelPtr ThreadHold(const ModelPtr& model) {
  // Each thread remembers the last model it made a handle for. The bare address could be reused by
  // another model, but it counts only while the hold is alive, and a live hold keeps its model
  // from being freed.
  thread_local const TSvgModel* held = nullptr;
  // Weak, so that the thread's memory of the model does not keep it alive once the last handle is
  // gone.
  thread_local std::weak_ptr<ModelPtr> hold;
  if (held == model.get()) {
    // The returned pointer shares the counter of the hold but points to the model, so copying it
    // does not touch the model's own counter.
    if (std::shared_ptr<ModelPtr> live = hold.lock()) return ModelPtr(std::move(live), model.get());
  }
  // One count on the model is taken here for the whole group of handles. A thread that alternates
  // between two models comes here at each change, which costs sharing but not correctness.
  auto fresh = std::make_shared<ModelPtr>(model);
  held = model.get();
  hold = fresh;
  return ModelPtr(std::move(fresh), model.get());
}

// Declared early because collections above the handle classes create handles through it.
std::shared_ptr<ai::PageItem> MakeHandle(const ModelPtr& model, TItem* item);

// The subpath a path handle stands for: a member of a compound path, or the only one.
TSubpath& SubpathOf(TSvgModel& model, TItem& item, int sub, bool create) {
  // The reference points into a vector that grows when subpaths are added, so it should be used at
  // once and not kept; the handles look it up again on each call.
  TGeometry& g = model.HostGeometry(item);
  if (static_cast<std::size_t>(sub) >= g.size()) {
    if (!create) throw ai::AutomationError("the path has no points");
    // Any subpaths skipped on the way to this index are created empty.
    g.resize(static_cast<std::size_t>(sub) + 1);
  }
  return g[static_cast<std::size_t>(sub)];
}

// 1 smooth, 2 corner.
int PointTypeOf(const TNode& n) {
  // A handle lying on its anchor has no direction, so the point counts as a corner.
  if (n.Left == n.Anchor || n.Right == n.Anchor) return 2;
  // Smooth when the two handles lie on one line through the anchor, on opposite sides.
  const double ax = n.Left[0] - n.Anchor[0], ay = n.Left[1] - n.Anchor[1];
  const double bx = n.Right[0] - n.Anchor[0], by = n.Right[1] - n.Anchor[1];
  const double cross = ax * by - ay * bx;
  const double dot = ax * bx + ay * by;
  // The product of both lengths makes the test independent of size. Example: handles (-3, 0) and
  // (5, 0) give cross 0, dot -15 and so smooth; (-3, 0) and (0, 5) give dot 0 and so a corner.
  const double scale = std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by);
  return dot < 0.0 && std::fabs(cross) <= 1e-9 * scale ? 1 : 2;
}

// Stands for a point by its index, not its address, so it survives the growth of the node list.
// The index is checked on each access; if points are removed or inserted before it, it refers to
// another point.
class TPointHandle final : public ai::PathPoint {
 public:
  TPointHandle(const ModelPtr& model, TItem* item, int sub, std::size_t index)
      : FModel(ThreadHold(model)), FItem(item), FSub(sub), FIndex(index) {}
  ai::TPointArray Anchor() const override { return Node().Anchor; }
  void SetAnchor(const ai::TPointArray& p) override { Change(&TNode::Anchor, p); }
  ai::TPointArray LeftDirection() const override { return Node().Left; }
  void SetLeftDirection(const ai::TPointArray& p) override { Change(&TNode::Left, p); }
  ai::TPointArray RightDirection() const override { return Node().Right; }
  void SetRightDirection(const ai::TPointArray& p) override { Change(&TNode::Right, p); }
  // Computed from the two handles at each read, so moving a handle can change the answer.
  int PointType() const override { return PointTypeOf(Node()); }
  void SetPointType(int) override { FModel->Touch(*FItem, true); }
  int Selected() const override { return 0; }

 private:
  static ai::TPointArray Checked(const ai::TPointArray& p) {
    if (!std::isfinite(p[0]) || !std::isfinite(p[1])) throw ai::AutomationError("a coordinate is not a finite number");
    return p;
  }
  TNode Node() const {
    TSubpath& s = SubpathOf(*FModel, *FItem, FSub, false);
    if (FIndex >= s.Count()) throw ai::AutomationError("the path point no longer exists");
    return s.Node(FIndex);
  }
  // The member pointer lets the three setters share this code. Only the named point changes:
  // moving the anchor leaves both direction points where they are.
  void Change(ai::TPointArray TNode::*point, const ai::TPointArray& p) {
    // The check and the read of the node both come before Touch, so a bad coordinate or a missing
    // point throws without the item being touched.
    const ai::TPointArray checked = Checked(p);
    TNode node = Node();
    FModel->Touch(*FItem, true);
    node.*point = checked;
    // Looks the subpath up again after Touch instead of holding a reference across it.
    SubpathOf(*FModel, *FItem, FSub, false).SetNode(FIndex, node);
  }
  ModelPtr FModel;
  TItem* FItem;
  int FSub;
  std::size_t FIndex;
};

class TPointCollection final : public ai::TPathPointCollection {
 public:
  TPointCollection(const ModelPtr& model, TItem* item, int sub) : FModel(ThreadHold(model)), FItem(item), FSub(sub) {}
  int Count() const override {
    TGeometry& g = FModel->HostGeometry(*FItem);
    // A subpath that does not exist yet counts as empty instead of throwing, so an empty path can
    // be asked for its count.
    return static_cast<std::size_t>(FSub) < g.size() ? static_cast<int>(g[static_cast<std::size_t>(FSub)].Count()) : 0;
  }
  std::shared_ptr<ai::PathPoint> Item(int index) const override {
    // Indexes start at 1 in this interface and at 0 in the node list.
    if (index < 1 || index > Count()) throw ai::AutomationError("path point index " + std::to_string(index) + " out of range");
    return std::make_shared<TPointHandle>(FModel, FItem, FSub, static_cast<std::size_t>(index - 1));
  }
  std::shared_ptr<ai::PathPoint> Add() override {
    FModel->Touch(*FItem, true);
    // Creates the subpath if needed, which is how a new path gets its first one.
    TSubpath& s = SubpathOf(*FModel, *FItem, FSub, true);
    s.AddNode(TNode{});
    // The handle refers to the node just added, the last one; its coordinates are then set through
    // the handle.
    return std::make_shared<TPointHandle>(FModel, FItem, FSub, s.Count() - 1);
  }

 private:
  ModelPtr FModel;
  TItem* FItem;
  int FSub;
};

// What every page item answers.
class TItemHandle : public virtual ai::PageItem {
 public:
  TItemHandle(const ModelPtr& model, TItem* item, int sub) : FModel(ThreadHold(model)), FItem(item), FSub(sub) {}
  // A member of a compound path shares the item of the whole, so it is recognised by its index and
  // reported as a plain path.
  int PageItemType() const override { return FSub >= 0 && FItem->Type == ai::aiCompoundPath ? ai::aiPath : FItem->Type; }
  ai::TPointArray Position() const override {
    const TBox b = Box();
    // The position is the top left corner.
    return {b.Left, b.Top};
  }
  double Width() const override {
    const TBox b = Box();
    return b.Right - b.Left;
  }
  double Height() const override {
    const TBox b = Box();
    // The y axis points up, so the top is the larger value.
    return b.Top - b.Bottom;
  }
  std::string Name() const override { return std::string(FItem->Name.View()); }
  // There is no separate flag: an item is filled when its fill colour is of any kind but None.
  bool Filled() const override { return FItem->Fill->Kind() != ai::TColorKind::None; }
  ai::Color FillColor() const override { return *FItem->Fill; }
  bool Stroked() const override { return FItem->Stroke->Kind() != ai::TColorKind::None; }
  ai::Color StrokeColor() const override { return *FItem->Stroke; }

 protected:
  // The member index is passed on only for compound paths, so a member is measured alone; for
  // other items it is replaced by -1.
  TBox Box() const { return FModel->Bounds(*FItem, FItem->Type == ai::aiCompoundPath ? FSub : -1); }
  ModelPtr FModel;
  // A plain pointer that keeps nothing alive by itself; the hold in FModel is what keeps the model
  // in existence.
  TItem* FItem;
  int FSub;  // member index of a compound path, else -1 (0 for a plain path's only subpath)
};

// Serves the item types that have no interface of their own here; only the common properties can
// be read.
class TOtherHandle final : public TItemHandle {
 public:
  using TItemHandle::TItemHandle;
};

class TChildCollection final : public ai::TPageItemCollection {
 public:
  TChildCollection(const ModelPtr& model, TItem* item) : FModel(ThreadHold(model)), FItem(item) {}
  int Count() const override { return static_cast<int>(FItem->Children.size()); }
  std::shared_ptr<ai::PageItem> Item(int index) const override {
    if (index < 1 || index > Count()) throw ai::AutomationError("page item index " + std::to_string(index) + " out of range");
    // Makes a new handle at each call, so two requests for one index give different objects that
    // stand for the same item.
    return MakeHandle(FModel, FItem->Children[static_cast<std::size_t>(index - 1)].get());
  }
  std::shared_ptr<ai::PageItem> Add() override { throw ai::AutomationError("items cannot be added to a group"); }

 private:
  ModelPtr FModel;
  TItem* FItem;
};

// Both bases lead to PageItem, which TItemHandle inherits virtually, so its common answers can
// serve the group interface as well.
class TGroupHandle final : public ai::GroupItem, public TItemHandle {
 public:
  TGroupHandle(const ModelPtr& model, TItem* item) : TItemHandle(model, item, -1) {}
  std::shared_ptr<ai::TPageItemCollection> PageItems() override { return std::make_shared<TChildCollection>(FModel, FItem); }
  bool Clipped() const override { return FItem->Clipped; }
};

class TPathHandle final : public ai::PathItem, public TItemHandle {
 public:
  TPathHandle(const ModelPtr& model, TItem* item, int sub) : TItemHandle(model, item, sub) {}
  // False for a subpath that does not exist yet.
  bool Closed() const override {
    TGeometry& g = FModel->HostGeometry(*FItem);
    return static_cast<std::size_t>(FSub) < g.size() && g[static_cast<std::size_t>(FSub)].Closed;
  }
  bool Evenodd() const override { return FItem->Evenodd; }
  double Length() const override;
  std::shared_ptr<ai::TPathPointCollection> PathPoints() override {
    return std::make_shared<TPointCollection>(FModel, FItem, FSub);
  }
  // Reads all points in one go, without making a handle for each. The values agree with those of
  // TPointHandle, including the final 0 for the selection state. A missing subpath leaves the list
  // empty.
  void ReadPathPoints(std::vector<ai::TPathPointValues>& points) override {
    points.clear();
    TGeometry& g = FModel->HostGeometry(*FItem);
    if (static_cast<std::size_t>(FSub) >= g.size()) return;
    const TSubpath& s = g[static_cast<std::size_t>(FSub)];
    points.reserve(s.Count());
    for (std::size_t i = 0; i < s.Count(); ++i) {
      const TNode n = s.Node(i);
      points.push_back({n.Anchor, n.Left, n.Right, PointTypeOf(n), 0});
    }
  }
  // The fill belongs to the item, so setting it through one member of a compound path changes all
  // of them. Switching it on keeps an existing colour and uses black only where there was none.
  void SetFilled(bool filled) override {
    FModel->Touch(*FItem, false);
    if (!filled) FItem->Fill = FModel->EditColor(ai::Color::MakeNone());
    else if (FItem->Fill->Kind() == ai::TColorKind::None) FItem->Fill = FModel->EditColor(ai::Color::MakeRGB(0, 0, 0));
  }
  // Works like SetFilled, on the stroke of the whole item.
  void SetStroked(bool stroked) override {
    FModel->Touch(*FItem, false);
    if (!stroked) FItem->Stroke = FModel->EditColor(ai::Color::MakeNone());
    else if (FItem->Stroke->Kind() == ai::TColorKind::None) FItem->Stroke = FModel->EditColor(ai::Color::MakeRGB(0, 0, 0));
  }
  void SetStrokeColor(const ai::Color& color) override {
    std::string text;
    // Formatting serves only as a test here and the text is dropped. It runs before Touch, so a
    // refused colour leaves the item as it was.
    if (!FormatColor(color, text)) throw ai::AutomationError("only RGB and CMYK colours can be set");
    FModel->Touch(*FItem, false);
    FItem->Stroke = FModel->EditColor(color);
  }
};

class TMemberCollection final : public ai::TPathItemCollection {
 public:
  TMemberCollection(const ModelPtr& model, TItem* item) : FModel(ThreadHold(model)), FItem(item) {}
  // The members are not items of their own: each is one subpath in the geometry of the compound
  // item.
  int Count() const override { return static_cast<int>(FModel->HostGeometry(*FItem).size()); }
  std::shared_ptr<ai::PathItem> Item(int index) const override {
    if (index < 1 || index > Count()) throw ai::AutomationError("path item index " + std::to_string(index) + " out of range");
    return std::make_shared<TPathHandle>(FModel, FItem, index - 1);
  }
  std::shared_ptr<ai::PathItem> Add() override {
    FModel->Touch(*FItem, true);
    TGeometry& g = FModel->HostGeometry(*FItem);
    // Adds an empty subpath at the end; points are then added through the path points of the
    // returned handle.
    g.emplace_back();
    return std::make_shared<TPathHandle>(FModel, FItem, static_cast<int>(g.size()) - 1);
  }

 private:
  ModelPtr FModel;
  TItem* FItem;
};

class TCompoundHandle final : public ai::CompoundPathItem, public TItemHandle {
 public:
  // The index -1 marks the compound path as a whole, so its type and bounds are not those of a
  // member.
  TCompoundHandle(const ModelPtr& model, TItem* item) : TItemHandle(model, item, -1) {}
  std::shared_ptr<ai::TPathItemCollection> PathItems() override {
    return std::make_shared<TMemberCollection>(FModel, FItem);
  }
};

// Arc length of a cubic by adaptive Gauss-Legendre quadrature of the speed.
double CubicLength(const ai::TPointArray& p0, const ai::TPointArray& p1, const ai::TPointArray& p2,
                   const ai::TPointArray& p3) {
  // Length of the derivative of the curve at t; its integral from 0 to 1 is the arc length.
  auto speed = [&](double t) {
    const double u = 1.0 - t;
    const double dx = 3.0 * (u * u * (p1[0] - p0[0]) + 2.0 * u * t * (p2[0] - p1[0]) + t * t * (p3[0] - p2[0]));
    const double dy = 3.0 * (u * u * (p1[1] - p0[1]) + 2.0 * u * t * (p2[1] - p1[1]) + t * t * (p3[1] - p2[1]));
    return std::sqrt(dx * dx + dy * dy);
  };
  // Sample places and weights of the five-point rule on the range -1 to 1. The weights add up to
  // 2, which the factor h, half the width, turns into the width of the range.
  static const double x[5] = {0.0, 0.5384693101056831, 0.9061798459386640, -0.5384693101056831, -0.9061798459386640};
  static const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.2369268850561891, 0.4786286704993665, 0.2369268850561891};
  auto gauss = [&](double a, double b) {
    const double h = (b - a) / 2.0, m = (a + b) / 2.0;
    double sum = 0;
    for (int i = 0; i < 5; ++i) sum += w[i] * speed(m + h * x[i]);
    return sum * h;
  };
  struct TRange { double A, B, Whole; int Depth; };
  double total = 0;
  // Ranges still to be measured, each with its estimate so that it is not computed twice. Example:
  // controls evenly spaced on a line of length 3 have constant speed 3, so the first estimate is
  // already 3 and one comparison settles it.
  std::vector<TRange> stack{{0.0, 1.0, gauss(0.0, 1.0), 0}};
  while (!stack.empty()) {
    const TRange r = stack.back();
    stack.pop_back();
    const double mid = (r.A + r.B) / 2.0;
    const double left = gauss(r.A, mid), right = gauss(mid, r.B);
    // A range is accepted when its two halves agree with the whole. The depth limit ends the
    // splitting where the speed has a sharp bend, as at a cusp, and agreement might not be
    // reached.
    if (r.Depth >= 18 || std::fabs(left + right - r.Whole) <= 1e-12 * (std::fabs(left + right) + 1e-300)) {
      total += left + right;
    } else {
      // The right half is pushed first so that the left one is taken next and the curve is worked
      // through from start to end.
      stack.push_back({mid, r.B, right, r.Depth + 1});
      stack.push_back({r.A, mid, left, r.Depth + 1});
    }
  }
  return total;
}

double TPathHandle::Length() const {
  TGeometry& g = FModel->HostGeometry(*FItem);
  if (static_cast<std::size_t>(FSub) >= g.size()) return 0.0;
  const TSubpath& s = g[static_cast<std::size_t>(FSub)];
  const std::size_t n = s.Count();
  // A single point has no length, even when the subpath is closed.
  if (n < 2) return 0.0;
  double total = 0;
  // A closed subpath has one more segment, back to the start: 4 points give 4 segments instead of
  // 3, and the remainder below wraps index 4 to 0.
  const std::size_t segments = s.Closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const TNode a = s.Node(i);
    const TNode b = s.Node((i + 1) % n);
    // With both facing handles on their anchors the segment is straight, and the plain distance
    // replaces the integration.
    if (a.Right == a.Anchor && b.Left == b.Anchor) {
      const double dx = b.Anchor[0] - a.Anchor[0], dy = b.Anchor[1] - a.Anchor[1];
      total += std::sqrt(dx * dx + dy * dy);
    } else {
      total += CubicLength(a.Anchor, a.Right, b.Left, b.Anchor);
    }
  }
  return total;
}

std::shared_ptr<ai::PageItem> MakeHandle(const ModelPtr& model, TItem* item) {
  switch (item->Type) {
    case ai::aiGroup: return std::make_shared<TGroupHandle>(model, item);
    case ai::aiCompoundPath: return std::make_shared<TCompoundHandle>(model, item);
    // A plain path uses subpath 0, while groups and compound paths take -1 in their constructors.
    case ai::aiPath: return std::make_shared<TPathHandle>(model, item, 0);
    default: return std::make_shared<TOtherHandle>(model, item, -1);
  }
}

class TSvgLayer final : public ai::Layer {
 public:
  explicit TSvgLayer(ModelPtr model) : FModel(std::move(model)) {}
  std::shared_ptr<ai::PathItem> AddPath() override {
    TItem& item = FModel->AddPathItem(false);
    // The handle refers to subpath 0 whether or not it exists yet; adding the first point creates
    // it if needed.
    return std::make_shared<TPathHandle>(FModel, &item, 0);
  }
  std::shared_ptr<ai::CompoundPathItem> AddCompoundPath() override {
    TItem& item = FModel->AddPathItem(true);
    return std::make_shared<TCompoundHandle>(FModel, &item);
  }

 private:
  ModelPtr FModel;
};

class TSvgPage final : public ai::Page {
 public:
  TSvgPage(double width, double height) : FWidth(width), FHeight(height) {}
  // Left, top, right, bottom, with the origin at the lower left: a page of 200 by 100 gives 0,
  // 100, 200, 0.
  std::array<double, 4> Rect() const override { return {0.0, FHeight, FWidth, 0.0}; }

 private:
  double FWidth, FHeight;
};

class TSvgPages final : public ai::Pages {
 public:
  TSvgPages(double width, double height) : FWidth(width), FHeight(height) {}
  int Count() const override { return 1; }
  int ActivePageIndex() const override { return 0; }
  std::shared_ptr<ai::Page> Item(int index) const override {
    // The document has a single page, so 1 is the only valid index.
    if (index != 1) throw ai::AutomationError("page index " + std::to_string(index) + " out of range");
    return std::make_shared<TSvgPage>(FWidth, FHeight);
  }

 private:
  double FWidth, FHeight;
};

std::shared_ptr<ai::Application>& ServedApplication() {
  // Created on first use and returned by reference, so that the same variable can be replaced by
  // ServeApplication and have its address given out by ServedApplicationSlot.
  static std::shared_ptr<ai::Application> application;
  return application;
}

}  // namespace

namespace {

std::string PlaceText(const std::string& file, int line, const std::string& reason) {
  std::string text = file;
  // A line of 0 or less means that no place is known: "a.svg:12: reason" becomes "a.svg: reason".
  if (line > 0) text += ":" + std::to_string(line);
  return text + ": " + reason;
}

}  // namespace

std::string TSvgLoadResult::Description() const {
  if (Status == TSvgStatus::Ok) return "No error";
  return PlaceText(File, Line, Reason);
}

std::string TSvgWarning::Description() const { return PlaceText(File, Line, Reason); }

std::string WarningsText(const std::vector<TSvgWarning>& warnings) {
  std::string text;
  for (const TSvgWarning& warning : warnings) {
    // Line breaks go between warnings only, so the text has none at its end and is empty when
    // there are no warnings.
    if (!text.empty()) text += '\n';
    text += "warning: " + warning.Description();
  }
  return text;
}

std::shared_ptr<TSvgDocument> TSvgDocument::Open(const std::string& fileName, TSvgLoadResult& result,
                                                 std::uint64_t sizeLimit, TSvgOpenFor purpose) {
  auto model = std::make_shared<TSvgModel>();
  result = model->Load(fileName, sizeLimit, purpose);
  // The result has been stored by now, so the caller finds the reason there when the pointer is
  // null.
  if (!result) return nullptr;
  std::shared_ptr<TSvgDocument> document(new TSvgDocument());
  document->FModel = std::move(model);
  return document;
}

std::shared_ptr<TSvgDocument> TSvgDocument::OpenText(const std::string& fileName, std::string text,
                                                     TSvgLoadResult& result) {
  auto model = std::make_shared<TSvgModel>();
  // Differs from Open only in the source: the content is passed in and the name goes along with
  // it.
  result = model->LoadText(fileName, std::move(text));
  if (!result) return nullptr;
  std::shared_ptr<TSvgDocument> document(new TSvgDocument());
  document->FModel = std::move(model);
  return document;
}

TSvgDocument::~TSvgDocument() = default;

TSvgLoadResult TSvgDocument::SelectIds(const std::vector<std::string>& ids) {
  TSvgLoadResult result;
  result.File = FModel->FileName;
  // Looking up ids needs data that a document kept only for reading or only for saving no longer
  // offers, so the call is refused with the matching reason.
  if (!FModel->IdsKept || FModel->SavingOnly) {
    result.Status = TSvgStatus::BadDocument;
    result.Reason = !FModel->IdsKept ? TSvgModel::kReadingOnlyReason : TSvgModel::kSavingOnlyReason;
    return result;
  }
  // Collected apart from the current selection, so an unknown or invisible id returns with the old
  // selection intact. Order and repeats are taken over as given.
  std::vector<TItem*> selection;
  for (const std::string& id : ids) {
    const pugi::xml_node node = FModel->ElementById(id);
    if (!node) {
      result.Status = TSvgStatus::BadDocument;
      result.Reason = "unknown id \"" + id + "\"";
      return result;
    }
    TItem* item = FModel->ItemOf(node);
    if (!item) {
      result.Status = TSvgStatus::BadDocument;
      result.Line = FModel->LineOf(node);
      // The element exists but has no item, so its line can be reported, unlike for an unknown id.
      result.Reason = "id \"" + id + "\" names no visible item";
      return result;
    }
    selection.push_back(item);
  }
  FModel->Selection = std::move(selection);
  return result;
}

const std::vector<TSvgWarning>& TSvgDocument::Warnings() const { return FModel->Warnings; }
std::vector<TSvgTopItem> TSvgDocument::TopItems() const {
  FModel->RequireWritable();  // the ids are in the tree
  if (FModel->SavingOnly) throw ai::AutomationError(TSvgModel::kSavingOnlyReason);
  std::vector<TSvgTopItem> items;
  items.reserve(FModel->DefaultSelection.size());
  // Lists the default selection whatever is selected now. The order matters, since SelectTopItems
  // takes positions in this list.
  for (TItem* item : FModel->DefaultSelection) {
    TSvgTopItem top;
    top.Id = item->Node.attribute("id").value();
    // Only the direct parent counts: an item inside a group within a layer gets no layer name.
    if (item->Parent && item->Parent->IsLayer) top.Layer = item->Parent->Name.View();
    const TBox box = FModel->Bounds(*item);
    top.Left = box.Left;
    top.Bottom = box.Bottom;
    top.Right = box.Right;
    top.Top = box.Top;
    items.push_back(std::move(top));
  }
  return items;
}

void TSvgDocument::SelectTopItems(const std::vector<std::size_t>& indexes) {
  std::vector<TItem*> selection;
  for (std::size_t i : indexes) {
    // Positions beyond the list are skipped without an error, and an empty list clears the
    // selection.
    if (i < FModel->DefaultSelection.size()) selection.push_back(FModel->DefaultSelection[i]);
  }
  FModel->Selection = std::move(selection);
}

std::string TSvgDocument::Text() { return FModel->Text(); }

void TSvgDocument::KeepReadingOnly() { FModel->KeepReadingOnly(); }

void TSvgDocument::KeepSavingOnly() { FModel->KeepSavingOnly(); }

bool TSvgDocument::Modified() const { return FModel->Modified; }

bool TSvgDocument::Save(std::string& reason, const std::string& fileName) {
  try {
    return FModel->Save(fileName, reason);
  } catch (const ai::AutomationError& e) {
    // Turns the exception into the same outcome as an ordinary failure, so callers have one way to
    // check. Exceptions of other types still pass through.
    reason = e.what();
    return false;
  }
}

double TSvgDocument::PageWidth() const { return FModel->PageWidth; }
double TSvgDocument::PageHeight() const { return FModel->PageHeight; }

std::vector<std::shared_ptr<ai::PageItem>> TSvgDocument::Selection() const {
  std::vector<std::shared_ptr<ai::PageItem>> items;
  items.reserve(FModel->Selection.size());
  // The handles are made anew at each call, but those made on this thread share one hold on the
  // model.
  for (TItem* item : FModel->Selection) items.push_back(MakeHandle(FModel, item));
  return items;
}

std::string TSvgDocument::FullName() const { return FModel->FileName; }

std::shared_ptr<ai::Pages> TSvgDocument::Pages() {
  // Width and height are copied, so the returned object does not depend on the document staying
  // open.
  return std::make_shared<TSvgPages>(FModel->PageWidth, FModel->PageHeight);
}

std::shared_ptr<ai::Layer> TSvgDocument::ActiveLayer() { return std::make_shared<TSvgLayer>(FModel); }

bool TSvgDocument::PrepareSelectionReading() {
  FModel->PrepareSelectionGeometry();
  return true;
}

std::string TSvgApplication::Version() const { return "Vexa SVG host 0.1.0"; }

void ServeApplication(std::shared_ptr<ai::Application> application) {
  // Replaces whatever was served before; a null pointer ends the serving, as the destructor of
  // TServedDocument does. Until then the application is kept alive from here.
  ServedApplication() = std::move(application);
}

// Gives the address of the shared pointer itself, not of the application, so the receiver has to
// cast it back to that type. The address stays the same, but what it holds changes with the next
// ServeApplication.
void* ServedApplicationSlot() { return ServedApplication() ? &ServedApplication() : nullptr; }

}  // namespace vexa::svg
