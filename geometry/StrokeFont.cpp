// A small single-stroke font for cutting or plotting labels.
#include <array>
#include <cctype>
#include <string_view>

#include "geometry/ShapesClass.h"

namespace vexa {

namespace {

// One character: advance width in grid units and up to three strokes.
// Grid: x 0..9, y -9..9, baseline 0, capitals 9 high; a stroke is a run of
// x digit, y digit pairs, a negative y written as '-' and its digit.
struct TGlyph {
  // The character this glyph draws. AddPathText matches it only when it is exactly one char long,
  // so an entry with any other length is never selected.
  std::string_view s;
  std::int32_t Width;
  // Slots a glyph does not use stay empty views. They parse to no points and AddPathText skips
  // them.
  std::array<std::string_view, 3> nodes;
};

// Shared by g and y. It parses to (5, 6), (5, -2), (4, -3), (2, -3), (1, -2), so the stroke runs
// below the baseline.
constexpr std::string_view DescenderTail = "565-24-32-31-2";

// Built on the first call and then shared by reference. The array size must follow the number of
// entries: too many do not compile, while missing ones become blank glyphs that match nothing.
const std::array<TGlyph, 73>& GlyphTable() {
  static const std::array<TGlyph, 73> table = {{
      {"0", 7, {"201118295968615020"}},
      {"1", 5, {"163930"}},
      {"2", 7, {"18295968661060"}},
      {"3", 7, {"18295968665535556461502011"}},
      {"4", 7, {"391262", "5055"}},
      {"5", 7, {"691915556461502011"}},
      {"6", 7, {"59291811205061645515"}},
      {"7", 7, {"196920"}},
      {"8", 7, {"25161829596866552514112050616455"}},
      {"9", 7, {"65251618295968615020"}},
      {"A", 7, {"1016396960", "1464"}},
      {"B", 7, {"10195968665515", "5564615010"}},
      {"C", 7, {"6859291811205061"}},
      {"D", 7, {"10194967624010"}},
      {"E", 7, {"69191060", "1555"}},
      {"F", 7, {"691910", "1555"}},
      {"G", 7, {"68592918112050616444"}},
      {"H", 7, {"1019", "6069", "1565"}},
      {"I", 5, {"1939", "2920", "1030"}},
      {"J", 7, {"595140201112"}},
      {"K", 7, {"1910", "6914", "3660"}},
      {"L", 7, {"191060"}},
      {"M", 8, {"1019457970"}},
      {"N", 7, {"10196069"}},
      {"O", 7, {"201118295968615020"}},
      {"P", 7, {"10195968655414"}},
      {"Q", 7, {"201118295968615020", "427-1"}},
      {"R", 7, {"10195968655414", "3460"}},
      {"S", 7, {"685929181626556461502011"}},
      {"T", 7, {"0969", "3930"}},
      {"U", 7, {"191120506169"}},
      {"V", 8, {"194079"}},
      {"W", 8, {"1920466079"}},
      {"X", 7, {"1960", "1069"}},
      {"Y", 8, {"194579", "4540"}},
      {"Z", 7, {"19691060"}},
      {"a", 6, {"5650", "5546261511204051"}},
      {"b", 6, {"1910", "1526465551402011"}},
      {"c", 6, {"5546261511204051"}},
      {"d", 6, {"5950", "5546261511204051"}},
      {"e", 6, {"13535546261511204051"}},
      {"f", 6, {"5849392820", "1646"}},
      {"g", 6, {"5546261511204051", DescenderTail}},
      {"h", 6, {"1910", "1526465550"}},
      {"i", 3, {"1610", "1819"}},
      {"j", 5, {"363-22-31-3", "3839"}},
      {"k", 6, {"1910", "5612", "2350"}},
      {"l", 4, {"191120"}},
      {"m", 8, {"1610", "1526364540", "4556667570"}},
      {"n", 6, {"1610", "1526465550"}},
      {"o", 6, {"201115264655514020"}},
      {"p", 6, {"161-3", "1526465551402011"}},
      {"q", 6, {"565-3", "5546261511204051"}},
      {"r", 6, {"1610", "143656"}},
      {"s", 6, {"554626151423435251402011"}},
      {"t", 5, {"29213040", "1646"}},
      {"u", 6, {"1611204051", "5650"}},
      {"v", 6, {"163056"}},
      {"w", 8, {"1620446076"}},
      {"x", 6, {"1650", "1056"}},
      {"y", 6, {"1611204051", DescenderTail}},
      {"z", 6, {"16561050"}},
      {".", 3, {"1011"}},
      {"!", 3, {"1913", "1110"}},
      {" ", 5, {""}},
      {",", 3, {"101-1"}},
      {"=", 6, {"1353", "1555"}},
      {"+", 6, {"1454", "3236"}},
      {"-", 6, {"1454"}},
      {"/", 6, {"1059"}},
      {"*", 6, {"1256", "1652", "3137"}},
      {"", 0, {""}},
      {"%", 8, {"1178", "171829394847362617", "414253637271605041"}},
  }};
  return table;
}

// Anything but a digit counts as 0. The cast matters because isdigit is undefined for negative
// char values.
inline std::int32_t DigitOf(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 0;
}

// The grid points of one stroke; a single character left at the end is ignored.
TNodeSimpleArr ParseStroke(std::string_view s) {
  TNodeSimpleArr points;
  std::size_t i = 0;
  // A point needs at least two characters. For example, "101-1" gives (1, 0) and then (1, -1),
  // using two and three characters.
  while (i + 1 < s.size()) {
    const std::int32_t gx = DigitOf(s[i]);
    std::int32_t gy = 0;
    if (std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
      gy = s[i + 1] - '0';
      i += 2;
    } else {
      // A sign with no digit after it ends the stroke; the points already read are kept.
      if (i + 2 >= s.size()) break;
      gy = -DigitOf(s[i + 2]);
      i += 3;
    }
    points.push_back(TNodeSimple{static_cast<double>(gx), static_cast<double>(gy)});
  }
  return points;
}

}  // namespace

void TVexaOneCurve::AddPathText(const std::string& text, double Size, double Left, double Bottom) {
  const std::array<TGlyph, 73>& table = GlyphTable();
  // Capitals are 9 grid units high, so Size 18 makes one unit 2 mm and a glyph of width 7 advances
  // the pen 14 mm.
  const double unit = Size / 9;
  double x = Left;
  double y = Bottom;
  for (const char ch : text) {
    // Only a carriage return starts a new line, 15 units lower. A line feed has no glyph and is
    // skipped below, so "\r\n" moves down once and a lone "\n" not at all.
    if (ch == '\r') {
      x = Left;
      y = y - 15 * unit;
      continue;
    }
    const TGlyph* glyph = nullptr;
    for (const TGlyph& g : table) {
      if (g.s.size() == 1 && g.s[0] == ch) {
        glyph = &g;
        break;
      }
    }
    // Unknown characters leave no gap, since the pen does not advance. The text is matched byte by
    // byte, so this includes each byte of a multi-byte UTF-8 character.
    if (!glyph) continue;
    for (std::string_view stroke : glyph->nodes) {
      TNodeSimpleArr pts = ParseStroke(stroke);
      if (pts.size() < 2) continue;
      for (TNodeSimple& p : pts) p = TNodeSimple{x + p.X * unit, y + p.Y * unit};
      // The count passed is the index of the last node, hence size minus one. Scale is 1 because
      // the points are already in millimetres.
      AddPolyLineFromNodesArray(pts, static_cast<std::int32_t>(pts.size()) - 1, 1);
    }
    // Runs even when no stroke was drawn, so a blank glyph still takes up its width.
    x = x + glyph->Width * unit;
  }
}

}  // namespace vexa
