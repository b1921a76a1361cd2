// Loading, geometry and saving of an SVG document.
#include "svghost/SvgModel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "svghost/PathData.h"

namespace vexa::svg {

void TBox::Add(double x, double y) {
  if (Empty) {
    Left = Right = x;
    Bottom = Top = y;
    Empty = false;
    return;
  }
  Left = std::min(Left, x);
  Right = std::max(Right, x);
  Bottom = std::min(Bottom, y);
  Top = std::max(Top, y);
}

void TBox::Add(const TBox& other) {
  if (other.Empty) return;
  Add(other.Left, other.Bottom);
  Add(other.Right, other.Top);
}

namespace {

// Raised inside loading and caught in Load.
struct TLoadFailure {
  TSvgStatus Status;
  pugi::xml_node Node;
  std::string Reason;
};

// Turns path drawing into path points with the closing rule.
class TGeometryBuilder final : public TPathSink {
 public:
  explicit TGeometryBuilder(TGeometry& out) : FOut(out) {}
  void moveTo(double x, double y) override {
    DropLoneMove();
    TSubpath s;
    s.Points.push_back(TNode{{x, y}, {x, y}, {x, y}});
    FOut.push_back(std::move(s));
    FSegments = 0;
  }
  void lineTo(double x, double y) override {
    FOut.back().Points.push_back(TNode{{x, y}, {x, y}, {x, y}});
    ++FSegments;
  }
  void curveTo(double x1, double y1, double x2, double y2, double x, double y) override {
    FOut.back().Points.back().Right = {x1, y1};
    FOut.back().Points.push_back(TNode{{x, y}, {x2, y2}, {x, y}});
    ++FSegments;
  }
  void closePath() override {
    TSubpath& s = FOut.back();
    s.Closed = true;
    // A last point lying exactly on the first is the same point: it hands over its handle.
    if (s.Points.size() > 1 && s.Points.back().Anchor == s.Points.front().Anchor) {
      s.Points.front().Left = s.Points.back().Left;
      s.Points.pop_back();
    }
  }
  void Finish() { DropLoneMove(); }

 private:
  void DropLoneMove() {
    if (!FOut.empty() && FSegments == 0) FOut.pop_back();
  }
  TGeometry& FOut;
  int FSegments = 0;
};

std::string_view LocalName(pugi::xml_node node) {
  std::string_view name = node.name();
  if (name.substr(0, 4) == "svg:") name.remove_prefix(4);
  if (name.find(':') != std::string_view::npos) return {};
  return name;
}

std::string_view Attr(pugi::xml_node node, const char* name) {
  pugi::xml_attribute a = node.attribute(name);
  return a ? std::string_view(a.value()) : std::string_view();
}

bool HasAttr(pugi::xml_node node, const char* name) { return static_cast<bool>(node.attribute(name)); }

// Inherited presentation state.
struct TInherited {
  ai::Color Fill = ai::Color::MakeRGB(0, 0, 0);
  ai::Color Stroke = ai::Color::MakeNone();
  ai::Color Current = ai::Color::MakeRGB(0, 0, 0);
  bool Evenodd = false;
  bool Visible = true;
};

// The value of a presentation property: the style attribute wins over the attribute.
std::string PropertyValue(const std::vector<std::pair<std::string, std::string>>& style,
                          pugi::xml_node node, const char* name, bool& given) {
  for (auto it = style.rbegin(); it != style.rend(); ++it) {
    if (it->first == name) {
      given = true;
      return it->second;
    }
  }
  pugi::xml_attribute a = node.attribute(name);
  given = static_cast<bool>(a);
  return given ? std::string(Trim(a.value())) : std::string();
}

class TLoader {
 public:
  explicit TLoader(TSvgModel& model) : M(model) {}

  void Run() {
    pugi::xml_node root = M.Xml.document_element();
    if (!root || LocalName(root) != "svg") throw TLoadFailure{TSvgStatus::BadDocument, root, "the root element is not <svg>"};
    ScanTree(root);
    M.ItemOfNode.reserve(FElements);
    // Without <use> every element is shown at most once and the item limit cannot be reached
    // by multiplication.
    if ((FUses > 0 || FElements > kMaxSvgItems) && Weight(root, 1) > kMaxSvgItems) {
      Fail(root, "the document would show more than " + std::to_string(kMaxSvgItems) + " items", TSvgStatus::LimitExceeded);
    }
    PageSize(root);
    auto item = std::make_unique<TItem>();
    item->Node = root;
    item->Kind = TElementKind::Group;
    item->Type = ai::aiGroup;
    item->Ctm = FRootCtm;
    TInherited inherited;
    Style(root, *item, inherited);
    M.Root = std::move(item);
    M.ItemOfNode.emplace(root.internal_object(), M.Root.get());
    BuildChildren(*M.Root, inherited, 1);
    // The cache only shares geometry between the copies <use> makes while loading.
    M.LocalCache.clear();
    CollectSelection();
  }

 private:
  [[noreturn]] void Fail(pugi::xml_node node, std::string reason, TSvgStatus status = TSvgStatus::BadDocument) {
    throw TLoadFailure{status, node, std::move(reason)};
  }

  // One pass over every element: nesting limit and the id table.
  void ScanTree(pugi::xml_node root) {
    std::vector<std::pair<pugi::xml_node, int>> stack{{root, 1}};
    while (!stack.empty()) {
      auto [node, depth] = stack.back();
      stack.pop_back();
      ++FElements;
      if (LocalName(node) == "use") ++FUses;
      if (depth > kMaxSvgNesting) {
        Fail(node, "elements nested deeper than " + std::to_string(kMaxSvgNesting) + " levels",
             TSvgStatus::LimitExceeded);
      }
      if (pugi::xml_attribute id = node.attribute("id")) {
        M.Ids.emplace(UnescapeXml(Trim(id.value())), node);
      }
      for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) {
        if (child.type() == pugi::node_element) stack.emplace_back(child, depth + 1);
      }
    }
  }

  // Elements an element shows, <use> references expanded, saturated above the item limit.
  // Memoised, so shared content is counted once per element; also finds <use> cycles.
  std::uint64_t Weight(pugi::xml_node node, int depth) {
    if (depth > kMaxSvgNesting) {
      Fail(node, "elements nested deeper than " + std::to_string(kMaxSvgNesting) + " levels", TSvgStatus::LimitExceeded);
    }
    constexpr std::uint64_t kBusy = ~std::uint64_t(0);
    auto [it, inserted] = FWeights.emplace(node.internal_object(), kBusy);
    if (!inserted) {
      if (it->second == kBusy) Fail(node, "<use> references form a cycle");
      return it->second;
    }
    std::uint64_t total = 1;
    const std::uint64_t cap = kMaxSvgItems + 1;
    for (pugi::xml_node child = node.first_child(); child && total < cap; child = child.next_sibling()) {
      if (child.type() == pugi::node_element) total += Weight(child, depth + 1);
    }
    if (LocalName(node) == "use") {
      std::string_view href = Attr(node, "href");
      if (href.empty()) href = Attr(node, "xlink:href");
      const std::string ref = UnescapeXml(Trim(href));
      if (ref.size() >= 2 && ref[0] == '#') {
        auto found = M.Ids.find(ref.substr(1));
        if (found != M.Ids.end()) total += Weight(found->second, depth + 1);
      }
    }
    total = std::min(total, cap);
    FWeights[node.internal_object()] = total;
    return total;
  }

  // A length attribute in user units; percentages count against the document's viewport:
  // axis 'x' its width, 'y' its height, anything else its normalised diagonal.
  double Length(pugi::xml_node node, const char* name, double fallback, char axis) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return fallback;
    double v = 0;
    TLengthUnit unit;
    std::string reason;
    if (!ParseLength(a.value(), v, unit, reason)) Fail(node, std::string("attribute ") + name + ": " + reason);
    if (unit == TLengthUnit::Percent) {
      const double base = axis == 'x' ? FViewportW
                          : axis == 'y' ? FViewportH
                                        : std::sqrt((FViewportW * FViewportW + FViewportH * FViewportH) / 2.0);
      return v * base / 100.0;
    }
    if (unit == TLengthUnit::None || unit == TLengthUnit::Px) return v;
    return v * PointsPerUnit(unit) / 0.75;
  }

  // Reads the viewBox of an element; false when it has none.
  bool ViewBox(pugi::xml_node node, double vb[4]) {
    if (!HasAttr(node, "viewBox")) return false;
    const std::string_view text = Attr(node, "viewBox");
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
      SkipSeparators(text, pos);
      std::string reason;
      if (!ReadSvgNumber(text, pos, vb[i], &reason)) Fail(node, "viewBox: " + (reason.empty() ? std::string("four numbers expected") : reason));
    }
    SkipSeparators(text, pos);
    if (pos != text.size()) Fail(node, "viewBox: four numbers expected");
    if (!(vb[2] > 0) || !(vb[3] > 0)) Fail(node, "viewBox: width and height must be positive");
    return true;
  }

  // Maps a viewBox onto a viewport of width x height with the element's preserveAspectRatio.
  static TMatrix ViewBoxMap(pugi::xml_node node, double width, double height, const double vb[4]) {
    const double sx = width / vb[2];
    const double sy = height / vb[3];
    std::string par(Trim(Attr(node, "preserveAspectRatio")));
    if (par.empty()) par = "xMidYMid meet";
    if (par.rfind("none", 0) == 0) return {sx, 0, 0, sy, -vb[0] * sx, -vb[1] * sy};
    const bool slice = par.find("slice") != std::string::npos;
    const double s = slice ? std::max(sx, sy) : std::min(sx, sy);
    double ax = 0.5, ay = 0.5;
    if (par.size() >= 8) {
      const std::string xs = par.substr(1, 3), ys = par.substr(5, 3);
      ax = xs == "Min" ? 0.0 : xs == "Max" ? 1.0 : 0.5;
      ay = ys == "Min" ? 0.0 : ys == "Max" ? 1.0 : 0.5;
    }
    return {s, 0, 0, s, -vb[0] * s + ax * (width - vb[2] * s), -vb[1] * s + ay * (height - vb[3] * s)};
  }

  void PageSize(pugi::xml_node root) {
    double vb[4] = {0, 0, 0, 0};
    const bool hasViewBox = ViewBox(root, vb);
    auto size = [&](const char* name, double viewBoxSize) {
      pugi::xml_attribute a = root.attribute(name);
      if (!a || Trim(a.value()).empty()) {
        if (!hasViewBox) Fail(root, std::string("the document has no ") + name + " and no viewBox");
        return viewBoxSize * 0.75;
      }
      double v = 0;
      TLengthUnit unit;
      std::string reason;
      if (!ParseLength(a.value(), v, unit, reason)) Fail(root, std::string(name) + ": " + reason);
      double points = 0;
      if (unit == TLengthUnit::Percent) {
        if (!hasViewBox) Fail(root, std::string(name) + ": a percentage needs a viewBox");
        points = viewBoxSize * 0.75 * v / 100.0;
      } else {
        points = v * PointsPerUnit(unit);
      }
      if (!(points > 0)) Fail(root, std::string(name) + " must be positive");
      return points;
    };
    M.PageWidth = size("width", vb[2]);
    M.PageHeight = size("height", vb[3]);
    FViewportW = hasViewBox ? vb[2] : M.PageWidth / 0.75;
    FViewportH = hasViewBox ? vb[3] : M.PageHeight / 0.75;
    const TMatrix view = hasViewBox ? ViewBoxMap(root, M.PageWidth, M.PageHeight, vb) : TMatrix{0.75, 0, 0, 0.75, 0, 0};
    const TMatrix flip{1, 0, 0, -1, 0, M.PageHeight};
    FRootCtm = flip * view * Transform(root);
  }

  TMatrix Transform(pugi::xml_node node) {
    TMatrix m;
    pugi::xml_attribute a = node.attribute("transform");
    if (!a) return m;
    std::string reason;
    if (!ParseTransform(a.value(), m, reason)) Fail(node, "transform: " + reason);
    return m;
  }

  // Applies the element's presentation properties; false when the element is hidden.
  bool Style(pugi::xml_node node, TItem& item, TInherited& s) {
    const auto style = ParseStyleAttribute(Attr(node, "style"));
    bool given = false;
    std::string v = PropertyValue(style, node, "display", given);
    if (given && v == "none") return false;
    v = PropertyValue(style, node, "visibility", given);
    if (given) {
      if (v == "hidden" || v == "collapse") s.Visible = false;
      else if (v == "visible") s.Visible = true;
    }
    ai::Color c;
    v = PropertyValue(style, node, "color", given);
    if (given && v != "inherit" && ParseColor(v, s.Current, c) && c.Kind() != ai::TColorKind::Other) s.Current = c;
    v = PropertyValue(style, node, "fill", given);
    if (given && v != "inherit" && ParseColor(v, s.Current, c)) s.Fill = c;
    v = PropertyValue(style, node, "stroke", given);
    if (given && v != "inherit" && ParseColor(v, s.Current, c)) s.Stroke = c;
    v = PropertyValue(style, node, "fill-rule", given);
    if (given && v != "inherit") s.Evenodd = v == "evenodd";
    v = PropertyValue(style, node, "clip-path", given);
    item.Clipped = given && !v.empty() && v != "none";
    item.Fill = s.Fill;
    item.Stroke = s.Stroke;
    item.Evenodd = s.Evenodd;
    return s.Visible;
  }

  void CheckCtm(pugi::xml_node node, const TMatrix& m) {
    for (double x : {m.A, m.B, m.C, m.D, m.E, m.F}) {
      if (!std::isfinite(x) || std::fabs(x) > 1e15) Fail(node, "transform out of range", TSvgStatus::LimitExceeded);
    }
  }

  std::shared_ptr<const TGeometry> LocalGeometry(pugi::xml_node node, std::string_view kind) {
    if (FUses > 0) {
      auto found = M.LocalCache.find(node.internal_object());
      if (found != M.LocalCache.end()) return found->second;
    }
    auto geometry = std::make_shared<TGeometry>();
    TGeometryBuilder builder(*geometry);
    if (kind == "path") {
      const TPathDataResult r = ParsePathData(Attr(node, "d"), builder);
      if (!r) Fail(node, "broken path data at character " + std::to_string(r.Offset + 1) + ": " + r.Reason);
    } else if (kind == "rect") {
      const double x = Length(node, "x", 0, 'x'), y = Length(node, "y", 0, 'y');
      const double w = Length(node, "width", 0, 'x'), h = Length(node, "height", 0, 'y');
      double rx = Trim(Attr(node, "rx")) == "auto" ? -1 : Length(node, "rx", -1, 'x');
      double ry = Trim(Attr(node, "ry")) == "auto" ? -1 : Length(node, "ry", -1, 'y');
      if (rx < 0) rx = ry;
      if (ry < 0) ry = rx;
      if (rx < 0) rx = ry = 0;
      rx = std::min(rx, w / 2.0);
      ry = std::min(ry, h / 2.0);
      if (w > 0 && h > 0) {
        if (rx > 0 && ry > 0) {
          builder.moveTo(x + rx, y);
          builder.lineTo(x + w - rx, y);
          ArcToCubics(builder, x + w - rx, y, rx, ry, 0, false, true, x + w, y + ry);
          builder.lineTo(x + w, y + h - ry);
          ArcToCubics(builder, x + w, y + h - ry, rx, ry, 0, false, true, x + w - rx, y + h);
          builder.lineTo(x + rx, y + h);
          ArcToCubics(builder, x + rx, y + h, rx, ry, 0, false, true, x, y + h - ry);
          builder.lineTo(x, y + ry);
          ArcToCubics(builder, x, y + ry, rx, ry, 0, false, true, x + rx, y);
        } else {
          builder.moveTo(x, y);
          builder.lineTo(x + w, y);
          builder.lineTo(x + w, y + h);
          builder.lineTo(x, y + h);
        }
        builder.closePath();
      }
    } else if (kind == "circle" || kind == "ellipse") {
      const double cx = Length(node, "cx", 0, 'x'), cy = Length(node, "cy", 0, 'y');
      double rx, ry;
      if (kind == "circle") {
        rx = ry = Length(node, "r", 0, 'o');
      } else {
        rx = Length(node, "rx", -1, 'x');
        ry = Length(node, "ry", -1, 'y');
        if (rx < 0) rx = ry;
        if (ry < 0) ry = rx;
      }
      if (rx > 0 && ry > 0) {
        builder.moveTo(cx + rx, cy);
        ArcToCubics(builder, cx + rx, cy, rx, ry, 0, false, true, cx, cy + ry);
        ArcToCubics(builder, cx, cy + ry, rx, ry, 0, false, true, cx - rx, cy);
        ArcToCubics(builder, cx - rx, cy, rx, ry, 0, false, true, cx, cy - ry);
        ArcToCubics(builder, cx, cy - ry, rx, ry, 0, false, true, cx + rx, cy);
        builder.closePath();
      }
    } else if (kind == "line") {
      builder.moveTo(Length(node, "x1", 0, 'x'), Length(node, "y1", 0, 'y'));
      builder.lineTo(Length(node, "x2", 0, 'x'), Length(node, "y2", 0, 'y'));
    } else {  // polyline, polygon
      const std::string_view text = Attr(node, "points");
      std::size_t pos = 0;
      bool first = true;
      while (true) {
        SkipSeparators(text, pos);
        if (pos >= text.size()) break;
        double x = 0, y = 0;
        std::string reason;
        if (!ReadSvgNumber(text, pos, x, &reason)) Fail(node, "broken points list: " + (reason.empty() ? "not a number" : reason));
        SkipSeparators(text, pos);
        if (!ReadSvgNumber(text, pos, y, &reason)) Fail(node, "broken points list: " + (reason.empty() ? "odd number of coordinates" : reason));
        if (first) builder.moveTo(x, y);
        else builder.lineTo(x, y);
        first = false;
      }
      if (kind == "polygon" && !first) builder.closePath();
    }
    builder.Finish();
    if (FUses > 0) M.LocalCache.emplace(node.internal_object(), geometry);
    return geometry;
  }

  void BuildChildren(TItem& parent, const TInherited& inherited, int depth) {
    for (pugi::xml_node child = parent.Node.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element) BuildElement(child, parent, inherited, depth);
    }
  }

  TItem* NewItem(pugi::xml_node node, TItem& parent, TElementKind kind, int type) {
    if (++M.ItemCount > kMaxSvgItems) {
      Fail(node, "more than " + std::to_string(kMaxSvgItems) + " items", TSvgStatus::LimitExceeded);
    }
    auto item = std::make_unique<TItem>();
    item->Parent = &parent;
    item->Node = node;
    item->Kind = kind;
    item->Type = type;
    item->ReadOnly = FUseStack.size() > 0;
    pugi::xml_attribute label = node.attribute("inkscape:label");
    if (!label) label = node.attribute("id");
    if (label) item->Name = UnescapeXml(label.value());
    TItem* raw = item.get();
    parent.Children.push_back(std::move(item));
    if (!raw->ReadOnly) M.ItemOfNode.emplace(node.internal_object(), raw);
    return raw;
  }

  void BuildElement(pugi::xml_node node, TItem& parent, const TInherited& inherited, int depth) {
    if (depth > kMaxSvgNesting) {
      Fail(node, "elements nested deeper than " + std::to_string(kMaxSvgNesting) + " levels", TSvgStatus::LimitExceeded);
    }
    const std::string_view name = LocalName(node);
    TElementKind kind;
    int type;
    if (name == "g" || name == "svg") { kind = TElementKind::Group; type = ai::aiGroup; }
    else if (name == "use") { kind = TElementKind::Use; type = ai::aiGroup; }
    else if (name == "path") { kind = TElementKind::Path; type = ai::aiPath; }
    else if (name == "rect" || name == "circle" || name == "ellipse" || name == "line" ||
             name == "polyline" || name == "polygon") { kind = TElementKind::Shape; type = ai::aiPath; }
    else if (name == "text") { kind = TElementKind::Text; type = ai::aiTextFrame; }
    else if (name == "image") { kind = TElementKind::Image; type = ai::aiRaster; }
    else if (name == "a" || name == "switch" || name == "foreignObject") { kind = TElementKind::Other; type = ai::aiOtherItem; }
    else return;  // not drawn: defs, clipPath, mask, symbol, marker, pattern, metadata, ...

    TInherited s = inherited;
    TItem scratch;
    if (!Style(node, scratch, s)) return;
    TMatrix local = Transform(node);
    if (kind == TElementKind::Use) {
      local = local * TMatrix{1, 0, 0, 1, Length(node, "x", 0, 'x'), Length(node, "y", 0, 'y')};
    } else if (name == "svg") {
      // A nested viewport: placed at x/y, its viewBox fitted into width x height.
      local = local * TMatrix{1, 0, 0, 1, Length(node, "x", 0, 'x'), Length(node, "y", 0, 'y')};
      double vb[4];
      const double w = Length(node, "width", 0, 'x'), h = Length(node, "height", 0, 'y');
      if (ViewBox(node, vb) && w > 0 && h > 0) local = local * ViewBoxMap(node, w, h, vb);
    }
    const TMatrix ctm = parent.Ctm * local;
    CheckCtm(node, ctm);

    pugi::xml_node target;
    if (kind == TElementKind::Use) {
      std::string_view href = Attr(node, "href");
      if (href.empty()) href = Attr(node, "xlink:href");
      const std::string ref = UnescapeXml(Trim(href));
      if (ref.size() < 2 || ref[0] != '#') return;  // nothing to show
      auto found = M.Ids.find(ref.substr(1));
      if (found == M.Ids.end()) return;
      target = found->second;
      if (std::find(FUseStack.begin(), FUseStack.end(), node.internal_object()) != FUseStack.end()) {
        Fail(node, "<use> references itself (cycle through \"" + ref.substr(1) + "\")");
      }
      for (pugi::xml_node up = node; up; up = up.parent()) {
        if (up == target) Fail(node, "<use> references its own ancestor \"" + ref.substr(1) + "\"");
      }
    }

    TItem* item = NewItem(node, parent, kind, type);
    item->Ctm = ctm;
    item->Fill = scratch.Fill;
    item->Stroke = scratch.Stroke;
    item->Evenodd = scratch.Evenodd;
    item->Clipped = scratch.Clipped && (kind == TElementKind::Group || kind == TElementKind::Use);
    if (kind == TElementKind::Group) {
      item->IsLayer = name == "g" && Attr(node, "inkscape:groupmode") == "layer" && !item->ReadOnly;
      BuildChildren(*item, s, depth + 1);
    } else if (kind == TElementKind::Use) {
      FUseStack.push_back(node.internal_object());
      if (LocalName(target) == "symbol") {
        // A symbol shows its content; it is not drawn where it is defined.
        TInherited ts = s;
        TItem symbolScratch;
        if (Style(target, symbolScratch, ts)) {
          for (pugi::xml_node child = target.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element) BuildElement(child, *item, ts, depth + 2);
          }
        }
      } else {
        BuildElement(target, *item, s, depth + 1);
      }
      FUseStack.pop_back();
    } else if (kind == TElementKind::Path || kind == TElementKind::Shape) {
      item->Local = LocalGeometry(node, name);
      if (kind == TElementKind::Path && item->Local->size() >= 2) item->Type = ai::aiCompoundPath;
    }
  }

  // Layers in document order; the selection is what lies directly inside them.
  void CollectSelection() {
    std::vector<TItem*> layered;
    TItem* lastLayer = nullptr;
    std::vector<TItem*> stack{M.Root.get()};
    while (!stack.empty()) {
      TItem* item = stack.back();
      stack.pop_back();
      if (item->IsLayer) lastLayer = item;
      else if (item->Parent && item->Parent->IsLayer) layered.push_back(item);
      if (item->Kind != TElementKind::Group) continue;
      for (auto it = item->Children.rbegin(); it != item->Children.rend(); ++it) stack.push_back(it->get());
    }
    if (lastLayer == nullptr) {
      M.ActiveLayer = M.Root.get();
      for (auto& child : M.Root->Children) M.Selection.push_back(child.get());
      return;
    }
    M.ActiveLayer = lastLayer;
    M.Selection = std::move(layered);
  }

  TSvgModel& M;
  TMatrix FRootCtm;
  std::unordered_map<const void*, std::uint64_t> FWeights;
  double FViewportW = 0;  // user units
  double FViewportH = 0;
  std::size_t FElements = 0;
  std::size_t FUses = 0;
  std::vector<const void*> FUseStack;
};

void AddCubicBounds(TBox& box, const ai::TPointArray& p0, const ai::TPointArray& p1,
                    const ai::TPointArray& p2, const ai::TPointArray& p3) {
  box.Add(p0[0], p0[1]);
  box.Add(p3[0], p3[1]);
  for (int axis = 0; axis < 2; ++axis) {
    const double a = -p0[axis] + 3.0 * p1[axis] - 3.0 * p2[axis] + p3[axis];
    const double b = 2.0 * (p0[axis] - 2.0 * p1[axis] + p2[axis]);
    const double c = p1[axis] - p0[axis];
    double roots[2];
    int n = 0;
    if (std::fabs(a) < 1e-12 * (std::fabs(b) + std::fabs(c) + 1e-300)) {
      if (b != 0.0) roots[n++] = -c / b;
    } else {
      const double disc = b * b - 4.0 * a * c;
      if (disc >= 0.0) {
        const double r = std::sqrt(disc);
        roots[n++] = (-b + r) / (2.0 * a);
        roots[n++] = (-b - r) / (2.0 * a);
      }
    }
    for (int i = 0; i < n; ++i) {
      const double t = roots[i];
      if (!(t > 0.0 && t < 1.0)) continue;
      const double u = 1.0 - t;
      const double x = u * u * u * p0[0] + 3.0 * u * u * t * p1[0] + 3.0 * u * t * t * p2[0] + t * t * t * p3[0];
      const double y = u * u * u * p0[1] + 3.0 * u * u * t * p1[1] + 3.0 * u * t * t * p2[1] + t * t * t * p3[1];
      box.Add(x, y);
    }
  }
}

void AddSubpathBounds(TBox& box, const TSubpath& s) {
  const std::size_t n = s.Points.size();
  if (n == 0) return;
  box.Add(s.Points[0].Anchor[0], s.Points[0].Anchor[1]);
  const std::size_t segments = s.Closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const TNode& a = s.Points[i];
    const TNode& b = s.Points[(i + 1) % n];
    if (a.Right == a.Anchor && b.Left == b.Anchor) {
      box.Add(b.Anchor[0], b.Anchor[1]);
    } else {
      AddCubicBounds(box, a.Anchor, a.Right, b.Left, b.Anchor);
    }
  }
}

std::string FormatNumber(double v) {
  if (v == 0.0) v = 0.0;  // no "-0"
  // Fifteen digits drop the noise of mapping back through the transforms; locale-independent.
  char buffer[40];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
  (void)ec;
  return std::string(buffer, end);
}

}  // namespace

int TSvgModel::LineOfOffset(std::ptrdiff_t offset) const {
  if (offset < 0 || LineStarts.empty()) return 0;
  auto it = std::upper_bound(LineStarts.begin(), LineStarts.end(), static_cast<std::size_t>(offset));
  return static_cast<int>(it - LineStarts.begin());
}

int TSvgModel::LineOf(pugi::xml_node node) const {
  if (!node) return 0;
  return LineOfOffset(node.offset_debug());
}

TSvgLoadResult TSvgModel::Load(const std::string& fileName) {
  TSvgLoadResult result;
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(fileName, ec);
  FileName = ec ? fileName : absolute.lexically_normal().string();
  result.File = fileName;
  {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
      result.Status = TSvgStatus::FileError;
      result.Reason = std::string("cannot be read: ") + std::strerror(errno);
      return result;
    }
    std::ostringstream content;
    content << in.rdbuf();
    Buffer = content.str();
    if (in.bad()) {
      result.Status = TSvgStatus::FileError;
      result.Reason = "cannot be read";
      return result;
    }
  }
  if (std::filesystem::is_directory(fileName, ec)) {
    result.Status = TSvgStatus::FileError;
    result.Reason = "is a folder";
    return result;
  }
  result = LoadBuffer();
  result.File = fileName;
  return result;
}

TSvgLoadResult TSvgModel::LoadText(const std::string& fileName, std::string text) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(fileName, ec);
  FileName = ec ? fileName : absolute.lexically_normal().string();
  Buffer = std::move(text);
  TSvgLoadResult result = LoadBuffer();
  result.File = fileName;
  return result;
}

TSvgLoadResult TSvgModel::LoadBuffer() {
  TSvgLoadResult result;
  result.File = FileName;
  HadBom = Buffer.size() >= 3 && Buffer.compare(0, 3, "\xEF\xBB\xBF") == 0;
  LineStarts.push_back(0);
  for (std::size_t i = 0; i < Buffer.size(); ++i) {
    if (Buffer[i] == '\n') LineStarts.push_back(i + 1);
  }
  // Raw text in and out: entities, line ends and white space survive a save unchanged.
  const unsigned flags = pugi::parse_cdata | pugi::parse_comments | pugi::parse_declaration |
                         pugi::parse_doctype | pugi::parse_pi | pugi::parse_ws_pcdata;
  const pugi::xml_parse_result parsed = Xml.load_buffer(Buffer.data(), Buffer.size(), flags, pugi::encoding_utf8);
  if (!parsed) {
    result.Status = TSvgStatus::XmlError;
    result.Line = LineOfOffset(parsed.offset);
    result.Reason = std::string("malformed XML: ") + parsed.description();
    return result;
  }
  try {
    TLoader(*this).Run();
  } catch (const TLoadFailure& failure) {
    result.Status = failure.Status;
    result.Line = LineOf(failure.Node);
    result.Reason = failure.Reason;
  }
  return result;
}

TGeometry& TSvgModel::HostGeometry(TItem& item) {
  if (!item.Host) {
    auto host = std::make_unique<TGeometry>();
    if (item.Local) {
      host->reserve(item.Local->size());
      for (const TSubpath& s : *item.Local) {
        TSubpath out;
        out.Closed = s.Closed;
        out.Points.reserve(s.Points.size());
        for (const TNode& n : s.Points) {
          TNode m;
          item.Ctm.Apply(n.Anchor[0], n.Anchor[1], m.Anchor[0], m.Anchor[1]);
          item.Ctm.Apply(n.Left[0], n.Left[1], m.Left[0], m.Left[1]);
          item.Ctm.Apply(n.Right[0], n.Right[1], m.Right[0], m.Right[1]);
          out.Points.push_back(m);
        }
        host->push_back(std::move(out));
      }
    }
    item.Host = std::move(host);
    item.Local.reset();  // the points in the document's coordinates are not needed again
  }
  return *item.Host;
}

TBox TSvgModel::Bounds(TItem& item, int sub) {
  if (sub < 0 && item.BoundsGeneration == Generation) return item.Bounds;
  TBox box;
  switch (item.Kind) {
    case TElementKind::Path:
    case TElementKind::Shape: {
      TGeometry& g = HostGeometry(item);
      if (sub >= 0) {
        if (static_cast<std::size_t>(sub) < g.size()) AddSubpathBounds(box, g[static_cast<std::size_t>(sub)]);
        return box;
      }
      for (const TSubpath& s : g) AddSubpathBounds(box, s);
      break;
    }
    case TElementKind::Group:
    case TElementKind::Use:
      for (auto& child : item.Children) box.Add(Bounds(*child));
      break;
    case TElementKind::Text: {
      double x = 0, y = 0, ox, oy;
      std::size_t pos = 0;
      ReadSvgNumber(item.Node.attribute("x").value(), pos, x, nullptr);
      pos = 0;
      ReadSvgNumber(item.Node.attribute("y").value(), pos, y, nullptr);
      item.Ctm.Apply(x, y, ox, oy);
      box.Add(ox, oy);
      break;
    }
    case TElementKind::Image: {
      double v[4] = {0, 0, 0, 0};
      const char* names[4] = {"x", "y", "width", "height"};
      for (int i = 0; i < 4; ++i) {
        std::size_t pos = 0;
        ReadSvgNumber(item.Node.attribute(names[i]).value(), pos, v[i], nullptr);
      }
      for (int i = 0; i < 4; ++i) {
        double ox, oy;
        item.Ctm.Apply(v[0] + (i & 1 ? v[2] : 0.0), v[1] + (i & 2 ? v[3] : 0.0), ox, oy);
        box.Add(ox, oy);
      }
      break;
    }
    case TElementKind::Other:
      break;
  }
  item.Bounds = box;
  item.BoundsGeneration = Generation;
  return box;
}

void TSvgModel::Touch(TItem& item, bool geometry) {
  if (item.ReadOnly) throw ai::AutomationError("the item is shown through <use> and cannot be changed");
  ++Generation;
  Modified = true;
  if (geometry) item.GeometryDirty = true;
  else item.StyleDirty = true;
  if (!item.Queued) {
    item.Queued = true;
    Pending.push_back(&item);
  }
}

TItem& TSvgModel::AddPathItem(bool compound) {
  TMatrix inverse;
  if (!ActiveLayer->Ctm.Inverse(inverse)) {
    throw ai::AutomationError("the active layer's transform cannot be inverted");
  }
  std::string_view rootName = Xml.document_element().name();
  const std::string elementName = rootName.substr(0, 4) == "svg:" ? "svg:path" : "path";
  pugi::xml_node node = ActiveLayer->Node.append_child(elementName.c_str());
  node.append_attribute("style") = "fill:none;stroke:#000000";
  node.append_attribute("d") = "";
  auto item = std::make_unique<TItem>();
  item->Parent = ActiveLayer;
  item->Node = node;
  item->Kind = TElementKind::Path;
  item->Type = compound ? ai::aiCompoundPath : ai::aiPath;
  item->IsNew = true;
  item->Ctm = ActiveLayer->Ctm;
  item->Fill = ai::Color::MakeNone();
  item->Stroke = ai::Color::MakeRGB(0, 0, 0);
  item->Host = std::make_unique<TGeometry>();
  TItem& ref = *item;
  ActiveLayer->Children.push_back(std::move(item));
  ++ItemCount;
  Touch(ref, true);
  return ref;
}

void SetStyleProperty(pugi::xml_node node, const std::string& name, const std::string& value) {
  pugi::xml_attribute style = node.attribute("style");
  if (!style) style = node.append_attribute("style");
  auto pairs = ParseStyleAttribute(style.value());
  bool done = false;
  for (auto& [n, v] : pairs) {
    if (n == name) {
      v = value;
      done = true;
    }
  }
  if (!done) pairs.emplace_back(name, value);
  style.set_value(FormatStyleAttribute(pairs).c_str());
}

void TSvgModel::Flush() {
  for (TItem* item : Pending) {
    if (item->GeometryDirty) {
      TMatrix inverse;
      if (!item->Ctm.Inverse(inverse)) throw ai::AutomationError("the item's transform cannot be inverted");
      std::string d;
      auto point = [&](const ai::TPointArray& p) {
        double x, y;
        inverse.Apply(p[0], p[1], x, y);
        d += FormatNumber(x);
        d += ' ';
        d += FormatNumber(y);
      };
      for (const TSubpath& s : HostGeometry(*item)) {
        const std::size_t n = s.Points.size();
        if (n == 0) continue;
        if (!d.empty()) d += ' ';
        d += "M ";
        point(s.Points[0].Anchor);
        const std::size_t segments = s.Closed ? n : n - 1;
        for (std::size_t i = 0; i < segments; ++i) {
          const TNode& a = s.Points[i];
          const TNode& b = s.Points[(i + 1) % n];
          const bool closing = i + 1 == n;
          if (a.Right == a.Anchor && b.Left == b.Anchor) {
            if (closing) break;  // Z draws the closing line
            d += " L ";
            point(b.Anchor);
          } else {
            d += " C ";
            point(a.Right);
            d += ' ';
            point(b.Left);
            d += ' ';
            point(b.Anchor);
          }
        }
        if (s.Closed) d += " Z";
      }
      pugi::xml_node node = item->Node;
      if (item->Kind == TElementKind::Shape) {
        std::string_view name = node.name();
        node.set_name(name.substr(0, 4) == "svg:" ? "svg:path" : "path");
        for (const char* a : {"x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "x1", "y1", "x2", "y2", "points"}) {
          node.remove_attribute(a);
        }
        item->Kind = TElementKind::Path;
      }
      if (!node.attribute("d")) node.append_attribute("d");
      node.attribute("d").set_value(d.c_str());
    }
    if (item->StyleDirty) {
      std::string fill = "none", stroke = "none";
      FormatColor(item->Fill, fill);
      FormatColor(item->Stroke, stroke);
      SetStyleProperty(item->Node, "fill", fill);
      SetStyleProperty(item->Node, "stroke", stroke);
    }
    item->GeometryDirty = item->StyleDirty = item->Queued = false;
  }
  Pending.clear();
}

namespace {

struct TStringWriter final : pugi::xml_writer {
  std::string Text;
  void write(const void* data, std::size_t size) override { Text.append(static_cast<const char*>(data), size); }
};

}  // namespace

bool TSvgModel::Save(const std::string& fileName, std::string& reason) {
  Flush();
  const std::string target = fileName.empty() ? FileName : fileName;
  TStringWriter writer;
  const unsigned flags = pugi::format_raw | pugi::format_no_declaration | pugi::format_no_escapes;
  // What lies outside the root element (declaration, doctype, comments and the white space
  // between them) is copied from the file as it was; the tree keeps no white space there.
  pugi::xml_node root = Xml.document_element();
  const std::ptrdiff_t rootOffset = root.offset_debug();
  if (rootOffset > 0 && static_cast<std::size_t>(rootOffset) <= Buffer.size() && Buffer[static_cast<std::size_t>(rootOffset) - 1] == '<') {
    writer.Text.assign(Buffer, 0, static_cast<std::size_t>(rootOffset) - 1);
    root.print(writer, "", flags, pugi::encoding_utf8);
    bool trailingNodes = false;
    for (pugi::xml_node n = root.next_sibling(); n; n = n.next_sibling()) {
      n.print(writer, "", flags, pugi::encoding_utf8);
      trailingNodes = true;
    }
    std::size_t tail = Buffer.size();
    while (tail > 0 && (Buffer[tail - 1] == ' ' || Buffer[tail - 1] == '\t' || Buffer[tail - 1] == '\r' || Buffer[tail - 1] == '\n')) --tail;
    if (!trailingNodes || tail < Buffer.size()) writer.Text.append(Buffer, tail, std::string::npos);
  } else {
    Xml.save(writer, "", flags | (HadBom ? pugi::format_write_bom : 0u), pugi::encoding_utf8);
  }

  std::string temp = target + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    reason = "cannot create a temporary file beside " + target + ": " + std::strerror(errno);
    return false;
  }
  struct stat st{};
  if (stat(target.c_str(), &st) == 0) {
    fchmod(fd, st.st_mode & 07777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  const char* p = writer.Text.data();
  std::size_t left = writer.Text.size();
  bool ok = true;
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  const int savedErrno = errno;
  if (close(fd) != 0) ok = false;
  if (!ok) {
    unlink(temp.c_str());
    reason = "cannot write " + target + ": " + std::strerror(savedErrno);
    return false;
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    reason = "cannot replace " + target + ": " + std::strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  if (target == FileName) Modified = false;
  return true;
}

}  // namespace vexa::svg
