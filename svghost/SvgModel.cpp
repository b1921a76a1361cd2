// Loading, geometry and saving of an SVG document.
#include "svghost/SvgModel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <type_traits>

#include "platform/AtomicFile.h"
#include "platform/ParallelFor.h"
#include "svghost/DocumentFile.h"
#include "svghost/PathData.h"
#include "svghost/SvgLoader.h"
#include "svghost/XmlEntities.h"

namespace vexa::svg {

// The first point sets all four edges, so the edges of an empty box are never compared. Bottom
// holds the smaller y and Top the larger: points (3,4) and (1,9) give Left 1, Right 3, Bottom 4,
// Top 9.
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

namespace {

// localName with the namespace prefix of element's name ("s:path" for "s:rect").
std::string WithPrefixOf(pugi::xml_node element, const char* localName) {
  const std::string_view name = element.name();
  const std::size_t colon = name.find(':');
  // Cutting at colon + 1 keeps the colon itself: in "s:rect" it is at index 1, so the two
  // characters "s:" go before localName.
  return colon == std::string_view::npos ? std::string(localName) : std::string(name.substr(0, colon + 1)) + localName;
}

}  // namespace

// An empty box must add nothing, since its edges carry no meaning while Empty is set. For a filled
// one two opposite corners are enough to cover it.
void TBox::Add(const TBox& other) {
  if (other.Empty) return;
  Add(other.Left, other.Bottom);
  Add(other.Right, other.Top);
}

namespace {
// Grows box by the tight bounds of one cubic: its end points, plus the points where x or y turns
// back. Control points are not added themselves, as the curve seldom reaches them.
void AddCubicBounds(TBox& box, const ai::TPointArray& p0, const ai::TPointArray& p1,
                    const ai::TPointArray& p2, const ai::TPointArray& p3) {
  box.Add(p0[0], p0[1]);
  box.Add(p3[0], p3[1]);
  for (int axis = 0; axis < 2; ++axis) {
    // A third of the derivative is a*t*t + b*t + c, whose roots are the turning points on this
    // axis. For values 0, 1, 1, 0 this gives a = 0, b = -2, c = 1, so t = 0.5 and the curve peaks
    // at 0.75, not at 1.
    const double a = -p0[axis] + 3.0 * p1[axis] - 3.0 * p2[axis] + p3[axis];
    const double b = 2.0 * (p0[axis] - 2.0 * p1[axis] + p2[axis]);
    const double c = p1[axis] - p0[axis];
    double roots[2];
    int n = 0;
    // Dividing by a nearly zero a would blow up the roots, so the equation is then solved as a
    // linear one. The test is relative to b and c; the tiny constant keeps the right side above
    // zero when both are zero. With b zero too there is no turning point.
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
      // Roots outside the open interval lie beyond the segment, and the end points are in the box
      // already. Written as a negated test so that a NaN root is skipped as well.
      if (!(t > 0.0 && t < 1.0)) continue;
      const double u = 1.0 - t;
      const double x = u * u * u * p0[0] + 3.0 * u * u * t * p1[0] + 3.0 * u * t * t * p2[0] + t * t * t * p3[0];
      const double y = u * u * u * p0[1] + 3.0 * u * u * t * p1[1] + 3.0 * u * t * t * p2[1] + t * t * t * p3[1];
      box.Add(x, y);
    }
  }
}

// Fifteen significant digits turn 0.1 + 0.2, held as 0.30000000000000004, into "0.3". The longest
// such text, with sign, point and exponent, fits the buffer.
std::string FormatNumber(double v) {
  if (v == 0.0) v = 0.0;  // no "-0"
  // Fifteen digits drop the noise of mapping back through the transforms; locale-independent.
  char buffer[40];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
  (void)ec;
  return std::string(buffer, end);
}

}  // namespace

namespace {

// Compares bits, not values: a handle at -0.0 beside an anchor at 0.0 counts as off the anchor, so
// it is stored and nothing is lost by the compact form.
bool OnAnchor(const TNode& n) {
  return std::memcmp(&n.Left, &n.Anchor, sizeof n.Anchor) == 0 && std::memcmp(&n.Right, &n.Anchor, sizeof n.Anchor) == 0;
}

}  // namespace

// Moves from one point a node to three, in the order anchor, left, right, with both handles on the
// anchor, so the shape stays the same. Using the old vector's allocator keeps the points in the
// same memory resource and lets the move take over the buffer.
void TSubpath::KeepHandles() {
  std::pmr::vector<ai::TPointArray> all(FPoints.get_allocator());
  all.reserve(FPoints.size() * 3);
  for (const ai::TPointArray& p : FPoints) all.insert(all.end(), {p, p, p});
  FPoints = std::move(all);
  FCurved = true;
}

// The switch to three points a node must come before the index is worked out, as node i lies at i
// in the straight form and at 3 * i in the curved one. A curved subpath stays curved even when the
// new node has no handles.
void TSubpath::SetNode(std::size_t i, const TNode& node) {
  if (!FCurved && !OnAnchor(node)) KeepHandles();
  if (!FCurved) {
    FPoints[i] = node.Anchor;
    return;
  }
  FPoints[3 * i] = node.Anchor;
  FPoints[3 * i + 1] = node.Left;
  FPoints[3 * i + 2] = node.Right;
}

void TSubpath::AddNode(const TNode& node) {
  if (!FCurved && !OnAnchor(node)) KeepHandles();
  if (FCurved) FPoints.insert(FPoints.end(), {node.Anchor, node.Left, node.Right});
  else FPoints.push_back(node.Anchor);
}

// Unlike SetNode and AddNode this chooses the form afresh, so a curved subpath given only straight
// nodes becomes compact again. An empty range counts as straight.
void TSubpath::AssignNodes(const TNode* first, const TNode* last) {
  FCurved = !std::all_of(first, last, OnAnchor);
  FPoints.clear();
  FPoints.reserve(static_cast<std::size_t>(last - first) * (FCurved ? 3 : 1));
  for (const TNode* n = first; n != last; ++n) {
    if (FCurved) FPoints.insert(FPoints.end(), {n->Anchor, n->Left, n->Right});
    else FPoints.push_back(n->Anchor);
  }
}

void AddSubpathBounds(TBox& box, const TSubpath& s) {
  const std::size_t n = s.Count();
  if (n == 0) return;
  const TNode first = s.Node(0);
  box.Add(first.Anchor[0], first.Anchor[1]);
  // A closed subpath has one segment more, from the last node back to the first, reached by the
  // modulo below. The early return for no nodes keeps n - 1 from wrapping round; an open subpath
  // of one node has no segments and is covered by its first anchor.
  const std::size_t segments = s.Closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const TNode a = s.Node(i);
    const TNode b = s.Node((i + 1) % n);
    if (a.Right == a.Anchor && b.Left == b.Anchor) {
      box.Add(b.Anchor[0], b.Anchor[1]);
    } else {
      AddCubicBounds(box, a.Anchor, a.Right, b.Left, b.Anchor);
    }
  }
}

int TSvgModel::LineOfOffset(std::ptrdiff_t offset) const {
  if (offset < 0 || LineStarts.empty()) return 0;
  auto it = std::upper_bound(LineStarts.begin(), LineStarts.end(), static_cast<std::size_t>(offset));
  return static_cast<int>(it - LineStarts.begin());
}

int TSvgModel::LineOf(pugi::xml_node node) const {
  if (!node) return 0;
  // Nodes whose root is listed here belong to another tree than the file's, so their offsets say
  // nothing about LineStarts; the line recorded for that tree is given instead.
  if (!EntityContentLine.empty()) {
    auto found = EntityContentLine.find(node.root().internal_object());
    if (found != EntityContentLine.end()) return found->second;
  }
  return LineOfOffset(node.offset_debug());
}

namespace {

// The name is fixed at load, so a later change of the working directory does not move the place a
// save without a name writes to. If it cannot be made absolute, it is kept as given.
std::string AbsoluteName(const std::string& fileName) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(fileName, ec);
  return ec ? fileName : absolute.lexically_normal().string();
}

}  // namespace

TSvgLoadResult TSvgModel::Load(const std::string& fileName, std::uint64_t sizeLimit, TSvgOpenFor purpose) {
  FileName = AbsoluteName(fileName);
  ReadingOnly = purpose != TSvgOpenFor::Changing;
  IdsKept = purpose != TSvgOpenFor::Reading;
  TSvgLoadResult result;
  result.File = fileName;
  if (!ReadDocumentFile(fileName, sizeLimit, Buffer, result.Reason)) {
    result.Status = TSvgStatus::FileError;
    return result;
  }
  result = LoadBuffer();
  // LoadBuffer reports the absolute name; the caller gets back the name it passed in.
  result.File = fileName;
  return result;
}

TSvgLoadResult TSvgModel::LoadText(const std::string& fileName, std::string text) {
  FileName = AbsoluteName(fileName);
  Buffer = TPagedText(text);
  text = {};
  TSvgLoadResult result = LoadBuffer();
  result.File = fileName;
  return result;
}

namespace {

// Where each line of text starts. A large file's newlines are looked for in fixed pieces on
// several cores, joined in order.
std::vector<std::size_t> FindLineStarts(std::string_view text) {
  constexpr std::size_t kPiece = std::size_t(4) << 20;
  // Rounds up, so the last piece may be short: 9 MiB makes three pieces of 4, 4 and 1 MiB. Empty
  // text makes none, and the result is then the single start 0.
  const std::size_t pieces = (text.size() + kPiece - 1) / kPiece;
  std::vector<std::vector<std::size_t>> found(pieces);
  ParallelFor(
      pieces,
      [&](std::size_t i) {
        const char* p = text.data() + i * kPiece;
        const char* end = text.data() + std::min(text.size(), (i + 1) * kPiece);
        // A piece owns the newlines inside it, not the lines: a newline on its last byte yields a
        // start that is the first byte of the next piece. Joining the pieces in order therefore
        // still gives a sorted list, which LineOfOffset needs for its binary search.
        while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr) {
          ++p;
          found[i].push_back(static_cast<std::size_t>(p - text.data()));
        }
      },
      1, 1);
  std::size_t count = 1;
  for (const auto& piece : found) count += piece.size();
  std::vector<std::size_t> starts;
  starts.reserve(count);
  starts.push_back(0);
  for (const auto& piece : found) starts.insert(starts.end(), piece.begin(), piece.end());
  return starts;
}

}  // namespace

TSvgLoadResult TSvgModel::LoadBuffer() {
  TSvgLoadResult result;
  result.File = FileName;
  const std::string_view text = Buffer.View();
  // Taken before parsing; WriteText needs it only when the prolog cannot be copied, since a copied
  // prolog carries the mark itself.
  HadBom = text.substr(0, 3) == "\xEF\xBB\xBF";
  LineStarts = FindLineStarts(text);
  // The tree is parsed in place, which overwrites delimiters in the buffer: what a save
  // copies from the file as it was is kept first.
  const TXmlProlog prolog = ScanXmlProlog(text);
  PrologKept = prolog.RootStart != std::string_view::npos;
  if (PrologKept) Prolog.assign(text.substr(0, prolog.RootStart));
  // Only the white space at the very end goes into Epilog. Comments after the root are nodes of
  // the tree, and WriteText prints them before it.
  std::size_t tail = text.size();
  while (tail > 0 && (text[tail - 1] == ' ' || text[tail - 1] == '\t' || text[tail - 1] == '\r' || text[tail - 1] == '\n')) --tail;
  Epilog.assign(text.substr(tail));
  // Raw text in and out: entities, line ends and white space survive a save unchanged.
  const unsigned flags = pugi::parse_cdata | pugi::parse_comments | pugi::parse_declaration |
                         pugi::parse_doctype | pugi::parse_pi | pugi::parse_ws_pcdata;
  // Names and values in the tree point into Buffer from here on, so Buffer has to outlive Xml.
  const pugi::xml_parse_result parsed = Xml.load_buffer_inplace(Buffer.data(), Buffer.size(), flags, pugi::encoding_utf8);
  if (!parsed) {
    result.Status = TSvgStatus::XmlError;
    result.Line = LineOfOffset(parsed.offset);
    result.Reason = std::string("malformed XML: ") + parsed.description();
    return result;
  }
  try {
    LoadTree(*this, prolog);
  } catch (const TLoadFailure& failure) {
    result.Status = failure.Status;
    result.Line = LineOf(failure.Node);
    result.Reason = failure.Reason;
  }
  return result;
}

namespace {

// Hands out memory from blocks of one size and frees nothing until it goes; a request too
// large for a block gets one of its own. Blocks of one size keep the unused tail small.
class TBlockArena final : public std::pmr::memory_resource {
 public:
  ~TBlockArena() override {
    for (void* block : FBlocks) std::free(block);
  }

 private:
  static constexpr std::size_t kBlockBytes = 256 * 1024;

  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    // Rounds the offset up to the alignment, a power of two: 13 with alignment 8 becomes 16.
    // Aligning the offset alone is enough because malloc aligns the block's start for the ordinary
    // types.
    std::size_t start = (FUsed + alignment - 1) & ~(alignment - 1);
    if (FBlock == nullptr || start + bytes > kBlockBytes) {
      // A request over 64 KiB that does not fit gets its own block, and the current block stays
      // open for the small ones that follow. With 200 KiB used, 100 KiB goes to a block of its
      // own, while 60 KiB starts a new shared block and gives up the 56 KiB left in the old one.
      if (bytes > kBlockBytes / 4) return Block(bytes);
      FBlock = static_cast<std::byte*>(Block(kBlockBytes));
      start = 0;
    }
    FUsed = start + bytes;
    return FBlock + start;
  }
  void do_deallocate(void*, std::size_t, std::size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  void* Block(std::size_t bytes) {
    // Room for the pointer is made first, so push_back cannot throw after malloc and lose the
    // block.
    FBlocks.reserve(FBlocks.size() + 1);
    void* block = std::malloc(bytes);
    if (block == nullptr) throw std::bad_alloc();
    FBlocks.push_back(block);
    return block;
  }

  std::vector<void*> FBlocks;
  std::byte* FBlock = nullptr;
  std::size_t FUsed = 0;
};

}  // namespace

// Each arena is held by its own pointer, so the address handed out stays valid as more are added.
// An arena takes no lock: it serves one thread at a time.
std::pmr::memory_resource* TModelArenas::Add() {
  return FArenas.emplace_back(std::make_unique<TBlockArena>()).get();
}

// The shared count lies in the arena beside the geometry. Letting go of the last reference runs
// the destructor but returns no memory, so such pointers must be gone before the arenas are.
std::shared_ptr<TGeometry> TModelArenas::NewGeometry(std::pmr::memory_resource* arena) {
  // The allocator builds the geometry with itself: the points go into the arena too.
  return std::allocate_shared<TGeometry>(std::pmr::polymorphic_allocator<TGeometry>(arena));
}

TItemPtr TModelArenas::NewItem(std::pmr::memory_resource* arena) {
  TItemPtr item(new (arena->allocate(sizeof(TItem), alignof(TItem))) TItem);
  // Tells TItemDelete not to hand this memory to the heap.
  item->InArena = true;
  return item;
}

namespace {

// Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to itself.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Colours that read back the same: components of a kind without them are never read.
bool SameColor(const ai::Color& a, const ai::Color& b) {
  if (a.Kind() != b.Kind()) return false;
  switch (a.Kind()) {
    case ai::TColorKind::RGB:
      return SameBits(a.Red(), b.Red()) && SameBits(a.Green(), b.Green()) && SameBits(a.Blue(), b.Blue());
    case ai::TColorKind::CMYK:
      return SameBits(a.Cyan(), b.Cyan()) && SameBits(a.Magenta(), b.Magenta()) &&
             SameBits(a.Yellow(), b.Yellow()) && SameBits(a.Black(), b.Black());
    default:
      return true;
  }
}

}  // namespace

// Compares only with the colour kept just before, which last carries from call to call: red, red,
// blue, red stores three colours. The pointer is good for as long as the arena.
const ai::Color* TModelArenas::KeepColor(std::pmr::memory_resource* arena, const ai::Color& color,
                                         const ai::Color*& last) {
  if (last == nullptr || !SameColor(*last, color)) {
    static_assert(std::is_trivially_destructible_v<ai::Color>, "arena memory is not destroyed");
    last = new (arena->allocate(sizeof(ai::Color), alignof(ai::Color))) ai::Color(color);
  }
  return last;
}

// Returns same itself when the bits agree, so many items can point at one matrix; it is const
// because changing it would move them all.
const TMatrix* TModelArenas::KeepMatrix(std::pmr::memory_resource* arena, const TMatrix& matrix,
                                        const TMatrix* same) {
  if (same != nullptr && std::memcmp(same, &matrix, sizeof matrix) == 0) return same;
  static_assert(std::is_trivially_destructible_v<TMatrix>, "arena memory is not destroyed");
  return new (arena->allocate(sizeof(TMatrix), alignof(TMatrix))) TMatrix(matrix);
}

// Does for edits what KeepColor does for an arena. Items hold the returned pointer, so a colour
// stays in FEditColors even after another replaces it.
const ai::Color* TSvgModel::EditColor(const ai::Color& color) {
  if (FLastEditColor == nullptr || !SameColor(*FLastEditColor, color)) FLastEditColor = &FEditColors.emplace_back(color);
  return FLastEditColor;
}

// Stores the length in four bytes with the text right behind, so the object itself is one pointer:
// "abc" takes 7 bytes. Empty text takes no memory and leaves the pointer null.
TKeptText TKeptText::Keep(std::pmr::memory_resource* arena, std::string_view text) {
  TKeptText kept;
  if (text.empty()) return kept;
  const auto size = static_cast<std::uint32_t>(text.size());
  char* data = static_cast<char*>(arena->allocate(sizeof size + text.size(), 1));
  std::memcpy(data, &size, sizeof size);
  std::memcpy(data + sizeof size, text.data(), text.size());
  kept.FData = data;
  return kept;
}

std::string_view TKeptText::View() const {
  if (!FData) return {};
  std::uint32_t size;
  // The block was allocated with alignment 1, so the length may lie at an odd address and has to
  // be copied out rather than read through a pointer.
  std::memcpy(&size, FData, sizeof size);
  return {FData + sizeof size, size};
}

void TItemDelete::operator()(TItem* item) const {
  if (item->InArena) item->~TItem();  // its memory goes with the arena
  else delete item;
}

// Without copy, the view is stored as it is, and its characters must last as long as the id list.
void TSvgModel::AddId(std::string_view id, pugi::xml_node element, bool copy) {
  if (copy && !id.empty()) {
    char* kept = static_cast<char*>(FIdCopies.allocate(id.size(), 1));
    std::memcpy(kept, id.data(), id.size());
    id = std::string_view(kept, id.size());
  }
  FIdList.emplace_back(id, element);
}

std::pmr::memory_resource* TSvgModel::AddIdText() {
  return FIdTexts.emplace_back(std::make_unique<std::pmr::monotonic_buffer_resource>()).get();
}

pugi::xml_node TSvgModel::ElementById(std::string_view id) {
  // The index is built on the first lookup and not added to afterwards, so the ids have to be
  // listed before that. When an id occurs twice, the element listed first is found, as emplace
  // leaves an existing key alone.
  if (FIds.empty() && !FIdList.empty()) {
    FIds.reserve(FIdList.size());
    for (const auto& [name, element] : FIdList) FIds.emplace(name, element);
  }
  const auto found = FIds.find(id);
  return found == FIds.end() ? pugi::xml_node() : found->second;
}

TItem* TSvgModel::ItemOf(pugi::xml_node element) {
  // Built on the first call, with a stack of its own so that deep nesting costs no recursion. A
  // skipped item hides its children too. Pushing children in reverse visits them in document
  // order.
  if (FItemOfNode.empty() && Root) {
    FItemOfNode.reserve(ItemCount + 1);
    std::vector<TItem*> stack{Root.get()};
    while (!stack.empty()) {
      TItem* item = stack.back();
      stack.pop_back();
      // What <use> shows is a copy, and paths added since the load have no element of the file.
      if (item->ReadOnly || item->IsNew) continue;
      FItemOfNode.emplace(item->Node.internal_object(), item);
      for (auto it = item->Children.rbegin(); it != item->Children.rend(); ++it) stack.push_back(it->get());
    }
  }
  const auto found = FItemOfNode.find(element.internal_object());
  return found == FItemOfNode.end() ? nullptr : found->second;
}

// Gives the geometry in host coordinates, applying the item's transform once and noting it in
// Mapped; a second pass would transform the points twice. When three items share a geometry, the
// first two to be mapped take copies and the last, then the sole owner, maps the original.
TGeometry& TSvgModel::HostGeometry(TItem& item) {
  if (!item.Mapped) {
    if (!item.Geometry) item.Geometry = std::make_shared<TGeometry>();
    // Geometry no other copy shares is mapped where it lies, in its own memory.
    else if (item.Geometry.use_count() != 1) item.Geometry = std::make_shared<TGeometry>(*item.Geometry);
    const TMatrix& ctm = *item.Ctm;
    // A handle on its anchor maps where the anchor maps: straight subpaths stay straight.
    for (TSubpath& s : *item.Geometry) s.ForEachPoint([&ctm](ai::TPointArray& p) { ctm.Apply(p[0], p[1], p[0], p[1]); });
    item.Mapped = true;
  }
  return *item.Geometry;
}

TBox TSvgModel::Bounds(TItem& item, int sub) {
  // Cached bounds hold while Generation is unchanged. Touch raises it for any edit, which drops
  // the bounds of all items at once, including the groups around the edited one.
  if (sub < 0 && item.BoundsGeneration == Generation) return item.Bounds;
  TBox box;
  switch (item.Kind) {
    case TElementKind::Path:
    case TElementKind::Shape: {
      TGeometry& g = HostGeometry(item);
      if (sub >= 0) {
        // Bounds of a single subpath are not cached; an index past the end gives an empty box.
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
      // Text counts as one point, its x and y carried through the transform; the extent of the
      // letters is not measured. Both start at 0 for the case where the attribute is absent.
      double x = 0, y = 0, ox, oy;
      std::size_t pos = 0;
      ReadSvgNumber(item.Node.attribute("x").value(), pos, x, nullptr);
      pos = 0;
      ReadSvgNumber(item.Node.attribute("y").value(), pos, y, nullptr);
      item.Ctm->Apply(x, y, ox, oy);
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

// Fills the caches Bounds reads, for the selected items and all below them. Leaves that own their
// geometry are done in parallel, everything else afterwards on this thread.
void TSvgModel::PrepareSelectionGeometry() {
  std::vector<TItem*> leaves;
  std::vector<TItem*> open(Selection.begin(), Selection.end());
  while (!open.empty()) {
    TItem* item = open.back();
    open.pop_back();
    switch (item->Kind) {
      case TElementKind::Group:
      case TElementKind::Use:
        for (auto& child : item->Children) open.push_back(child.get());
        break;
      case TElementKind::Text:
        break;
      default:
        // Mapping shared geometry copies or moves it depending on the other copies: done one
        // at a time, on first use.
        if (item->Mapped || !item->Geometry || item->Geometry.use_count() == 1) leaves.push_back(item);
        break;
    }
  }
  // An item selected together with a group that holds it is prepared once.
  std::sort(leaves.begin(), leaves.end());
  leaves.erase(std::unique(leaves.begin(), leaves.end()), leaves.end());
  // Each call writes only to its own item, which is why no item may be listed twice: two threads
  // could otherwise both find it unmapped and transform the same points.
  ParallelFor(leaves.size(), [this, &leaves](std::size_t i) { Bounds(*leaves[i]); });
  // The rest (groups, text, shared geometry) here; afterwards every read only looks up.
  for (TItem* item : Selection) Bounds(*item);
}

// Called before a change is begun, so a refused call leaves the items and the tree as they were.
void TSvgModel::RequireWritable() const {
  if (ReadingOnly) throw ai::AutomationError(kReadingOnlyReason);
}

void TSvgModel::KeepReadingOnly() {
  if (TreeDropped) return;
  TreeDropped = true;
  ReadingOnly = true;
  IdsKept = false;
  // Text is placed by its element's attributes: its bounds are taken while the tree is there.
  // Nothing changes the model from here on, so they stay valid.
  std::vector<TItem*> open;
  if (Root) open.push_back(Root.get());
  while (!open.empty()) {
    TItem* item = open.back();
    open.pop_back();
    if (item->Kind == TElementKind::Text) Bounds(*item);
    // Xml.reset() below frees the nodes, so no item may keep a handle to one.
    item->Node = pugi::xml_node();
    for (auto& child : item->Children) open.push_back(child.get());
  }
  // The tree goes before Buffer, since its strings lie there.
  Xml.reset();
  // Assigning an empty value would keep the memory: swapping gives it back.
  auto drop = [](auto& value) { std::remove_reference_t<decltype(value)>().swap(value); };
  drop(EntityContent);
  drop(EntityContentLine);
  Buffer = TPagedText();
  drop(Prolog);
  drop(Epilog);
  drop(LineStarts);
  drop(FIdList);
  FIdCopies.release();
  drop(FIdTexts);
  drop(FIds);
  drop(FItemOfNode);
}

// Frees the loaded items but keeps the element tree, so that paths can still be added and the
// document saved. Afterwards the active layer is the only item, and it is the root as well.
void TSvgModel::KeepSavingOnly() {
  RequireWritable();
  if (SavingOnly) return;
  // Pending points at items freed below, so their edits are written into the tree first. If this
  // throws, SavingOnly is still false and the items are all there.
  Flush();
  SavingOnly = true;
  // New paths go on the active layer: it stays, alone, with its element and transform.
  TItemPtr layer(new TItem);
  layer->Node = ActiveLayer->Node;
  layer->Kind = ActiveLayer->Kind;
  layer->Type = ActiveLayer->Type;
  layer->IsLayer = ActiveLayer->IsLayer;
  // The matrix may lie in an arena about to go, so it is copied into the model and the new layer
  // points at the copy.
  FSavingLayerCtm = *ActiveLayer->Ctm;
  layer->Ctm = &FSavingLayerCtm;
  auto drop = [](auto& value) { std::remove_reference_t<decltype(value)>().swap(value); };
  drop(Selection);
  drop(DefaultSelection);
  drop(FItemOfNode);
  // Items in an arena still get their destructors run, so the tree is taken down while the arenas
  // exist. The new layer comes from the heap and survives both.
  Root.reset();
  Arenas = TModelArenas();
  Root = std::move(layer);
  ActiveLayer = Root.get();
  ++Generation;
}

void TSvgModel::Touch(TItem& item, bool geometry) {
  RequireWritable();
  if (item.ReadOnly) throw ai::AutomationError("the item is shown through <use> and cannot be changed");
  ++Generation;
  Modified = true;
  if (geometry) item.GeometryDirty = true;
  else item.StyleDirty = true;
  // An item is queued once however often it changes; the two dirty flags add up until Flush writes
  // it.
  if (!item.Queued) {
    item.Queued = true;
    Pending.push_back(&item);
  }
}

TItem& TSvgModel::AddPathItem(bool compound) {
  RequireWritable();
  TMatrix inverse;
  // Flush has to map the points back through this transform, so a layer where that is impossible
  // is refused before anything is added to the tree.
  if (!ActiveLayer->Ctm->Inverse(inverse)) {
    throw ai::AutomationError("the active layer's transform cannot be inverted");
  }
  // The layer is an SVG element: a path in its namespace takes its prefix.
  pugi::xml_node node = ActiveLayer->Node.append_child(WithPrefixOf(ActiveLayer->Node, "path").c_str());
  // The same paint as Fill and Stroke below, so the element is right even if its style is never
  // touched. The path data stays empty until Flush.
  node.append_attribute("style") = "fill:none;stroke:#000000";
  node.append_attribute("d") = "";
  TItemPtr item(new TItem);
  item->Parent = ActiveLayer;
  item->Node = node;
  item->Kind = TElementKind::Path;
  item->Type = compound ? ai::aiCompoundPath : ai::aiPath;
  item->IsNew = true;
  item->Ctm = ActiveLayer->Ctm;
  item->Fill = EditColor(ai::Color::MakeNone());
  item->Stroke = EditColor(ai::Color::MakeRGB(0, 0, 0));
  item->Geometry = std::make_shared<TGeometry>();
  // Points added to a new path are in host coordinates already; without this HostGeometry would
  // apply the layer's transform to them.
  item->Mapped = true;
  TItem& ref = *item;
  ActiveLayer->Children.push_back(std::move(item));
  ++ItemCount;
  Touch(ref, true);
  return ref;
}

// Writes to the style attribute because a property there overrides a presentation attribute such
// as fill="red". If the name occurs more than once, all of its entries get the value, so it does
// not matter which one a reader takes.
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

// Writes queued edits into the element tree. If a transform cannot be inverted, the throw leaves
// Pending whole; items already written have their flags cleared, so the next call passes over
// them.
void TSvgModel::Flush() {
  for (TItem* item : Pending) {
    if (item->GeometryDirty) {
      TMatrix inverse;
      if (!item->Ctm->Inverse(inverse)) throw ai::AutomationError("the item's transform cannot be inverted");
      std::string d;
      // Takes a host point back to the item's own coordinates, since the element keeps its
      // transform attribute and a viewer applies it again.
      auto point = [&](const ai::TPointArray& p) {
        double x, y;
        inverse.Apply(p[0], p[1], x, y);
        d += FormatNumber(x);
        d += ' ';
        d += FormatNumber(y);
      };
      for (const TSubpath& s : HostGeometry(*item)) {
        const std::size_t n = s.Count();
        if (n == 0) continue;
        if (!d.empty()) d += ' ';
        // An open line from (0,0) to (10,5) under an identity transform becomes "M 0 0 L 10 5"; a
        // closed triangle becomes "M 0 0 L 10 0 L 0 10 Z".
        d += "M ";
        point(s.Node(0).Anchor);
        const std::size_t segments = s.Closed ? n : n - 1;
        for (std::size_t i = 0; i < segments; ++i) {
          const TNode a = s.Node(i);
          const TNode b = s.Node((i + 1) % n);
          // True only for the segment from the last node to the first, which only closed subpaths
          // have. If it is curved it is written in full, and Z then only marks the closing.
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
      // Edited points may no longer form a rectangle or ellipse, so the element becomes a path,
      // "s:rect" turning into "s:path". The old shape's attributes go, as they would mean nothing
      // on a path.
      if (item->Kind == TElementKind::Shape) {
        node.set_name(WithPrefixOf(node, "path").c_str());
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
      FormatColor(*item->Fill, fill);
      FormatColor(*item->Stroke, stroke);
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

// The text handed on to a new file in whole pieces as it is made, so that the saved document is
// never held whole in memory; after a failed write the rest is dropped.
class TFileWriter final : public pugi::xml_writer {
 public:
  explicit TFileWriter(TAtomicFile& file) : FFile(file) { FPiece.reserve(kPiece); }
  void write(const void* data, std::size_t size) override {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0 && FOk) {
      // Fills the piece exactly to its limit before handing it on: with 0.75 MiB held, 1.5 MiB
      // more sends two whole pieces and leaves 0.25 MiB for Finish.
      const std::size_t take = std::min(size, kPiece - FPiece.size());
      FPiece.append(bytes, take);
      bytes += take;
      size -= take;
      if (FPiece.size() == kPiece) Hand();
    }
  }
  // The last piece written; false when a write failed.
  bool Finish() {
    if (FOk && !FPiece.empty()) Hand();
    return FOk;
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;
  void Hand() {
    // Once a write fails, FOk stays false: write and Finish both test it first, so a later piece
    // cannot follow a gap.
    FOk = FFile.Write(FPiece);
    FPiece.clear();
  }
  TAtomicFile& FFile;
  std::string FPiece;
  bool FOk = true;
};

}  // namespace

// Returns an empty string when nothing stands in the way. The checks are needed because a rename
// asks for write permission on the folder, not on the file it replaces, so a read-only file would
// be replaced without an error.
std::string ReplaceProblem(const std::string& target) {
  struct stat st {};
  // A target that does not exist is no problem; other causes of failure show when the new file is
  // created.
  if (::stat(target.c_str(), &st) != 0) return std::string();
  if (S_ISDIR(st.st_mode)) return "cannot write " + target + ": it is a folder";
  if (IsSpecialFile(target)) return "cannot write " + target + ": it is not a regular file";
  if (IsWriteProtected(target))
    return "cannot write " + target + ": the file is read-only";
  return std::string();
}

void TSvgModel::WriteText(pugi::xml_writer& writer) {
  const unsigned flags = pugi::format_raw | pugi::format_no_declaration | pugi::format_no_escapes;
  // What lies outside the root element (declaration, doctype, comments and the white space
  // between them) is copied from the file as it was; the tree keeps no white space there.
  pugi::xml_node root = Xml.document_element();
  // The parser's offset for an element is that of its name, one past the "<". With a prolog of 39
  // bytes the root's name must be at 40; otherwise the kept prolog does not match the tree, and
  // the whole document is printed from the tree instead.
  if (PrologKept && root.offset_debug() == static_cast<std::ptrdiff_t>(Prolog.size()) + 1) {
    writer.write(Prolog.data(), Prolog.size());
    root.print(writer, "", flags, pugi::encoding_utf8);
    for (pugi::xml_node n = root.next_sibling(); n; n = n.next_sibling()) n.print(writer, "", flags, pugi::encoding_utf8);
    writer.write(Epilog.data(), Epilog.size());
  } else {
    Xml.save(writer, "", flags | (HadBom ? pugi::format_write_bom : 0u), pugi::encoding_utf8);
  }
}

// Queued edits are written to the tree first, as WriteText sees only the tree. Modified is left
// alone, because nothing has reached a file.
std::string TSvgModel::Text() {
  RequireWritable();
  Flush();
  TStringWriter writer;
  WriteText(writer);
  // A member of a local object is not moved by itself on return; without std::move the whole
  // document would be copied.
  return std::move(writer.Text);
}

bool TSvgModel::Save(const std::string& fileName, std::string& reason) {
  const std::string target = fileName.empty() ? FileName : fileName;
  reason = ReplaceProblem(target);
  if (!reason.empty()) return false;
  RequireWritable();
  Flush();

  TAtomicFile file(target);
  bool written = file.IsOpen();
  if (written) {
    TFileWriter writer(file);
    WriteText(writer);
    written = writer.Finish();
  }
  // Commit is reached only after a complete write, so a partial document is not put in the
  // target's place. The failed step then chooses the message.
  if (!written || !file.Commit(true)) {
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
  // A copy saved under another name leaves the document modified, since its own file still lacks
  // the changes.
  if (target == FileName) Modified = false;
  return true;
}

}  // namespace vexa::svg
