// Reading the tree of an SVG document into the items the host shows: layers, selection,
// styles, geometry in element coordinates, and the repairs SVG's error rules make.
#include "svghost/SvgLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <set>
#include <tuple>
#include <unordered_set>

#include "platform/ParallelFor.h"
#include "svghost/GeometryBuilder.h"
#include "svghost/ParsedPaths.h"
#include "svghost/PathData.h"
#include "svghost/StyleSheet.h"

namespace vexa::svg {

namespace {

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";

std::string_view Attr(pugi::xml_node node, const char* name) {
  pugi::xml_attribute a = node.attribute(name);
  return a ? std::string_view(a.value()) : std::string_view();
}

bool HasAttr(pugi::xml_node node, const char* name) { return static_cast<bool>(node.attribute(name)); }

bool IsXmlnsAttribute(std::string_view name) {
  return name.substr(0, 5) == "xmlns" && (name.size() == 5 || name[5] == ':');
}

// The attributes the walk reads of most elements, found in one pass over each element's
// attributes; from pDisplay on, presentation properties, which declarations also give.
enum TProperty {
  pStyle, pId, pClass, pLabel, pDisplay, pVisibility, pColor, pFill, pStroke, pFillRule, pClipPath,
  pFontSize, pTransform, pTransformOrigin, pTransformBox, kProperties
};
constexpr const char* kPropertyNames[kProperties] = {
    "style", "id", "class", "inkscape:label", "display", "visibility", "color", "fill", "stroke", "fill-rule",
    "clip-path", "font-size", "transform", "transform-origin", "transform-box"};

// An element with those attributes and the declarations that apply to it.
struct TStyled {
  pugi::xml_node Node;
  std::array<pugi::xml_attribute, kProperties> Attributes{};
  TDeclarations Declarations;  // weakest first
  std::array<std::size_t, kProperties> Declared{};  // 1 + the last declaration of each, 0: none
  std::string_view Value(TProperty p) const {
    return Attributes[p] ? std::string_view(Attributes[p].value()) : std::string_view();
  }
};

// The paint of an element as its style gives it.
struct TPaint {
  ai::Color Fill;
  ai::Color Stroke;
  bool Evenodd = false;
  bool Clipped = false;
};

// The geometry of a path or shape, read early when transform-box needs its bounds.
struct TOwnGeometry {
  std::string_view Kind;
  std::shared_ptr<TGeometry> Geometry;
};

// Inherited presentation state.
struct TInherited {
  ai::Color Fill = ai::Color::MakeRGB(0, 0, 0);
  ai::Color Stroke = ai::Color::MakeNone();
  ai::Color Current = ai::Color::MakeRGB(0, 0, 0);
  bool Evenodd = false;
  bool Visible = true;
  double FontSize = 16;  // user units
};

class TLoader {
 public:
  TLoader(TSvgModel& model, const TXmlProlog& prolog, TParsedPaths& parsedPaths)
      : M(model), FEntities(prolog.Entities), FParsedPaths(parsedPaths), FArena(model.Arenas.Add()),
        FWarnings(&model.Warnings), FItemCount(&model.ItemCount) {}

  void Run() {
    try {
      Load();
    } catch (const TEntityTable::EExpansion& e) {
      Fail(FAt, e.Reason, e.LimitExceeded ? TSvgStatus::LimitExceeded : TSvgStatus::BadDocument);
    }
  }

 private:
  void Load() {
    pugi::xml_node root = M.Xml.document_element();
    FAt = root;
    if (root) ReadRootNamespaces(root);
    if (!root || Name(root) != "svg") throw TLoadFailure{TSvgStatus::BadDocument, root, "the root element is not <svg>"};
    for (const std::string& name : FEntities.External()) {
      Warn(root, "the external entity \"" + name + "\" is not read");
    }
    ScanTree(root);
    // Without <use> every element is shown at most once and the item limit cannot be reached
    // by multiplication.
    int low = 0;
    if ((FUses > 0 || FElements > kMaxSvgItems) && Weight(root, 1, low) > kMaxSvgItems) {
      Fail(root, "the document would show more than " + std::to_string(kMaxSvgItems) + " items", TSvgStatus::LimitExceeded);
    }
    TItemPtr item = TModelArenas::NewItem(FArena);
    item->Node = root;
    item->Kind = TElementKind::Group;
    item->Type = ai::aiGroup;
    TInherited inherited;
    const TStyled styled = Styled(root, Name(root));
    // display:none on the root hides everything.
    TPaint paint;
    const bool shown = Style(styled, paint, inherited) || !DisplayNone(styled);
    item->Fill = TModelArenas::KeepColor(FArena, paint.Fill, FLastFill);
    item->Stroke = TModelArenas::KeepColor(FArena, paint.Stroke, FLastStroke);
    item->Evenodd = paint.Evenodd;
    item->Clipped = paint.Clipped;
    FRootFontSize = inherited.FontSize;
    FFontSize = inherited.FontSize;
    PageSize(styled);
    item->Ctm = TModelArenas::KeepMatrix(FArena, FRootCtm, nullptr);
    M.Root = std::move(item);
    if (shown && FRootDrawn) {
      FParsedPaths.Note(std::move(FPathData), static_cast<unsigned>(UsableCores()), M.Arenas, FFreeText);
      BuildChildren(*M.Root, inherited, 1);
    }
    FParsedPaths.Clear();
    CollectSelection();
    M.DefaultSelection = M.Selection;
  }

  [[noreturn]] void Fail(pugi::xml_node node, std::string reason, TSvgStatus status = TSvgStatus::BadDocument) {
    throw TLoadFailure{status, node, std::move(reason)};
  }

  // Records a repair, once for each place and reason (content shown through <use> repeats).
  void Warn(pugi::xml_node node, std::string reason) {
    const int line = M.LineOf(node);
    if (!FWarned.emplace(line, reason).second) return;
    FWarnings->push_back(TSvgWarning{M.FileName, line, std::move(reason)});
  }

  // An error in what, its text value (empty: not worth quoting) and why: fails for an
  // absurd number, otherwise warns with the repair the caller makes.
  void Repair(pugi::xml_node node, const std::string& what, std::string_view value, const std::string& why,
              const std::string& repair) {
    if (IsAbsurdNumberReason(why)) Fail(node, what + ": " + why);
    Warn(node, what + (value.empty() ? std::string() : " \"" + std::string(value) + "\"") + ": " + why + "; " + repair);
  }

  // Attribute text with character and entity references resolved; the tree keeps them raw
  // so that a save writes them back unchanged.
  std::string_view Resolved(std::string_view raw, std::string& storage) {
    if (raw.find('&') == std::string_view::npos) return raw;
    storage = UnescapeXml(FEntities.Empty() ? std::string(raw) : FEntities.Expand(raw));
    return storage;
  }
  std::string Text(std::string_view raw) {
    std::string storage;
    return std::string(Resolved(raw, storage));
  }

  // Namespaces: an element is SVG when its namespace is SVG's, or when it has none (files
  // that declare no namespace at all); an undeclared "svg:" prefix counts as SVG.
  void ReadRootNamespaces(pugi::xml_node root) {
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view name = a.name();
      if (!IsXmlnsAttribute(name)) continue;
      const std::string uri(Trim(Text(a.value())));
      const bool svg = uri == kSvgNamespace || (name.size() == 5 && uri.empty());
      if (name.size() == 5) FRootDefaultSvg = svg;
      else FRootPrefixes.emplace_back(std::string(name.substr(6)), svg);
    }
  }

  bool PrefixIsSvg(pugi::xml_node node, std::string_view prefix) {
    if (FNestedNamespaces) {
      const std::string attribute = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
      for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = ParentElement(n)) {
        if (pugi::xml_attribute a = n.attribute(attribute.c_str())) {
          const std::string uri(Trim(Text(a.value())));
          return uri == kSvgNamespace || (prefix.empty() && uri.empty());
        }
      }
      return prefix.empty() || prefix == "svg";
    }
    if (prefix.empty()) return FRootDefaultSvg;
    for (const auto& [p, svg] : FRootPrefixes) {
      if (p == prefix) return svg;
    }
    return prefix == "svg";
  }

  // The parent of an element; for the top of an entity's content, the element where the
  // reference stands.
  pugi::xml_node ParentElement(pugi::xml_node node) {
    pugi::xml_node parent = node.parent();
    if (parent.type() == pugi::node_document) {
      auto found = FEntityHost.find(parent.internal_object());
      if (found != FEntityHost.end()) return found->second;
    }
    return parent;
  }

  // The local name of an SVG element; empty for elements of other namespaces.
  std::string_view Name(pugi::xml_node node) {
    std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) return PrefixIsSvg(node, {}) ? name : std::string_view();
    return PrefixIsSvg(node, name.substr(0, colon)) ? name.substr(colon + 1) : std::string_view();
  }

  // The element children of node in order, content that entity references bring included.
  template <typename F>
  void ForEachChild(pugi::xml_node node, F&& f) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element) {
        f(child);
      } else if (child.type() == pugi::node_pcdata && !FEntities.Empty()) {
        if (pugi::xml_node content = EntityContent(child)) {
          for (pugi::xml_node e = content.first_child(); e; e = e.next_sibling()) {
            if (e.type() == pugi::node_element) f(e);
          }
        }
      }
    }
  }

  // The parsed replacement of the markup entity references in a text node (cached); empty
  // when the text references none.
  pugi::xml_node EntityContent(pugi::xml_node text) {
    auto [it, inserted] = FEntityContent.emplace(text.internal_object(), pugi::xml_node());
    if (!inserted) return it->second;
    if (!FEntities.HasMarkupReference(text.value())) return {};
    FAt = text.parent();
    const std::string expanded = FEntities.Expand(text.value());
    auto document = std::make_unique<pugi::xml_document>();
    const unsigned flags = pugi::parse_cdata | pugi::parse_fragment | pugi::parse_ws_pcdata;
    const pugi::xml_parse_result parsed = document->load_buffer(expanded.data(), expanded.size(), flags, pugi::encoding_utf8);
    if (!parsed) Fail(text.parent(), std::string("malformed XML in an entity: ") + parsed.description());
    const std::string_view value = text.value();
    M.EntityContentLine.emplace(document->internal_object(),
                                M.LineOfOffset(text.offset_debug() + static_cast<std::ptrdiff_t>(value.find('&'))));
    it->second = *document;
    FEntityHost.emplace(document->internal_object(), text.parent());
    M.EntityContent.push_back(std::move(document));
    return it->second;
  }

  // One pass over every element: nesting limit, namespaces, style sheets and the id table.
  // One piece of the scan: an element alone, or the element and everything below it.
  struct TScanUnit {
    pugi::xml_node Node;
    int Depth = 1;
    bool Alone = false;
  };
  // What the scan of consecutive units found, in document order.
  struct TScanPart {
    std::size_t Elements = 0;
    std::size_t Uses = 0;
    bool NestedNamespaces = false;
    std::vector<pugi::xml_node> Styles;
    std::vector<std::pair<std::string_view, pugi::xml_node>> Ids;  // trimmed
    std::vector<std::size_t> References;  // the ids that hold references, resolved at the join
    // A reader's open may free the file's text: the other ids are copied here (memory the model
    // keeps) while the scan has their text at hand.
    std::pmr::memory_resource* Copies = nullptr;
    std::vector<std::pair<const void*, const char*>> Paths;
    pugi::xml_node Last;     // the last element scanned
    pugi::xml_node TooDeep;  // where the scan stopped: an element nested too deeply
  };

  // Counts the elements and <use>s, notes ids, style elements and path data, and checks the
  // nesting, in document order. A large file's tree is scanned in pieces on several cores where
  // the scan reads nothing but the tree itself (no entities), and joined in order.
  void ScanTree(pugi::xml_node root) {
    constexpr std::size_t kParallelBytes = 64 * 1024;
    constexpr std::size_t kParts = 64;
    std::vector<TScanUnit> units{{root, 1, false}};
    if (FEntities.Empty() && M.Buffer.size() >= kParallelBytes) SplitScan(units, kParts);
    const std::size_t parts = std::min(units.size(), kParts);
    std::vector<TScanPart> found(parts);
    auto scan = [&](std::size_t p) {
      for (std::size_t i = units.size() * p / parts, end = units.size() * (p + 1) / parts; i < end && !found[p].TooDeep; ++i) {
        ScanUnit(units[i], root, found[p]);
      }
    };
    if (M.ReadingOnly && M.IdsKept) {
      for (TScanPart& part : found) part.Copies = M.AddIdText();
    }
    if (parts == 1) scan(0);
    else ParallelFor(parts, scan, 1, 1);
    // A walk without <use> and entity references reads each element's text once, in document
    // order: a reader's open frees the text behind it.
    FFreeText = M.ReadingOnly && FEntities.Empty() &&
                std::all_of(found.begin(), found.end(), [](const TScanPart& part) { return part.Uses == 0; });
    std::vector<pugi::xml_node> styles;
    for (TScanPart& part : found) {
      FElements += part.Elements;
      FUses += part.Uses;
      FNestedNamespaces = FNestedNamespaces || part.NestedNamespaces;
      // Nothing looks an id up in a reader's open that frees the text, unless it selects by id.
      auto reference = part.References.begin();
      for (std::size_t i = 0; i < part.Ids.size() && (M.IdsKept || !FFreeText); ++i) {
        const auto& [id, node] = part.Ids[i];
        if (reference == part.References.end() || *reference != i) {
          M.AddId(id, node, false);
          continue;
        }
        ++reference;
        FAt = node;
        M.AddId(Text(id), node, true);
      }
      FPathData.insert(FPathData.end(), part.Paths.begin(), part.Paths.end());
      styles.insert(styles.end(), part.Styles.begin(), part.Styles.end());
      if (part.Last) FAt = part.Last;
      if (part.TooDeep) {
        Fail(part.TooDeep, "elements nested deeper than " + std::to_string(kMaxSvgNesting) + " levels",
             TSvgStatus::LimitExceeded);
      }
    }
    for (pugi::xml_node style : styles) {
      if (Name(style) == "style") ReadStyleElement(style);
    }
  }

  // Splits the scan a level deeper at a time (each element of a unit alone, then its children's
  // subtrees) until there are enough units for the parts; the units read in order are the tree
  // in document order.
  static void SplitScan(std::vector<TScanUnit>& units, std::size_t enough) {
    constexpr int kLevels = 4;
    for (int level = 0; level < kLevels && units.size() < enough; ++level) {
      std::vector<TScanUnit> deeper;
      for (const TScanUnit& unit : units) {
        deeper.push_back({unit.Node, unit.Depth, true});
        if (unit.Alone) continue;
        for (pugi::xml_node child = unit.Node.first_child(); child; child = child.next_sibling()) {
          if (child.type() == pugi::node_element) deeper.push_back({child, unit.Depth + 1, false});
        }
      }
      units = std::move(deeper);
    }
  }

  void ScanUnit(const TScanUnit& unit, pugi::xml_node root, TScanPart& out) {
    std::vector<std::pair<pugi::xml_node, int>> stack{{unit.Node, unit.Depth}};
    while (!stack.empty()) {
      auto [node, depth] = stack.back();
      stack.pop_back();
      out.Last = node;
      ++out.Elements;
      const std::string_view name = node.name();
      if (name.size() >= 3 && name.substr(name.size() - 3) == "use") ++out.Uses;
      if (name.size() >= 5 && name.substr(name.size() - 5) == "style") out.Styles.push_back(node);
      if (depth > kMaxSvgNesting) {
        out.TooDeep = node;
        return;
      }
      const char* data = nullptr;  // the first "d" of a path
      const bool path = IsPathName(name);
      for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char* n = a.name();
        if (n[0] == 'i' && n[1] == 'd' && n[2] == 0) {
          std::string_view id = Trim(a.value());
          if (id.find('&') != std::string_view::npos) {
            out.References.push_back(out.Ids.size());
          } else if (out.Copies && !id.empty()) {
            char* copy = static_cast<char*>(out.Copies->allocate(id.size(), 1));
            std::memcpy(copy, id.data(), id.size());
            id = std::string_view(copy, id.size());
          }
          out.Ids.emplace_back(id, node);
        } else if (n[0] == 'd' && n[1] == 0 && path && data == nullptr) {
          data = a.value();
        } else if (n[0] == 'x' && node != root && IsXmlnsAttribute(n)) {
          out.NestedNamespaces = true;
        }
      }
      if (data != nullptr) out.Paths.emplace_back(node.internal_object(), data);
      if (unit.Alone) continue;
      if (FEntities.Empty()) {
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) {
          if (child.type() == pugi::node_element) stack.emplace_back(child, depth + 1);
        }
      } else {
        std::vector<pugi::xml_node> children;
        ForEachChild(node, [&](pugi::xml_node child) { children.push_back(child); });
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, depth + 1);
      }
    }
  }

  // "path" with or without a prefix: data worth reading ahead whatever the prefix resolves to.
  static bool IsPathName(std::string_view name) {
    return name.size() >= 4 && name.substr(name.size() - 4) == "path" && (name.size() == 4 || name[name.size() - 5] == ':');
  }

  void ReadStyleElement(pugi::xml_node node) {
    const std::string_view type = Trim(Attr(node, "type"));
    if (!type.empty() && type != "text/css") return;
    std::string sheet;
    for (pugi::xml_node part = node.first_child(); part; part = part.next_sibling()) {
      if (part.type() == pugi::node_pcdata) sheet += Text(part.value());
      else if (part.type() == pugi::node_cdata) sheet += part.value();
    }
    FSheet.Add(sheet);
  }

  // An element's presentation attributes (the first of each name, as a look-up by name finds)
  // and the declarations that apply to it; name is its local name.
  TStyled Styled(pugi::xml_node node, std::string_view name) {
    TStyled e;
    e.Node = node;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
      const char* n = a.name();
      for (int p = 0; p < kProperties; ++p) {
        if (n[0] == kPropertyNames[p][0] && std::strcmp(n, kPropertyNames[p]) == 0) {
          if (!e.Attributes[p]) e.Attributes[p] = a;
          break;
        }
      }
    }
    std::string styleText;
    auto own = ParseStyleAttribute(Resolved(e.Value(pStyle), styleText));
    e.Declarations = FSheet.Apply(name, Trim(e.Value(pId)), e.Value(pClass), std::move(own));
    for (std::size_t i = 0; i < e.Declarations.size(); ++i) {
      const std::string& n = e.Declarations[i].first;
      for (int p = pDisplay; p < kProperties; ++p) {
        if (!n.empty() && n[0] == kPropertyNames[p][0] && n == kPropertyNames[p]) {
          e.Declared[p] = i + 1;
          break;
        }
      }
    }
    return e;
  }

  // The value of a presentation property: declarations win over the attribute.
  std::string PropertyValue(const TStyled& e, TProperty p, bool& given) {
    if (e.Declared[p] > 0) {
      given = true;
      return e.Declarations[e.Declared[p] - 1].second;
    }
    pugi::xml_attribute a = e.Attributes[p];
    given = static_cast<bool>(a);
    if (!given) return std::string();
    std::string storage;
    return std::string(Trim(Resolved(a.value(), storage)));
  }

  // Elements an element shows, <use> references expanded, saturated above the item limit.
  // Memoised, so shared content is counted once per element. The same walk finds the <use>
  // elements that lie on a cycle of references (strongly connected parts of the graph of
  // children and references, found as Tarjan does); they are not drawn.
  std::uint64_t Weight(pugi::xml_node node, int depth, int& parentLow) {
    if (depth > kMaxSvgNesting) {
      Fail(node, "elements nested deeper than " + std::to_string(kMaxSvgNesting) + " levels", TSvgStatus::LimitExceeded);
    }
    auto [it, inserted] = FVisits.emplace(node.internal_object(), TVisit{});
    TVisit& v = it->second;
    if (!inserted) {
      if (v.OnStack) parentLow = std::min(parentLow, v.Index);
      return v.Weight;  // 0 while it is being counted: a cycle adds nothing
    }
    v.Index = v.Low = FNextIndex++;
    FCycleStack.push_back(node);
    std::uint64_t total = 1;
    const std::uint64_t cap = kMaxSvgItems + 1;
    ForEachChild(node, [&](pugi::xml_node child) {
      if (total < cap) total += Weight(child, depth + 1, v.Low);
    });
    bool selfReference = false;
    if (Name(node) == "use") {
      if (pugi::xml_node target = UseTarget(node)) {
        selfReference = target == node;
        total += Weight(target, depth + 1, v.Low);
      }
    }
    v.Weight = std::min(total, cap);
    if (v.Low == v.Index) {
      std::size_t start = FCycleStack.size();
      while (FCycleStack[start - 1] != node) --start;
      const bool cyclic = selfReference || FCycleStack.size() - start > 1;
      for (std::size_t i = start - 1; i < FCycleStack.size(); ++i) {
        FVisits[FCycleStack[i].internal_object()].OnStack = false;
        if (cyclic && Name(FCycleStack[i]) == "use") FCyclicUses.insert(FCycleStack[i].internal_object());
      }
      FCycleStack.resize(start - 1);
    }
    parentLow = std::min(parentLow, v.Low);
    return v.Weight;
  }

  // The element a <use> references; empty when none.
  pugi::xml_node UseTarget(pugi::xml_node node) {
    std::string_view href = Attr(node, "href");
    if (href.empty()) href = Attr(node, "xlink:href");
    const std::string ref = Text(Trim(href));
    if (ref.size() < 2 || ref[0] != '#') return {};
    return M.ElementById(std::string_view(ref).substr(1));
  }

  // A length in user units, percentages against axis 'x' (the viewport's width), 'y' (its
  // height) or anything else (its normalised diagonal). A length that cannot be read takes
  // fallback, the attribute's initial value.
  double Length(pugi::xml_node node, const char* name, double fallback, char axis) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return fallback;
    TLength length;
    std::string reason;
    std::string text;
    const std::string_view value = Resolved(a.value(), text);
    if (!ParseLength(value, length, reason)) {
      Repair(node, std::string("attribute ") + name, Trim(value), reason, "ignored");
      return fallback;
    }
    const double percentBase = axis == 'x'   ? FViewportW
                               : axis == 'y' ? FViewportH
                                             : std::sqrt((FViewportW * FViewportW + FViewportH * FViewportH) / 2.0);
    return LengthInUserUnits(length, Context(percentBase, FFontSize));
  }

  // What relative lengths of the element being read are measured against.
  TLengthContext Context(double percentBase, double fontSize) const {
    TLengthContext context;
    context.PercentBase = percentBase;
    context.FontSize = fontSize;
    context.RootFontSize = FRootFontSize;
    context.PageWidth = M.PageWidth / 0.75;
    context.PageHeight = M.PageHeight / 0.75;
    return context;
  }

  // Reads the viewBox of an element; false when it has none or it cannot be read (then it is
  // ignored, as renderers do).
  bool ViewBox(pugi::xml_node node, double vb[4]) {
    if (!HasAttr(node, "viewBox")) return false;
    std::string storage;
    const std::string_view text = Resolved(Attr(node, "viewBox"), storage);
    std::size_t pos = 0;
    std::string reason;
    for (int i = 0; i < 4 && reason.empty(); ++i) {
      SkipSeparators(text, pos);
      if (!ReadSvgNumber(text, pos, vb[i], &reason) && reason.empty()) reason = "four numbers expected";
    }
    SkipSeparators(text, pos);
    if (reason.empty() && pos != text.size()) reason = "four numbers expected";
    if (reason.empty() && (!(vb[2] > 0) || !(vb[3] > 0))) reason = "width and height must be positive";
    if (reason.empty()) return true;
    Repair(node, "viewBox", Trim(text), reason, "ignored");
    return false;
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

  // The root's width or height in points; 0 when absent, "auto", a percentage (percent set)
  // or unreadable (problem set to why).
  double RootSize(pugi::xml_node root, const char* name, bool& percent, std::string& problem, std::string& value) {
    percent = false;
    pugi::xml_attribute a = root.attribute(name);
    if (!a || Trim(a.value()).empty() || Trim(a.value()) == "auto") return 0;
    TLength length;
    std::string reason;
    std::string storage;
    const std::string text(Trim(Resolved(a.value(), storage)));
    if (ParseLength(text, length, reason)) {
      if (length.Base == TLengthBase::Percent) {
        percent = true;
        return 0;
      }
      const bool absolute = length.Base == TLengthBase::Absolute;
      if (!absolute && length.Base != TLengthBase::Font && length.Base != TLengthBase::RootFont) {
        reason = "the page cannot be measured against itself";
      } else if (!(length.Value > 0)) {
        reason = "must be positive";
      } else {
        return absolute ? length.Value * length.Factor : length.Value * length.Factor * FRootFontSize * 0.75;
      }
    }
    if (IsAbsurdNumberReason(reason)) Fail(root, std::string(name) + ": " + reason);
    problem = reason;
    value = text;
    return 0;
  }

  void PageSize(const TStyled& styled) {
    const pugi::xml_node root = styled.Node;
    double vb[4] = {0, 0, 0, 0};
    const bool hasViewBox = ViewBox(root, vb);
    bool widthPercent = false, heightPercent = false;
    std::string widthProblem, heightProblem, widthText, heightText;
    double w = RootSize(root, "width", widthPercent, widthProblem, widthText);
    double h = RootSize(root, "height", heightPercent, heightProblem, heightText);
    if (hasViewBox) {
      if (!widthProblem.empty()) Repair(root, "width", widthText, widthProblem, "ignored");
      if (!heightProblem.empty()) Repair(root, "height", heightText, heightProblem, "ignored");
      // A side that is missing or a percentage follows from the other and the viewBox's
      // aspect ratio; both: the viewBox's own size.
      if (w == 0 && h == 0) {
        w = vb[2] * 0.75;
        h = vb[3] * 0.75;
      } else if (w == 0) {
        w = h * vb[2] / vb[3];
      } else if (h == 0) {
        h = w * vb[3] / vb[2];
      }
    } else {
      for (const auto& [size, percent, problem, name] : {std::tuple{w, widthPercent, widthProblem, "width"},
                                                         std::tuple{h, heightPercent, heightProblem, "height"}}) {
        if (size > 0) continue;
        if (!problem.empty()) Fail(root, std::string(name) + ": " + problem);
        if (percent) Fail(root, std::string(name) + ": a percentage needs a viewBox");
        Fail(root, std::string("the document has no ") + name + " and no viewBox");
      }
    }
    M.PageWidth = w;
    M.PageHeight = h;
    FViewportW = hasViewBox ? vb[2] : M.PageWidth / 0.75;
    FViewportH = hasViewBox ? vb[3] : M.PageHeight / 0.75;
    const TMatrix view = hasViewBox ? ViewBoxMap(root, M.PageWidth, M.PageHeight, vb) : TMatrix{0.75, 0, 0, 0.75, 0, 0};
    const TMatrix flip{1, 0, 0, -1, 0, M.PageHeight};
    TMatrix own;
    FRootDrawn = Transform(styled, own);
    FRootCtm = flip * view * own;
  }

  // The element's transform (the property, else the attribute) about its transform-origin;
  // false when it cannot be read: the element is then not drawn. own is the element's own
  // geometry (paths and shapes), whose bounds are the reference box of transform-box: fill-box.
  bool Transform(const TStyled& styled, TMatrix& m, TOwnGeometry* own = nullptr) {
    const pugi::xml_node node = styled.Node;
    m = TMatrix();
    bool given = false;
    const std::string text = PropertyValue(styled, pTransform, given);
    if (!given) return true;
    std::string reason;
    if (!ParseTransform(text, m, reason)) {
      Repair(node, "transform", text, reason, "the element is not drawn");
      return false;
    }
    const std::string origin = PropertyValue(styled, pTransformOrigin, given);
    if (!given) return true;
    // The reference box: the viewport, or the element's own bounds (fill-box; the host has no
    // stroke widths, so stroke-box and the CSS boxes that map onto these are the same).
    double box[4] = {0, 0, FViewportW, FViewportH};
    const std::string boxKind = PropertyValue(styled, pTransformBox, given);
    if (given && own && boxKind != "view-box") {
      if (!own->Geometry) own->Geometry = LocalGeometry(node, own->Kind);
      TBox ownBox;
      for (const TSubpath& sub : *own->Geometry) AddSubpathBounds(ownBox, sub);
      if (!ownBox.Empty) {
        box[0] = ownBox.Left;
        box[1] = ownBox.Bottom;
        box[2] = ownBox.Right - ownBox.Left;
        box[3] = ownBox.Top - ownBox.Bottom;
      }
    }
    double ox = 0, oy = 0;
    if (!TransformOrigin(origin, box, ox, oy)) {
      Warn(node, "transform-origin \"" + origin + "\" cannot be read; ignored");
    } else if (ox != 0 || oy != 0) {
      m = TMatrix{1, 0, 0, 1, ox, oy} * m * TMatrix{1, 0, 0, 1, -ox, -oy};
    }
    return true;
  }

  // transform-origin: keywords, lengths and percentages of the reference box (x, y, width,
  // height in user units).
  bool TransformOrigin(std::string_view text, const double box[4], double& ox, double& oy) {
    std::vector<std::string> parts;
    for (std::size_t pos = 0; pos < text.size();) {
      while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == ',')) ++pos;
      const std::size_t start = pos;
      while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t' && text[pos] != ',') ++pos;
      if (pos > start) parts.emplace_back(text.substr(start, pos - start));
    }
    if (parts.empty() || parts.size() > 3) return false;
    auto vertical = [](const std::string& p) { return p == "top" || p == "bottom"; };
    auto horizontal = [](const std::string& p) { return p == "left" || p == "right"; };
    // One value: the other axis is centred; keywords may come in either order.
    if (parts.size() == 1) parts.insert(vertical(parts[0]) ? parts.begin() : parts.end(), "center");
    if (vertical(parts[0]) || horizontal(parts[1])) std::swap(parts[0], parts[1]);
    if (vertical(parts[0]) || horizontal(parts[1])) return false;
    auto axis = [&](const std::string& part, bool isX, double& out) {
      const double start = isX ? box[0] : box[1];
      const double size = isX ? box[2] : box[3];
      if (part == "center") out = size / 2.0;
      else if (part == (isX ? "left" : "top")) out = 0;
      else if (part == (isX ? "right" : "bottom")) out = size;
      else {
        TLength length;
        std::string reason;
        if (!ParseLength(part, length, reason)) return false;
        out = LengthInUserUnits(length, Context(size, FFontSize));
      }
      out += start;
      return true;
    };
    return axis(parts[0], true, ox) && axis(parts[1], false, oy);
  }

  // The font size of an element in user units, from its parent's.
  double FontSize(const TStyled& styled, double parent) {
    const pugi::xml_node node = styled.Node;
    bool given = false;
    std::string v = PropertyValue(styled, pFontSize, given);
    if (!given || v == "inherit") return parent;
    static const struct { const char* Name; double Px; } keywords[] = {
        {"xx-small", 9}, {"x-small", 10}, {"small", 13}, {"medium", 16}, {"large", 18},
        {"x-large", 24}, {"xx-large", 32}, {"xxx-large", 48}};
    for (const auto& k : keywords) {
      if (v == k.Name) return k.Px;
    }
    if (v == "larger") return parent * 1.2;
    if (v == "smaller") return parent / 1.2;
    TLength length;
    std::string reason;
    if (!ParseLength(v, length, reason) || length.Value < 0) {
      Repair(node, "font-size", v, reason.empty() ? "must not be negative" : reason, "inherited");
      return parent;
    }
    return LengthInUserUnits(length, Context(parent, parent));
  }

  // Applies the element's presentation properties; false when the element is hidden.
  bool Style(const TStyled& style, TPaint& item, TInherited& s) {
    bool given = false;
    std::string v = PropertyValue(style, pDisplay, given);
    if (given && v == "none") return false;
    v = PropertyValue(style, pVisibility, given);
    if (given) {
      if (v == "hidden" || v == "collapse") s.Visible = false;
      else if (v == "visible") s.Visible = true;
    }
    ai::Color c;
    v = PropertyValue(style, pColor, given);
    if (given && v != "inherit" && ParseColor(v, s.Current, c) && c.Kind() != ai::TColorKind::Other) s.Current = c;
    v = PropertyValue(style, pFill, given);
    if (given && v != "inherit" && ParseColor(v, s.Current, c)) s.Fill = c;
    v = PropertyValue(style, pStroke, given);
    if (given && v != "inherit" && ParseColor(v, s.Current, c)) s.Stroke = c;
    v = PropertyValue(style, pFillRule, given);
    if (given && v != "inherit") s.Evenodd = v == "evenodd";
    v = PropertyValue(style, pClipPath, given);
    item.Clipped = given && !v.empty() && v != "none";
    s.FontSize = FontSize(style, s.FontSize);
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

  // Numbers of a points list; an odd count drops the last, an error keeps those before it.
  void PointsGeometry(pugi::xml_node node, TGeometryBuilder& builder, bool polygon) {
    std::string storage;
    const std::string_view text = Resolved(Attr(node, "points"), storage);
    std::vector<double> numbers;
    std::size_t pos = 0;
    while (true) {
      SkipSeparators(text, pos);
      if (pos >= text.size()) break;
      double v = 0;
      std::string reason;
      if (!ReadSvgNumber(text, pos, v, &reason)) {
        if (reason.empty()) reason = "not a number";
        Repair(node, "broken points list at character " + std::to_string(pos + 1), {}, reason, "drawn up to there");
        break;
      }
      numbers.push_back(v);
    }
    if (numbers.size() % 2 != 0) {
      Warn(node, "odd number of coordinates in the points list; the last is dropped");
      numbers.pop_back();
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
      if (i == 0) builder.moveTo(numbers[i], numbers[i + 1]);
      else builder.lineTo(numbers[i], numbers[i + 1]);
    }
    if (polygon && !numbers.empty()) builder.closePath();
  }

  std::shared_ptr<TGeometry> LocalGeometry(pugi::xml_node node, std::string_view kind) {
    // Lengths in em and percentages depend on where a copy stands.
    const TGeometryKey key{node.internal_object(), FFontSize, FViewportW, FViewportH};
    if (FUses > 0) {
      auto found = FGeometryCache.find(key);
      if (found != FGeometryCache.end()) return found->second;
    }
    std::shared_ptr<TGeometry> geometry;
    if (kind == "path") {
      TPathDataResult r;
      // Only the walk that runs alone (not one of several runs) reads paths ahead.
      if (!FParsedPaths.Take(node.internal_object(), FPathCursor, FMayRun, geometry, r)) {
        geometry = TModelArenas::NewGeometry(FArena);
        std::string text;
        r = ParsePathGeometry(Resolved(Attr(node, "d"), text), *geometry, FScratch);
      }
      if (!r) {
        Repair(node, "broken path data at character " + std::to_string(r.Offset + 1), {}, r.Reason, "drawn up to there");
      }
    } else {
      geometry = TModelArenas::NewGeometry(FArena);
      ShapeGeometry(node, kind, *geometry);
    }
    if (FUses > 0) FGeometryCache.emplace(key, geometry);
    return geometry;
  }

  // The outline of a basic shape.
  void ShapeGeometry(pugi::xml_node node, std::string_view kind, TGeometry& geometry) {
    TGeometryBuilder builder(geometry, FScratch);
    if (kind == "rect") {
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
    } else {
      PointsGeometry(node, builder, kind == "polygon");
    }
    builder.Finish();
  }

  void BuildChildren(TItem& parent, const TInherited& inherited, int depth) {
    if (FMayRun && BuildRuns(parent, inherited, depth)) return;
    if (!FFreeText) {
      ForEachChild(parent.Node, [&](pugi::xml_node child) { BuildElement(child, parent, inherited, depth); });
      return;
    }
    // Without entity references the children are the element children.
    const char* freed = nullptr;
    for (pugi::xml_node child = NextElement(parent.Node.first_child()); child;) {
      const pugi::xml_node next = NextElement(child.next_sibling());
      BuildElement(child, parent, inherited, depth);
      if (!freed) freed = child.name();
      if (next) FreeText(freed, next.name(), false);
      child = next;
    }
  }

  static pugi::xml_node NextElement(pugi::xml_node node) {
    while (node && node.type() != pugi::node_element) node = node.next_sibling();
    return node;
  }

  // Frees the document's text from freed up to end (where an element that is still to be read
  // begins) once a piece has gathered, or at once with all; freed moves on to where it stopped.
  // The text of the elements a walk has built is never read again, nor are the ancestors'
  // (they lie before the first child's).
  void FreeText(const char*& freed, const char* end, bool all) {
    constexpr std::ptrdiff_t kPiece = 256 * 1024;
    if (all || end - freed >= kPiece) freed = M.Buffer.Release(freed, end);
  }

  // Builds the children of a large container in fixed runs of consecutive children, each run
  // on a core by a copy of the walk with its own repairs and item count, joined in document
  // order. Only where runs cannot meet: without <use> and entity references, each element is
  // read once and depends only on its ancestors. False when not worth it, and when a run
  // fails or the item limit is passed: the plain walk then builds the children and fails
  // exactly where it does (where the runs free the text behind them, the first failure in
  // document order is thrown instead: it is the one the plain walk meets).
  bool BuildRuns(TItem& parent, const TInherited& inherited, int depth) {
    // The paths read ahead measure the work: a run is started for this many and more.
    constexpr std::size_t kPathsPerRun = 1024;
    if (FUses > 0 || !FEntities.Empty() || FElements > kMaxSvgItems || FParsedPaths.Count() < 2 * kPathsPerRun) return false;
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child = parent.Node.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element) children.push_back(child);
    }
    if (children.size() < 2) return false;
    std::vector<std::size_t> starts(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) starts[i] = ReadIndexAt(children[i]);
    const std::size_t first = starts.front();
    const std::size_t end = ReadIndexAfter(parent.Node);
    const std::size_t paths = end - first;
    const std::size_t runs = std::min(UsableCores(), paths / kPathsPerRun);
    if (runs < 2) return false;
    // A child holding more than a run's share (a layer, say) splits its own children instead.
    for (std::size_t i = 0; i < children.size(); ++i) {
      if ((i + 1 < children.size() ? starts[i + 1] : end) - starts[i] > paths / runs) return false;
    }
    struct TRun {
      std::unique_ptr<TLoader> Walk;
      TItem Parent;  // stands in for parent while the run builds
      std::vector<TSvgWarning> Warnings;
      std::size_t Items = 0;
      std::size_t First = 0, End = 0;  // its children
      std::exception_ptr Failure;
    };
    // Runs of about as many paths each: a run starts at the first child whose paths begin at or
    // after its share.
    std::vector<TRun> out(runs);
    for (std::size_t r = 0; r < runs; ++r) {
      TRun& run = out[r];
      auto boundary = [&](std::size_t k) {
        if (k == 0) return std::size_t{0};
        if (k == runs) return children.size();
        const std::size_t share = first + paths * k / runs;
        return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), share) - starts.begin());
      };
      run.First = boundary(r);
      run.End = boundary(r + 1);
      run.Walk = std::make_unique<TLoader>(*this);
      TLoader& walk = *run.Walk;
      walk.FMayRun = false;
      walk.FWarnings = &run.Warnings;
      run.Items = *FItemCount;
      walk.FItemCount = &run.Items;
      walk.FArena = M.Arenas.Add();
      walk.FPathCursor = run.First < children.size() ? starts[run.First] : FParsedPaths.Count();
      run.Parent.Node = parent.Node;
      run.Parent.Ctm = parent.Ctm;
    }
    ParallelFor(
        runs,
        [&](std::size_t r) {
          TRun& run = out[r];
          try {
            const char* freed = run.First < run.End ? children[run.First].name() : nullptr;
            for (std::size_t i = run.First; i < run.End; ++i) {
              run.Walk->BuildElement(children[i], run.Parent, inherited, depth);
              // Up to where the next run's text begins, which that run frees.
              if (FFreeText && i + 1 < children.size()) FreeText(freed, children[i + 1].name(), i + 1 == run.End);
            }
          } catch (...) {
            run.Failure = std::current_exception();
          }
        },
        1, 1);
    std::size_t items = *FItemCount;
    for (const TRun& run : out) {
      if (run.Failure) {
        // With the text freed behind the runs the plain walk cannot read the children again;
        // the runs before read as it would, so the first run's failure is the walk's.
        if (FFreeText) std::rethrow_exception(run.Failure);
        return false;
      }
      items += run.Items - *FItemCount;
    }
    if (items > kMaxSvgItems) return false;
    for (TRun& run : out) {
      for (TSvgWarning& warning : run.Warnings) {
        if (FWarned.emplace(warning.Line, warning.Reason).second) FWarnings->push_back(std::move(warning));
      }
      for (auto& child : run.Parent.Children) {
        child->Parent = &parent;
        parent.Children.push_back(std::move(child));
      }
    }
    *FItemCount = items;
    // The walk goes on from where the last run that built anything stopped.
    for (const TRun& run : out) {
      if (run.First == run.End) continue;
      FAt = run.Walk->FAt;
      FPathCursor = run.Walk->FPathCursor;
    }
    return true;
  }

  TItem* NewItem(const TStyled& styled, TItem& parent, TElementKind kind, int type) {
    const pugi::xml_node node = styled.Node;
    if (++*FItemCount > kMaxSvgItems) {
      Fail(node, "more than " + std::to_string(kMaxSvgItems) + " items", TSvgStatus::LimitExceeded);
    }
    TItemPtr item = TModelArenas::NewItem(FArena);
    item->Parent = &parent;
    item->Node = node;
    item->Kind = kind;
    item->Type = type;
    // What <use> and entity references show has no element of its own in the file.
    item->ReadOnly = FUseDepth > 0 || (!M.EntityContent.empty() && node.root() != M.Xml);
    pugi::xml_attribute label = styled.Attributes[pLabel];
    if (!label) label = styled.Attributes[pId];
    if (label) item->Name = TKeptText::Keep(FArena, Text(label.value()));
    TItem* raw = item.get();
    parent.Children.push_back(std::move(item));
    return raw;
  }

  void BuildElement(pugi::xml_node node, TItem& parent, const TInherited& inherited, int depth) {
    if (depth > kMaxSvgNesting) {
      Fail(node, "elements nested deeper than " + std::to_string(kMaxSvgNesting) + " levels", TSvgStatus::LimitExceeded);
    }
    FAt = node;
    const std::string_view name = Name(node);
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
    TPaint scratch;
    // Visibility is inherited and a child may turn it back on, so a hidden container still
    // holds its visible children; it is dropped below when it has none.
    bool hiddenContainer = false;
    std::array<double, 2> nestedViewport{FViewportW, FViewportH};
    const TStyled styled = Styled(node, name);
    if (!Style(styled, scratch, s)) {
      if (kind != TElementKind::Group && kind != TElementKind::Use) return;
      if (DisplayNone(styled)) return;
      hiddenContainer = true;
    }
    const double outerFontSize = FFontSize;
    FFontSize = s.FontSize;
    struct TRestore {
      double& Slot;
      double Value;
      ~TRestore() { Slot = Value; }
    } restoreFont{FFontSize, outerFontSize};
    TOwnGeometry own{name, nullptr};
    const bool ownGeometry = kind == TElementKind::Path || kind == TElementKind::Shape;
    TMatrix local;
    if (!Transform(styled, local, ownGeometry ? &own : nullptr)) return;
    if (kind == TElementKind::Use) {
      local = local * TMatrix{1, 0, 0, 1, Length(node, "x", 0, 'x'), Length(node, "y", 0, 'y')};
    } else if (name == "svg") {
      // A nested viewport: placed at x/y, its viewBox fitted into width x height.
      local = local * TMatrix{1, 0, 0, 1, Length(node, "x", 0, 'x'), Length(node, "y", 0, 'y')};
      // Width and height default to the whole enclosing viewport; percentages inside count
      // against this one.
      double vb[4];
      double w = Length(node, "width", FViewportW, 'x'), h = Length(node, "height", FViewportH, 'y');
      // A <use> of this viewport sets its size.
      if (node == FSizingUse.Svg) {
        if (FSizingUse.Width >= 0) w = FSizingUse.Width;
        if (FSizingUse.Height >= 0) h = FSizingUse.Height;
        FSizingUse = {};
      }
      nestedViewport = {w, h};
      if (ViewBox(node, vb) && w > 0 && h > 0) {
        local = local * ViewBoxMap(node, w, h, vb);
        nestedViewport = {vb[2], vb[3]};
      }
    }
    const TMatrix ctm = *parent.Ctm * local;
    CheckCtm(node, ctm);

    pugi::xml_node target;
    if (kind == TElementKind::Use) {
      target = UseTarget(node);
      if (!target) return;  // nothing to show
      if (FCyclicUses.count(node.internal_object()) > 0) {
        Warn(node, "<use> of \"" + Text(Trim(Attr(target, "id"))) + "\" lies on a cycle of references; not drawn");
        return;
      }
    }

    TItem* item = NewItem(styled, parent, kind, type);
    item->Ctm = TModelArenas::KeepMatrix(FArena, ctm, parent.Ctm);
    item->Fill = TModelArenas::KeepColor(FArena, scratch.Fill, FLastFill);
    item->Stroke = TModelArenas::KeepColor(FArena, scratch.Stroke, FLastStroke);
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
      ++FUseDepth;
      if (Name(target) == "symbol") {
        // A symbol shows its content; it is not drawn where it is defined.
        // Its viewBox fits into the viewport the <use> gives (width/height, default 100%).
        double vb[4];
        if (ViewBox(target, vb)) {
          const double w = Length(node, "width", Length(target, "width", FViewportW, 'x'), 'x');
          const double h = Length(node, "height", Length(target, "height", FViewportH, 'y'), 'y');
          if (w > 0 && h > 0) {
            item->Ctm = TModelArenas::KeepMatrix(FArena, *item->Ctm * ViewBoxMap(target, w, h, vb), nullptr);
            CheckCtm(node, *item->Ctm);
          }
        }
        TInherited ts = s;
        TPaint symbolScratch;
        const TStyled symbol = Styled(target, "symbol");
        if (Style(symbol, symbolScratch, ts) || !DisplayNone(symbol)) {
          ForEachChild(target, [&](pugi::xml_node child) { BuildElement(child, *item, ts, depth + 2); });
        }
      } else {
        if (Name(target) == "svg") {
          FSizingUse = {target, Length(node, "width", -1, 'x'), Length(node, "height", -1, 'y')};
        }
        BuildElement(target, *item, s, depth + 1);
        FSizingUse = {};
      }
      --FUseDepth;
    } else if (kind == TElementKind::Path || kind == TElementKind::Shape) {
      item->Geometry = own.Geometry ? std::move(own.Geometry) : LocalGeometry(node, name);
      if (kind == TElementKind::Path && item->Geometry->size() >= 2) item->Type = ai::aiCompoundPath;
    } else if (kind == TElementKind::Text) {
      // Text is placed by its element's attributes, whose text is freed behind the walk.
      if (FFreeText) M.Bounds(*item);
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
        frame->front().AddNode(TNode{{px, py}, {px, py}, {px, py}});
      }
      item->Geometry = std::move(frame);
    }
    // An element that draws nothing is not an item, nor is a container left without items
    // (a layer stays: new paths go into it).
    const bool empty = kind == TElementKind::Path || kind == TElementKind::Shape
                           ? item->Geometry->empty()
                           : (kind == TElementKind::Group || kind == TElementKind::Use) && item->Children.empty() &&
                                 (hiddenContainer || !item->IsLayer);
    if (empty) DropLastItem(parent);
  }

  bool DisplayNone(const TStyled& styled) {
    bool given = false;
    return PropertyValue(styled, pDisplay, given) == "none" && given;
  }

  // Where the paths read ahead at or after element begin: the tree is parsed in place, so its
  // names and values lie in the document's text in document order.
  std::size_t ReadIndexAt(pugi::xml_node element) const { return FParsedPaths.IndexAtOrAfter(element.name()); }
  // Where those after element's content begin.
  std::size_t ReadIndexAfter(pugi::xml_node element) const {
    for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent()) {
      for (pugi::xml_node next = n.next_sibling(); next; next = next.next_sibling()) {
        if (next.type() == pugi::node_element) return ReadIndexAt(next);
      }
    }
    return FParsedPaths.Count();
  }

  // Takes back the item just added to parent (one that shows nothing).
  void DropLastItem(TItem& parent) {
    parent.Children.pop_back();
    --*FItemCount;
  }

  // The child a <switch> draws: the first whose test attributes hold. No extension is
  // supported, every feature string passes and the user's language is English.
  pugi::xml_node SwitchChoice(pugi::xml_node node) {
    pugi::xml_node choice;
    ForEachChild(node, [&](pugi::xml_node child) {
      if (choice) return;
      const std::string_view name = Name(child);
      if (name.empty() || name == "title" || name == "desc" || name == "metadata") return;
      if (HasAttr(child, "requiredExtensions")) return;
      if (HasAttr(child, "systemLanguage") && !SpeaksEnglish(Attr(child, "systemLanguage"))) return;
      choice = child;
    });
    return choice;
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

  // The selection: every item directly inside the root or directly inside a layer, in
  // document order. The active layer is the last layer, else the root.
  void CollectSelection() {
    TItem* lastLayer = nullptr;
    std::vector<TItem*> stack{M.Root.get()};
    while (!stack.empty()) {
      TItem* item = stack.back();
      stack.pop_back();
      if (item->IsLayer) {
        lastLayer = item;
      } else if (item->Parent == M.Root.get() || (item->Parent && item->Parent->IsLayer)) {
        M.Selection.push_back(item);
        continue;
      }
      for (auto it = item->Children.rbegin(); it != item->Children.rend(); ++it) stack.push_back(it->get());
    }
    M.ActiveLayer = lastLayer ? lastLayer : M.Root.get();
  }

  TSvgModel& M;
  TEntityTable FEntities;
  std::unordered_map<const void*, pugi::xml_node> FEntityContent;  // text node -> its content
  std::unordered_map<const void*, pugi::xml_node> FEntityHost;     // content -> referencing element
  pugi::xml_node FAt;  // the element being read, for failures found deep inside
  std::set<std::pair<int, std::string>> FWarned;
  bool FRootDefaultSvg = true;
  std::vector<std::pair<std::string, bool>> FRootPrefixes;  // prefix -> bound to SVG
  bool FNestedNamespaces = false;  // an element below the root declares a namespace
  bool FRootDrawn = true;
  TMatrix FRootCtm;
  struct TVisit {
    std::uint64_t Weight = 0;  // 0 until counted
    int Index = 0;
    int Low = 0;
    bool OnStack = true;
  };
  std::unordered_map<const void*, TVisit> FVisits;
  std::vector<pugi::xml_node> FCycleStack;
  int FNextIndex = 0;
  std::unordered_set<const void*> FCyclicUses;
  double FViewportW = 0;  // user units
  double FViewportH = 0;
  double FFontSize = 16;  // of the element being read, user units
  double FRootFontSize = 16;
  std::size_t FElements = 0;
  std::size_t FUses = 0;
  int FUseDepth = 0;  // <use> elements being expanded
  // The width and height a <use> gives the <svg> it shows; negative where it gives none.
  struct TSizingUse {
    pugi::xml_node Svg;
    double Width = -1, Height = -1;
  } FSizingUse;
  TStyleSheet FSheet;  // from the document's <style> elements
  // Geometry shared between an element and the copies <use> makes of it in the same context.
  struct TGeometryKey {
    const void* Node;
    double FontSize, ViewportW, ViewportH;
    bool operator==(const TGeometryKey&) const = default;
  };
  struct TGeometryKeyHash {
    std::size_t operator()(const TGeometryKey& k) const {
      std::size_t h = std::hash<const void*>()(k.Node);
      for (double v : {k.FontSize, k.ViewportW, k.ViewportH}) h = h * 1000003u ^ std::hash<double>()(v);
      return h;
    }
  };
  std::unordered_map<TGeometryKey, std::shared_ptr<TGeometry>, TGeometryKeyHash> FGeometryCache;
  TGeometryScratch FScratch;  // what building a path reuses
  std::vector<std::pair<const void*, const char*>> FPathData;  // element -> its "d", to read ahead
  TParsedPaths& FParsedPaths;
  std::size_t FPathCursor = 0;  // where the walk expects to take read-ahead geometry next
  std::pmr::memory_resource* FArena;  // for the geometry this walk builds
  // The colours the last items were given (in any walk's arena: they are never changed).
  const ai::Color* FLastFill = nullptr;
  const ai::Color* FLastStroke = nullptr;
  // Where repairs and the item count go: the model's, or a run's own (see BuildRuns).
  std::vector<TSvgWarning>* FWarnings;
  std::size_t* FItemCount;
  bool FMayRun = true;  // the walk may build a container's children in runs on several cores
  bool FFreeText = false;  // the walk frees the document's text behind it
};

}  // namespace

void LoadTree(TSvgModel& model, const TXmlProlog& prolog) {
  TParsedPaths parsedPaths;
  TLoader(model, prolog, parsedPaths).Run();
}

}  // namespace vexa::svg
