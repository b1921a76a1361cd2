// The in-memory model of an open SVG document: the XML tree (kept for saving), the items the
// host shows and their geometry in points. Private to the SVG host.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "host/Automation.h"
#include "platform/PagedText.h"
#include "svghost/SvgDocument.h"
#include "svghost/SvgStyle.h"

namespace vexa::svg {

// One anchor with its handles.
struct TNode {
  ai::TPointArray Anchor{};
  ai::TPointArray Left{};
  ai::TPointArray Right{};
};

// The anchors of one subpath with their handles. A subpath of straight lines only (every
// handle on its anchor, to the bit) keeps its anchors alone. Its memory comes from where its
// container was made (see TModelArenas).
class TSubpath {
 public:
  using allocator_type = std::pmr::polymorphic_allocator<ai::TPointArray>;
  TSubpath() = default;
  explicit TSubpath(const allocator_type& a) : FPoints(a) {}
  TSubpath(const TSubpath& other, const allocator_type& a)
      : FPoints(other.FPoints, a), FCurved(other.FCurved), Closed(other.Closed) {}
  TSubpath(TSubpath&& other, const allocator_type& a)
      : FPoints(std::move(other.FPoints), a), FCurved(other.FCurved), Closed(other.Closed) {}
  TSubpath(const TSubpath&) = default;
  TSubpath(TSubpath&&) = default;
  TSubpath& operator=(const TSubpath&) = default;
  TSubpath& operator=(TSubpath&&) = default;

  std::size_t Count() const { return FCurved ? FPoints.size() / 3 : FPoints.size(); }
  TNode Node(std::size_t i) const {
    if (!FCurved) return {FPoints[i], FPoints[i], FPoints[i]};
    return {FPoints[3 * i], FPoints[3 * i + 1], FPoints[3 * i + 2]};
  }
  void SetNode(std::size_t i, const TNode& node);
  void AddNode(const TNode& node);
  // Replaces the nodes by these, stored at their exact size.
  void AssignNodes(const TNode* first, const TNode* last);
  // Calls f on every point kept (anchors and handles), each once.
  template <typename F>
  void ForEachPoint(F&& f) {
    for (ai::TPointArray& p : FPoints) f(p);
  }

 private:
  void KeepHandles();
  std::pmr::vector<ai::TPointArray> FPoints;  // anchor, left, right of each node; anchors alone when straight
  bool FCurved = false;

 public:
  bool Closed = false;
};

using TGeometry = std::pmr::vector<TSubpath>;

struct TItem;
// Items the load builds live in its arenas (see TModelArenas), the others on the heap.
struct TItemDelete {
  void operator()(TItem* item) const;
};
using TItemPtr = std::unique_ptr<TItem, TItemDelete>;

// The children of an item, in order. Most items are leaves, which keep no list at all.
class TItemList {
 public:
  bool empty() const { return !FList || FList->empty(); }
  std::size_t size() const { return FList ? FList->size() : 0; }
  TItemPtr& operator[](std::size_t i) { return (*FList)[i]; }
  void push_back(TItemPtr item) {
    if (!FList) FList = std::make_unique<std::vector<TItemPtr>>();
    FList->push_back(std::move(item));
  }
  void pop_back() { FList->pop_back(); }
  TItemPtr* begin() { return FList ? FList->data() : nullptr; }
  TItemPtr* end() { return begin() + size(); }
  std::reverse_iterator<TItemPtr*> rbegin() { return std::reverse_iterator<TItemPtr*>(end()); }
  std::reverse_iterator<TItemPtr*> rend() { return std::reverse_iterator<TItemPtr*>(begin()); }

 private:
  std::unique_ptr<std::vector<TItemPtr>> FList;
};

// The memory of the items and geometry a load builds, given back as a whole with the document
// instead of one block per item and subpath. One arena per building thread: an arena is not
// shared between threads.
class TModelArenas {
 public:
  std::pmr::memory_resource* Add();
  // New empty geometry, itself and its points in arena.
  static std::shared_ptr<TGeometry> NewGeometry(std::pmr::memory_resource* arena);
  // A new item in arena.
  static TItemPtr NewItem(std::pmr::memory_resource* arena);
  // color kept in arena, or last when that is the same colour (items in a row mostly share
  // theirs); last is then the kept one.
  static const ai::Color* KeepColor(std::pmr::memory_resource* arena, const ai::Color& color,
                                    const ai::Color*& last);
  // matrix kept in arena, or same when that holds the same numbers.
  static const TMatrix* KeepMatrix(std::pmr::memory_resource* arena, const TMatrix& matrix, const TMatrix* same);

 private:
  std::vector<std::unique_ptr<std::pmr::memory_resource>> FArenas;
};

// A text kept in an arena: one pointer in each of many items.
class TKeptText {
 public:
  // text in arena; empty text keeps nothing.
  static TKeptText Keep(std::pmr::memory_resource* arena, std::string_view text);
  std::string_view View() const;

 private:
  const char* FData = nullptr;  // its length (std::uint32_t), then its characters
};

// Left, bottom, right, top; Empty until something is added.
struct TBox {
  double Left = 0, Bottom = 0, Right = 0, Top = 0;
  bool Empty = true;
  void Add(double x, double y);
  void Add(const TBox& other);
};

inline const ai::Color kNoColor = ai::Color::MakeNone();
inline const TMatrix kIdentityMatrix{};

enum class TElementKind : std::uint8_t { Group, Use, Path, Shape, Text, Image, Other };

// One item as the host shows it. Content shown through a <use> is its own read-only copy.
struct TItem {
  TItem* Parent = nullptr;
  pugi::xml_node Node;
  // Shared with other items: kept by the model (see TModelArenas::KeepColor, TSvgModel::EditColor).
  const ai::Color* Fill = &kNoColor;
  const ai::Color* Stroke = &kNoColor;
  TKeptText Name;  // its label or id as loaded
  // Element coordinates -> host points, y up; the parent's own when they are the same.
  const TMatrix* Ctm = &kIdentityMatrix;
  TItemList Children;
  // Geometry in element coordinates, shared between the copies a <use> makes; once Mapped (on
  // first use), this item's own geometry in points.
  std::shared_ptr<TGeometry> Geometry;
  // Cached bounds and the model generation they belong to.
  TBox Bounds;
  std::uint64_t BoundsGeneration = 0;
  int Type = ai::aiOtherItem;
  // The small fields last, together: an item is one of many.
  TElementKind Kind = TElementKind::Other;
  bool IsLayer = false;
  bool ReadOnly = false;
  bool IsNew = false;
  bool Clipped = false;
  bool Evenodd = false;
  bool InArena = false;
  bool Mapped = false;
  bool GeometryDirty = false;
  bool StyleDirty = false;
  bool Queued = false;  // in the model's list of items to write back
};

// Adds the geometric bounds of a subpath (its points and the extrema of its curves).
void AddSubpathBounds(TBox& box, const TSubpath& s);

class TSvgModel {
 public:
  // Loads and checks the document (a regular file of at most sizeLimit bytes); the result
  // says why it could not.
  TSvgLoadResult Load(const std::string& fileName, std::uint64_t sizeLimit = kMaxSvgFileBytes,
                      TSvgOpenFor purpose = TSvgOpenFor::Changing);
  // Loads a document given as text; fileName names it in messages and is where it saves.
  TSvgLoadResult LoadText(const std::string& fileName, std::string text);

  std::string FileName;  // absolute
  // The file as read; the tree is parsed in place and points into it. A reader's open gives
  // back the text of what it has built (see ReadingOnly).
  TPagedText Buffer;
  pugi::xml_document Xml;
  std::string Prolog;    // the text before the root element, as read
  bool PrologKept = false;
  std::string Epilog;    // the white space after the last node, as read
  std::vector<std::size_t> LineStarts;
  // Content that references to internal entities bring into the tree, and the line of each
  // reference (its document's root node -> line).
  std::vector<std::unique_ptr<pugi::xml_document>> EntityContent;
  std::unordered_map<const void*, int> EntityContentLine;
  std::vector<TSvgWarning> Warnings;
  TModelArenas Arenas;  // before the items, which it outlives
  bool HadBom = false;
  double PageWidth = 0;   // points
  double PageHeight = 0;  // points
  TItemPtr Root;  // the <svg> element as a group
  TItem* ActiveLayer = nullptr;
  std::vector<TItem*> Selection;
  std::vector<TItem*> DefaultSelection;  // the selection as loaded
  std::vector<TItem*> Pending;  // items whose changes are not yet in the XML
  std::uint64_t Generation = 1;
  bool Modified = false;
  std::size_t ItemCount = 0;

  // Records an element's id (trimmed, references resolved) in document order; an id that is
  // not text of the tree itself is copied.
  void AddId(std::string_view id, pugi::xml_node element, bool copy);
  // Memory for copies of ids, kept as long as the id tables; one for each thread that copies.
  std::pmr::memory_resource* AddIdText();
  // The first element in document order with this id; empty when none.
  pugi::xml_node ElementById(std::string_view id);
  // The item an element of the file shows (not through <use>); null when none.
  TItem* ItemOf(pugi::xml_node element);

  // Geometry of a path item in points.
  TGeometry& HostGeometry(TItem& item);
  // Bounds of an item (whole item, or one subpath when sub >= 0).
  TBox Bounds(TItem& item, int sub = -1);
  // HostGeometry and Bounds of every item in the selection, those of paths, shapes, images and
  // other items on several cores (but geometry that <use> copies still share); afterwards reading
  // the selected items changes nothing in the model until it is changed.
  void PrepareSelectionGeometry();
  // Marks an item changed (geometry or style).
  void Touch(TItem& item, bool geometry);
  // A colour an item is given by a change, kept as long as the model.
  const ai::Color* EditColor(const ai::Color& color);
  // Creates an empty path element on the active layer.
  TItem& AddPathItem(bool compound);
  // Frees the file's text, its XML tree and the id tables, which only saving, Text() and the
  // look-ups by id need, for a reader that saves nothing; afterwards those and every change
  // refuse, and everything else answers as before.
  void KeepReadingOnly();
  // Changes, Text() and saving refuse: after KeepReadingOnly, or from the start of an open for
  // reading, which may give back the file's text as it builds the items.
  bool ReadingOnly = false;
  // The look-ups by id answer: not after KeepReadingOnly, nor in an open for reading that
  // selects nothing by id (it keeps no ids where the walk needs none).
  bool IdsKept = true;
  bool TreeDropped = false;  // by KeepReadingOnly
  static constexpr const char* kReadingOnlyReason = "the document is open for reading only";
  // For a writer that has read what it needs and now only adds paths to the active layer and
  // saves: frees the items loaded and their geometry (pending changes are written into the tree
  // first; the tree and the file's text stay for saving). The selection is empty afterwards;
  // the look-ups of loaded items (TopItems, SelectIds) refuse.
  void KeepSavingOnly();
  bool SavingOnly = false;
  static constexpr const char* kSavingOnlyReason = "the document keeps only what saving needs";
  // Throws when the document is open for reading only.
  void RequireWritable() const;
  // Writes pending changes into the XML tree.
  void Flush();
  // The document as Save writes it, pending changes included.
  std::string Text();
  // Saves atomically to fileName (empty: the document's own file); false with a reason.
  bool Save(const std::string& fileName, std::string& reason);
  // Line of an XML node, from 1.
  int LineOf(pugi::xml_node node) const;
  int LineOfOffset(std::ptrdiff_t offset) const;

 private:
  TSvgLoadResult LoadBuffer();
  // The text of the tree as Text() gives it, handed to writer piece by piece (pending changes
  // must be in the tree already).
  void WriteText(pugi::xml_writer& writer);

  // Most documents are never searched by id: the look-up tables are built on first use.
  std::vector<std::pair<std::string_view, pugi::xml_node>> FIdList;
  std::pmr::monotonic_buffer_resource FIdCopies;
  std::vector<std::unique_ptr<std::pmr::monotonic_buffer_resource>> FIdTexts;
  std::unordered_map<std::string_view, pugi::xml_node> FIds;
  std::unordered_map<const void*, TItem*> FItemOfNode;
  std::deque<ai::Color> FEditColors;
  const ai::Color* FLastEditColor = nullptr;
  TMatrix FSavingLayerCtm;  // the active layer's, once the loaded items are gone
};

// Why saving could not or should not replace an existing target ("" when it can): a folder in
// its place, or a read-only file, whose protection a rename over it would bypass.
std::string ReplaceProblem(const std::string& target);

// Paint values written into the style of an element.
void SetStyleProperty(pugi::xml_node node, const std::string& name, const std::string& value);

}  // namespace vexa::svg
