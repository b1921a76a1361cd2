// Writes an SVG document of sign lettering: rows of glyph-like paths with straight and curved
// parts, some compound paths with counters, a few colours. Deterministic for a given seed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vexa::bench {

// A small portable generator (the standard distributions differ between libraries).
class TSplitMix {
 public:
  explicit TSplitMix(std::uint64_t seed) : FState(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // In [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t FState;
};

// How the glyphs are written: compact (short numbers, the colour on each row's group), or the
// way a drawing program writes text converted to paths (a style on every path, numbers with six
// decimals), which is three times as many bytes for the same geometry.
enum class TLetteringStyle { Compact, DrawingProgram };

namespace detail {

// The path data with every number written with six decimals (arc flags stay 0 or 1).
inline std::string WithSixDecimals(const char* d) {
  std::string out;
  char number[64];
  char command = 0;
  int argument = 0;
  while (*d) {
    char* end = nullptr;
    const double v = (*d == '-' || *d == '.' || (*d >= '0' && *d <= '9')) ? std::strtod(d, &end) : 0;
    if (end && end != d) {
      const bool flag = (command == 'A' || command == 'a') && (argument % 7 == 3 || argument % 7 == 4);
      std::snprintf(number, sizeof number, flag ? "%.0f" : "%.6f", v);
      out += number;
      d = end;
      ++argument;
    } else {
      if (*d != ' ' && *d != ',') {
        command = *d;
        argument = 0;
      }
      out += *d++;
    }
  }
  return out;
}

}  // namespace detail

// Writes count glyphs to fileName; false when the file cannot be written.
inline bool WriteLettering(const std::string& fileName, long count, std::uint64_t seed,
                           TLetteringStyle style = TLetteringStyle::Compact) {
  FILE* f = std::fopen(fileName.c_str(), "wb");
  if (!f) return false;
  TSplitMix rng(seed);
  const long perRow = 100;
  const long rows = (count + perRow - 1) / perRow;
  const double glyph = 10.0, gap = 2.0, line = 16.0;
  const double width = perRow * (glyph + gap) + 20, height = rows * line + 20;
  static const char* colours[] = {"#d01010", "#1040c0", "black", "device-cmyk(0 0.2 1 0)"};
  const bool compact = style == TLetteringStyle::Compact;
  std::fprintf(f,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" "
               "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
               "width=\"%gmm\" height=\"%gmm\" viewBox=\"0 0 %g %g\">\n"
               "<g inkscape:groupmode=\"layer\" id=\"lettering\" inkscape:label=\"Lettering\">\n",
               width, height, width, height);
  long written = 0;
  char d[1024];
  for (long r = 0; r < rows && written < count; ++r) {
    const char* colour = colours[rng.Below(4)];
    if (compact) {
      std::fprintf(f, "<g id=\"row%ld\" fill=\"%s\" transform=\"translate(10 %g)\">\n", r, colour, 10 + r * line);
    } else {
      std::fprintf(f, "<g id=\"row%ld\" transform=\"translate(10 %g)\">\n", r, 10 + r * line);
    }
    for (long c = 0; c < perRow && written < count; ++c, ++written) {
      const double x = c * (glyph + gap);
      const double j = rng.Unit() * 0.5;  // a little jitter so no two glyphs are equal
      bool evenodd = false;
      switch (rng.Below(4)) {
        case 0:  // "O": outer and inner contour, a compound path with a counter
          evenodd = true;
          std::snprintf(d, sizeof d,
                        "M %g 0 C %g 0 %g 3 %g 7 C %g 11 %g 14 %g 14 "
                        "C %g 14 %g 11 %g 7 C %g 3 %g 0 %g 0 Z M %g 3 C %g 3 %g 5 %g 7 C %g 9 %g 11 %g 11 "
                        "C %g 11 %g 9 %g 7 C %g 5 %g 3 %g 3 Z",
                        x + 5, x + 8 + j, x + 10, x + 10, x + 10, x + 8, x + 5, x + 2, x, x, x, x + 2 - j, x + 5,
                        x + 5, x + 6.5, x + 7, x + 7, x + 7, x + 6.5, x + 5, x + 3.5, x + 3, x + 3, x + 3,
                        x + 3.5 + j, x + 5);
          break;
        case 1:  // "L": straight parts only
          std::snprintf(d, sizeof d, "M %g 0 H %g V %g H %g V 14 H %g Z", x, x + 3 + j, 11 - j, x + 9, x);
          break;
        case 2:  // "S": curves and a quadratic
          std::snprintf(d, sizeof d,
                        "M %g 2 C %g 0 %g 0 %g 3 S %g 6 %g 7 Q %g 9 %g 12 "
                        "C %g 14 %g 14 %g 12 L %g 11 C %g 12 %g 12 %g 11 S %g 8 %g 7 Q %g 6 %g 3 "
                        "C %g -1 %g -1 %g 1 Z",
                        x + 9, x + 7, x + 2, x + 1, x + 4, x + 6, x + 9 + j, x + 8, x + 6, x + 2, x, x + 2,
                        x + 4, x + 6, x + 7, x + 4, x + 2, x + 1 - j, x + 2, x + 4, x + 7, x + 10);
          break;
        default:  // "D": a straight stem and a bowl with an arc, with a counter
          std::snprintf(d, sizeof d, "M %g 0 H %g A 6 7 0 0 1 %g 14 H %g Z M %g 3 V 11 H %g A 3.5 4 0 0 0 %g 3 Z",
                        x, x + 4 + j, x + 4 + j, x, x + 3, x + 4, x + 4);
          break;
      }
      if (compact) {
        std::fprintf(f, "<path id=\"g%ld\"%s d=\"%s\"/>\n", written, evenodd ? " fill-rule=\"evenodd\"" : "", d);
      } else {
        std::fprintf(f,
                     "<path style=\"fill:%s;fill-opacity:1;fill-rule:%s;stroke:none;stroke-width:0.264583\" "
                     "d=\"%s\" id=\"path%ld\"/>\n",
                     colour, evenodd ? "evenodd" : "nonzero", detail::WithSixDecimals(d).c_str(), written);
      }
    }
    std::fprintf(f, "</g>\n");
  }
  std::fprintf(f, "</g>\n</svg>\n");
  return std::fclose(f) == 0;
}

}  // namespace vexa::bench
