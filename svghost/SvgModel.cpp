// Loading, geometry and saving of an SVG document.
#include "svghost/SvgModel.h"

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

#include "platform/AtomicFile.h"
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

// Turns path drawing into path points with the closing rule. The open subpath grows in a
// scratch list that outlives the builder, so each subpath is stored once at its exact size.
class TGeometryBuilder final : public TPathSink {
 public:
  TGeometryBuilder(TGeometry& out, std::vector<TNode>& scratch) : FOut(out), FPoints(scratch) {}
  void moveTo(double x, double y) override {
    EndSubpath();
    FOut.emplace_back();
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
    FOut.back().Closed = true;
    // A last point lying exactly on the first is the same point: it hands over its handle.
    if (FPoints.size() > 1 && FPoints.back().Anchor == FPoints.front().Anchor) {
      FPoints.front().Left = FPoints.back().Left;
      FPoints.pop_back();
    }
  }
  void Finish() { EndSubpath(); }

 private:
  // Stores the open subpath; a lone move draws nothing and is dropped.
  void EndSubpath() {
    if (!FOpen) return;
    FOpen = false;
    if (FSegments == 0) FOut.pop_back();
    else FOut.back().Points.assign(FPoints.begin(), FPoints.end());
  }
  TGeometry& FOut;
  std::vector<TNode>& FPoints;
  bool FOpen = false;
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

// Attribute text with character and entity references resolved; the tree keeps them raw
// so that a save writes them back unchanged.
std::string_view Resolved(std::string_view raw, std::string& storage) {
  if (raw.find('&') == std::string_view::npos) return raw;
  storage = UnescapeXml(raw);
  return storage;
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
  if (!given) return std::string();
  std::string storage;
  return std::string(Trim(Resolved(a.value(), storage)));
}

// One selector of a style sheet rule: an optional element name, classes and an id.
struct TCssRule {
  std::string Tag;  // empty: any element
  std::vector<std::string> Classes;
  std::string Id;
  int Specificity = 0;
  std::size_t Order = 0;
  std::vector<std::pair<std::string, std::string>> Declarations;
};

bool IsCssNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Reads "tag.class#id" and the like; false for anything else (combinators, pseudo-classes,
// attribute tests), which the host does not apply.
bool ParseCssSelector(std::string_view text, TCssRule& rule) {
  text = Trim(text);
  if (text.empty()) return false;
  std::size_t pos = 0;
  if (text[0] == '*') {
    pos = 1;
  } else {
    while (pos < text.size() && IsCssNameChar(text[pos])) ++pos;
    rule.Tag = std::string(text.substr(0, pos));
    if (!rule.Tag.empty()) rule.Specificity += 1;
  }
  while (pos < text.size()) {
    const char kind = text[pos];
    if (kind != '.' && kind != '#') return false;
    const std::size_t start = ++pos;
    while (pos < text.size() && IsCssNameChar(text[pos])) ++pos;
    if (pos == start) return false;
    const std::string name(text.substr(start, pos - start));
    if (kind == '.') {
      rule.Classes.push_back(name);
      rule.Specificity += 10;
    } else {
      if (!rule.Id.empty() && rule.Id != name) return false;
      rule.Id = name;
      rule.Specificity += 100;
    }
  }
  return true;
}

bool IsCssSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Adds the rules of one style sheet; at-rules and selectors the host cannot match are skipped.
void ParseStyleSheet(std::string_view sheet, std::vector<TCssRule>& rules) {
  std::string text;
  text.reserve(sheet.size());
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    if (sheet[i] == '/' && i + 1 < sheet.size() && sheet[i + 1] == '*') {
      const std::size_t end = sheet.find("*/", i + 2);
      if (end == std::string_view::npos) break;
      i = end + 1;
      text += ' ';
      continue;
    }
    text += sheet[i];
  }
  // The end of the block opening at open, nested blocks included.
  auto blockEnd = [&](std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
      if (text[i] == '{') ++depth;
      else if (text[i] == '}' && --depth == 0) return i;
    }
    return text.size();
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsCssSpace(text[pos])) ++pos;
    if (pos >= text.size()) break;
    const std::size_t open = text.find('{', pos);
    if (text[pos] == '@') {
      const std::size_t semi = text.find(';', pos);
      if (semi != std::string::npos && (open == std::string::npos || semi < open)) {
        pos = semi + 1;
      } else {
        pos = open == std::string::npos ? text.size() : blockEnd(open) + 1;
      }
      continue;
    }
    if (open == std::string::npos) break;
    const std::size_t close = blockEnd(open);
    const std::string_view selectors = std::string_view(text).substr(pos, open - pos);
    const std::string_view body = std::string_view(text).substr(open + 1, close - open - 1);
    const auto declarations = ParseStyleAttribute(body);
    std::size_t start = 0;
    while (start <= selectors.size()) {
      std::size_t comma = selectors.find(',', start);
      if (comma == std::string_view::npos) comma = selectors.size();
      TCssRule rule;
      if (ParseCssSelector(selectors.substr(start, comma - start), rule)) {
        rule.Order = rules.size();
        rule.Declarations = declarations;
        rules.push_back(std::move(rule));
      }
      start = comma + 1;
    }
    pos = close + 1;
  }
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
      if (LocalName(node) == "style") ReadStyleElement(node);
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

  void ReadStyleElement(pugi::xml_node node) {
    const std::string_view type = Trim(Attr(node, "type"));
    if (!type.empty() && type != "text/css") return;
    std::string sheet;
    for (pugi::xml_node part = node.first_child(); part; part = part.next_sibling()) {
      if (part.type() == pugi::node_pcdata) sheet += UnescapeXml(part.value());
      else if (part.type() == pugi::node_cdata) sheet += part.value();
    }
    const std::size_t first = FRules.size();
    ParseStyleSheet(sheet, FRules);
    for (std::size_t i = first; i < FRules.size(); ++i) {
      const TCssRule& r = FRules[i];
      const std::string key = !r.Id.empty() ? "#" + r.Id : !r.Classes.empty() ? "." + r.Classes.front() : r.Tag;
      FRuleIndex[key].push_back(i);
    }
  }

  // The declarations that apply to an element, weakest first: matching style sheet rules by
  // specificity and order, then its style attribute.
  std::vector<std::pair<std::string, std::string>> Declarations(pugi::xml_node node) {
    std::string styleText;
    auto own = ParseStyleAttribute(Resolved(Attr(node, "style"), styleText));
    if (FRules.empty()) return own;
    std::vector<std::size_t> candidates;
    auto gather = [&](const std::string& key) {
      auto found = FRuleIndex.find(key);
      if (found != FRuleIndex.end()) candidates.insert(candidates.end(), found->second.begin(), found->second.end());
    };
    const std::string_view tag = LocalName(node);
    const std::string id(Trim(Attr(node, "id")));
    std::vector<std::string> classes;
    const std::string_view classText = Attr(node, "class");
    for (std::size_t pos = 0; pos < classText.size();) {
      while (pos < classText.size() && IsCssSpace(classText[pos])) ++pos;
      const std::size_t start = pos;
      while (pos < classText.size() && !IsCssSpace(classText[pos])) ++pos;
      if (pos > start) classes.emplace_back(classText.substr(start, pos - start));
    }
    gather(std::string());
    if (!tag.empty()) gather(std::string(tag));
    if (!id.empty()) gather("#" + id);
    for (const std::string& c : classes) gather("." + c);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::vector<const TCssRule*> matched;
    for (std::size_t i : candidates) {
      const TCssRule& r = FRules[i];
      if (!r.Tag.empty() && r.Tag != tag) continue;
      if (!r.Id.empty() && r.Id != id) continue;
      bool all = true;
      for (const std::string& c : r.Classes) {
        if (std::find(classes.begin(), classes.end(), c) == classes.end()) {
          all = false;
          break;
        }
      }
      if (all) matched.push_back(&r);
    }
    if (matched.empty()) return own;
    std::stable_sort(matched.begin(), matched.end(), [](const TCssRule* a, const TCssRule* b) {
      return a->Specificity != b->Specificity ? a->Specificity < b->Specificity : a->Order < b->Order;
    });
    std::vector<std::pair<std::string, std::string>> all;
    for (const TCssRule* r : matched) all.insert(all.end(), r->Declarations.begin(), r->Declarations.end());
    all.insert(all.end(), own.begin(), own.end());
    return all;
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
    std::string text;
    if (!ParseLength(Resolved(a.value(), text), v, unit, reason)) Fail(node, std::string("attribute ") + name + ": " + reason);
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
    std::string storage;
    const std::string_view text = Resolved(Attr(node, "viewBox"), storage);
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
    if (par.rfind("defer", 0) == 0) par = std::string(Trim(std::string_view(par).substr(5)));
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
      std::string text;
      if (!ParseLength(Resolved(a.value(), text), v, unit, reason)) Fail(root, std::string(name) + ": " + reason);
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
    // One side given: the other follows from the viewBox's aspect ratio.
    auto given = [&](const char* name) {
      pugi::xml_attribute a = root.attribute(name);
      return a && !Trim(a.value()).empty();
    };
    if (hasViewBox && given("width") && !given("height")) M.PageHeight = M.PageWidth * vb[3] / vb[2];
    if (hasViewBox && given("height") && !given("width")) M.PageWidth = M.PageHeight * vb[2] / vb[3];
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
    std::string text;
    if (!ParseTransform(Resolved(a.value(), text), m, reason)) Fail(node, "transform: " + reason);
    return m;
  }

  // Applies the element's presentation properties; false when the element is hidden.
  bool Style(pugi::xml_node node, TItem& item, TInherited& s) {
    const auto style = Declarations(node);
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

  std::shared_ptr<TGeometry> LocalGeometry(pugi::xml_node node, std::string_view kind) {
    if (FUses > 0) {
      auto found = M.LocalCache.find(node.internal_object());
      if (found != M.LocalCache.end()) return found->second;
    }
    auto geometry = std::make_shared<TGeometry>();
    TGeometryBuilder builder(*geometry, FScratch);
    if (kind == "path") {
      std::string text;
      const TPathDataResult r = ParsePathData(Resolved(Attr(node, "d"), text), builder);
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
        rx = Trim(Attr(node, "rx")) == "auto" ? -1 : Length(node, "rx", -1, 'x');
        ry = Trim(Attr(node, "ry")) == "auto" ? -1 : Length(node, "ry", -1, 'y');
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
      std::string storage;
      const std::string_view text = Resolved(Attr(node, "points"), storage);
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
    // A link and a switch draw their children as a group does.
    if (name == "g" || name == "svg" || name == "a" || name == "switch") { kind = TElementKind::Group; type = ai::aiGroup; }
    else if (name == "use") { kind = TElementKind::Use; type = ai::aiGroup; }
    else if (name == "path") { kind = TElementKind::Path; type = ai::aiPath; }
    else if (name == "rect" || name == "circle" || name == "ellipse" || name == "line" ||
             name == "polyline" || name == "polygon") { kind = TElementKind::Shape; type = ai::aiPath; }
    else if (name == "text") { kind = TElementKind::Text; type = ai::aiTextFrame; }
    else if (name == "image") { kind = TElementKind::Image; type = ai::aiRaster; }
    else if (name == "foreignObject") { kind = TElementKind::Other; type = ai::aiOtherItem; }
    else return;  // not drawn: defs, clipPath, mask, symbol, marker, pattern, metadata, ...

    TInherited s = inherited;
    TItem scratch;
    // Visibility is inherited and a child may turn it back on, so a hidden container still
    // holds its visible children; it is dropped below when it has none.
    bool hiddenContainer = false;
    std::array<double, 2> nestedViewport{FViewportW, FViewportH};
    if (!Style(node, scratch, s)) {
      if (kind != TElementKind::Group && kind != TElementKind::Use) return;
      if (DisplayNone(node)) return;
      hiddenContainer = true;
    }
    TMatrix local = Transform(node);
    if (kind == TElementKind::Use) {
      local = local * TMatrix{1, 0, 0, 1, Length(node, "x", 0, 'x'), Length(node, "y", 0, 'y')};
    } else if (name == "svg") {
      // A nested viewport: placed at x/y, its viewBox fitted into width x height.
      local = local * TMatrix{1, 0, 0, 1, Length(node, "x", 0, 'x'), Length(node, "y", 0, 'y')};
      // Width and height default to the whole enclosing viewport; percentages inside count
      // against this one.
      double vb[4];
      const double w = Length(node, "width", FViewportW, 'x'), h = Length(node, "height", FViewportH, 'y');
      nestedViewport = {w, h};
      if (ViewBox(node, vb) && w > 0 && h > 0) {
        local = local * ViewBoxMap(node, w, h, vb);
        nestedViewport = {vb[2], vb[3]};
      }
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
      if (name == "switch") {
        if (pugi::xml_node chosen = SwitchChoice(node)) BuildElement(chosen, *item, s, depth + 1);
      } else {
        const std::array<double, 2> outer{FViewportW, FViewportH};
        FViewportW = nestedViewport[0];
        FViewportH = nestedViewport[1];
        BuildChildren(*item, s, depth + 1);
        FViewportW = outer[0];
        FViewportH = outer[1];
      }
    } else if (kind == TElementKind::Use) {
      FUseStack.push_back(node.internal_object());
      if (LocalName(target) == "symbol") {
        // A symbol shows its content; it is not drawn where it is defined.
        // Its viewBox fits into the viewport the <use> gives (width/height, default 100%).
        double vb[4];
        if (ViewBox(target, vb)) {
          const double w = Length(node, "width", Length(target, "width", FViewportW, 'x'), 'x');
          const double h = Length(node, "height", Length(target, "height", FViewportH, 'y'), 'y');
          if (w > 0 && h > 0) {
            item->Ctm = item->Ctm * ViewBoxMap(target, w, h, vb);
            CheckCtm(node, item->Ctm);
          }
        }
        TInherited ts = s;
        TItem symbolScratch;
        if (Style(target, symbolScratch, ts) || !DisplayNone(target)) {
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
    } else if (kind == TElementKind::Image || name == "foreignObject") {
      // The frame, with units and percentages, gives the bounds.
      auto size = [&](const char* attribute, char axis) {
        return Trim(Attr(node, attribute)) == "auto" ? 0.0 : Length(node, attribute, 0, axis);
      };
      const double x = Length(node, "x", 0, 'x'), y = Length(node, "y", 0, 'y');
      const double w = size("width", 'x'), h = size("height", 'y');
      auto frame = std::make_shared<TGeometry>(1);
      frame->front().Closed = true;
      for (const auto& [px, py] : {std::pair{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}) {
        frame->front().Points.push_back(TNode{{px, py}, {px, py}, {px, py}});
      }
      item->Local = std::move(frame);
    }
    if (hiddenContainer && item->Children.empty()) DropLastItem(parent);
  }

  bool DisplayNone(pugi::xml_node node) {
    bool given = false;
    return PropertyValue(Declarations(node), node, "display", given) == "none" && given;
  }

  // Takes back the item just added to parent (a hidden container that shows nothing).
  void DropLastItem(TItem& parent) {
    TItem* last = parent.Children.back().get();
    auto found = M.ItemOfNode.find(last->Node.internal_object());
    if (found != M.ItemOfNode.end() && found->second == last) M.ItemOfNode.erase(found);
    parent.Children.pop_back();
    --M.ItemCount;
  }

  // The child a <switch> draws: the first whose test attributes hold. No extension is
  // supported, every feature string passes and the user's language is English.
  static pugi::xml_node SwitchChoice(pugi::xml_node node) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      const std::string_view name = LocalName(child);
      if (name.empty() || name == "title" || name == "desc" || name == "metadata") continue;
      if (HasAttr(child, "requiredExtensions")) continue;
      if (HasAttr(child, "systemLanguage") && !SpeaksEnglish(Attr(child, "systemLanguage"))) continue;
      return child;
    }
    return {};
  }

  static bool SpeaksEnglish(std::string_view list) {
    std::size_t pos = 0;
    while (pos <= list.size()) {
      std::size_t comma = list.find(',', pos);
      if (comma == std::string_view::npos) comma = list.size();
      const std::string_view tag = Trim(list.substr(pos, comma - pos));
      if (tag.size() >= 2 && (tag[0] == 'e' || tag[0] == 'E') && (tag[1] == 'n' || tag[1] == 'N') &&
          (tag.size() == 2 || tag[2] == '-')) {
        return true;
      }
      pos = comma + 1;
    }
    return false;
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
  std::vector<TCssRule> FRules;  // from the document's <style> elements
  std::unordered_map<std::string, std::vector<std::size_t>> FRuleIndex;
  std::vector<TNode> FScratch;  // points of the subpath being built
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
      // Geometry no other copy shares is mapped where it lies.
      if (item.Local.use_count() == 1) *host = std::move(*item.Local);
      else *host = *item.Local;
      for (TSubpath& s : *host) {
        for (TNode& n : s.Points) {
          item.Ctm.Apply(n.Anchor[0], n.Anchor[1], n.Anchor[0], n.Anchor[1]);
          item.Ctm.Apply(n.Left[0], n.Left[1], n.Left[0], n.Left[1]);
          item.Ctm.Apply(n.Right[0], n.Right[1], n.Right[0], n.Right[1]);
        }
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
    case TElementKind::Image:
    case TElementKind::Other:
      for (const TSubpath& s : HostGeometry(item)) AddSubpathBounds(box, s);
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

std::string ReplaceProblem(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return std::string();
  if (S_ISDIR(st.st_mode)) return "cannot write " + target + ": it is a folder";
  if (IsWriteProtected(target))
    return "cannot write " + target + ": the file is read-only";
  return std::string();
}

bool TSvgModel::Save(const std::string& fileName, std::string& reason) {
  Flush();
  const std::string target = fileName.empty() ? FileName : fileName;
  reason = ReplaceProblem(target);
  if (!reason.empty()) return false;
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

  TAtomicFile file(target);
  if (!file.Write(writer.Text) || !file.Commit(true)) {
    switch (file.FailedStep()) {
      case TAtomicFile::stCreate:
        reason = "cannot create a temporary file beside " + target + ": " + std::strerror(file.Errno());
        break;
      case TAtomicFile::stRename:
        reason = "cannot replace " + target + ": " + std::strerror(file.Errno());
        break;
      default:
        reason = "cannot write " + target + ": " + std::strerror(file.Errno());
        break;
    }
    return false;
  }
  if (target == FileName) Modified = false;
  return true;
}

}  // namespace vexa::svg
