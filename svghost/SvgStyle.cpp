// Presentation values of SVG.
#include "svghost/SvgStyle.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "geometry/NumberRules.h"
#include "svghost/ColorNames.h"
#include "svghost/PathData.h"

namespace vexa::svg {

namespace {

// Turns the text of SVG attributes into transforms, colours, lengths and style pairs, and turns
// colours and style pairs back into text. The parsers that can fail return false and hand their
// result out through a reference. ParseTransform reads a list of functions, gives each to
// TransformFunction with its arguments and units still apart, and multiplies the matrices in
// written order. ParseLength keeps a number beside its unit's base and factor, and
// LengthInUserUnits resolves that later, once font and page sizes are known. Transform arguments
// go through ParseLength too, so both share one table of units. Nothing is kept between calls.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Changes ASCII letters only and does not depend on the locale, so the bytes of multi-byte UTF-8
// characters pass through as they are.
std::string Lower(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

// Gives -1 for a character that is no hex digit; callers must test for it before using the value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the arguments of "name(a, b, ...)" as numbers, each optionally followed by '%'.
bool ReadFunctionArguments(std::string_view inner, std::vector<double>& values,
                           std::vector<bool>& percent) {
  // values and percent grow together, so index i in one belongs to index i in the other. An empty
  // list is accepted with no values; the caller checks the count.
  std::size_t pos = 0;
  while (true) {
    SkipSeparators(inner, pos);
    if (pos >= inner.size()) break;
    double v = 0;
    if (!ReadSvgNumber(inner, pos, v, nullptr)) return false;
    bool pct = false;
    if (pos < inner.size() && inner[pos] == '%') {
      pct = true;
      ++pos;
    }
    values.push_back(v);
    percent.push_back(pct);
  }
  return true;
}

}  // namespace

// The result is a view into the caller's text, so it is valid only as long as that text. Text of
// white space alone gives an empty view.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Decodes in a single pass: "&amp;lt;" becomes "&lt;" and is not decoded again. A reference that
// is not understood stays in the output as written, since only its '&' is copied here and the
// characters after it follow in later rounds.
std::string UnescapeXml(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const std::size_t semi = text.find(';', i);
    // A ';' more than 12 characters on is taken as unrelated to this '&'. The longest reference
    // needed, such as "&#x10FFFF;", is well within that.
    if (semi == std::string_view::npos || semi - i > 12) {
      out += text[i];
      continue;
    }
    const std::string_view name = text.substr(i + 1, semi - i - 1);
    unsigned long code = 0;
    bool known = true;
    if (name == "amp") code = '&';
    else if (name == "lt") code = '<';
    else if (name == "gt") code = '>';
    else if (name == "quot") code = '"';
    else if (name == "apos") code = '\'';
    else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      // The number must use up all the digits, so "&#12z;" is refused, as are an empty number,
      // zero and anything above 0x10FFFF, the last Unicode code point.
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      known = ec == std::errc() && p == digits.data() + digits.size() && code > 0 && code <= 0x10FFFF;
    } else {
      known = false;
    }
    if (!known) {
      out += text[i];
      continue;
    }
    // UTF-8 encoding of the code point.
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
    // Moves to the ';', which the loop's own step then passes.
    i = semi;
  }
  return out;
}

// False when the matrix cannot be inverted or the result overflows; in the second case out has
// already been written, so use it only on true. out must be another object than this matrix,
// because its fields are written while ours are still being read. Example: A = D = 2, E = 10, the
// rest 0, gives det 4, A = D = 0.5 and E = -20 / 4 = -5.
bool TMatrix::Inverse(TMatrix& out) const {
  const double det = A * D - B * C;
  if (det == 0.0 || !std::isfinite(det)) return false;
  out.A = D / det;
  out.B = -B / det;
  out.C = -C / det;
  out.D = A / det;
  out.E = (C * F - D * E) / det;
  out.F = (B * E - A * F) / det;
  return std::isfinite(out.A) && std::isfinite(out.B) && std::isfinite(out.C) &&
         std::isfinite(out.D) && std::isfinite(out.E) && std::isfinite(out.F);
}

namespace {

// One argument of a transform function: a number and the unit written after it.
struct TTransformArgument {
  double Value = 0;
  // Kept as text because its meaning depends on the function: "%" suits scale but not rotate.
  std::string Unit;  // lower case, empty when none
};

// The argument as an angle in degrees; false for a unit that is not an angle.
bool AsDegrees(const TTransformArgument& a, double& out) {
  // A bare number counts as degrees. 100grad gives 90 and 0.25turn also gives 90.
  const double pi = 3.14159265358979323846;
  if (a.Unit.empty() || a.Unit == "deg") out = a.Value;
  else if (a.Unit == "rad") out = a.Value * 180.0 / pi;
  else if (a.Unit == "grad") out = a.Value * 0.9;
  else if (a.Unit == "turn") out = a.Value * 360.0;
  else return false;
  return true;
}

// The argument as a length in user units; false for a unit that needs more than the text.
bool AsUserUnits(const TTransformArgument& a, double& out) {
  if (a.Unit.empty()) {
    out = a.Value;
    return true;
  }
  TLength length;
  std::string reason;
  // Only the unit is looked up, behind a dummy zero. Percentages and units based on the font or
  // the page are refused, because no TLengthContext is at hand here.
  if (!ParseLength("0" + a.Unit, length, reason) || length.Base != TLengthBase::Absolute) return false;
  // Factor is in points and a user unit is 0.75 points, so 1in is 72 / 0.75 = 96 units. The px
  // case skips the arithmetic to return the number without rounding.
  out = length.Factor == 0.75 ? a.Value : a.Value * length.Factor / 0.75;
  return true;
}

// The argument as a scale factor (a number or a percentage).
bool AsFactor(const TTransformArgument& a, double& out) {
  if (a.Unit.empty()) out = a.Value;
  else if (a.Unit == "%") out = a.Value / 100.0;
  else return false;
  return true;
}

// One transform function; false with a reason when its name, arguments or units do not fit.
bool TransformFunction(const std::string& name, const std::vector<TTransformArgument>& v, TMatrix& m,
                       std::string& reason) {
  const double pi = 3.14159265358979323846;
  const std::size_t n = v.size();
  // Arguments left out stay 0, which is what translate and skew with one argument rely on for the
  // other axis.
  double a[6] = {0, 0, 0, 0, 0, 0};
  // Converts arguments from up to, but not including, to, and stops at the last one given. It
  // stores each at its own index in a, so rotate can read an angle first and lengths after it.
  auto all = [&](bool (*convert)(const TTransformArgument&, double&), std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < n; ++i) {
      if (!convert(v[i], a[i])) return false;
    }
    return true;
  };
  bool ok = true;
  if (name == "matrix" && n == 6) {
    for (std::size_t i = 0; i < 6; ++i) {
      // matrix takes plain numbers only; a unit on one of the six makes the whole function fail.
      ok = ok && v[i].Unit.empty();
      a[i] = v[i].Value;
    }
    m = {a[0], a[1], a[2], a[3], a[4], a[5]};
  } else if (name == "translate" && (n == 1 || n == 2)) {
    ok = all(AsUserUnits, 0, n);
    // Only the fields this function sets are written; the others keep what the caller's fresh
    // matrix holds.
    m.E = a[0];
    m.F = a[1];
  } else if ((name == "translatex" || name == "translatey") && n == 1) {
    ok = all(AsUserUnits, 0, 1);
    (name == "translatex" ? m.E : m.F) = a[0];
  } else if (name == "scale" && (n == 1 || n == 2)) {
    ok = all(AsFactor, 0, n);
    m.A = a[0];
    // A single factor scales both axes, unlike translate, where the missing one is 0.
    m.D = n == 2 ? a[1] : a[0];
  } else if ((name == "scalex" || name == "scaley") && n == 1) {
    ok = all(AsFactor, 0, 1);
    (name == "scalex" ? m.A : m.D) = a[0];
  } else if (name == "rotate" && (n == 1 || n == 3)) {
    ok = all(AsDegrees, 0, 1) && all(AsUserUnits, 1, n);
    const double r = a[0] * pi / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    m = {c, s, -s, c, 0, 0};
    if (n == 3) {
      const TMatrix to{1, 0, 0, 1, a[1], a[2]};
      const TMatrix back{1, 0, 0, 1, -a[1], -a[2]};
      // Rotation about a point: shift that point to the origin, rotate, shift it back. With
      // rotate(90 10 0) the point (10, 0) stays where it is.
      m = to * m * back;
    }
  } else if ((name == "skewx" || name == "skewy") && n == 1) {
    ok = all(AsDegrees, 0, 1);
    (name == "skewx" ? m.C : m.B) = std::tan(a[0] * pi / 180.0);
  } else if (name == "skew" && (n == 1 || n == 2)) {
    ok = all(AsDegrees, 0, n);
    m.C = std::tan(a[0] * pi / 180.0);
    m.B = std::tan(a[1] * pi / 180.0);
  } else {
    reason = "unknown transform '" + name + "' with " + std::to_string(n) + " arguments";
    return false;
  }
  // The conversion result is checked once here for every branch, so m may hold partial values when
  // false is returned.
  if (!ok) reason = "a unit that transform '" + name + "' cannot use";
  return ok;
}

}  // namespace

// Text with no functions gives the default matrix, as "none" does. out is written only on success.
// Names are lowered first, so "translateX" and "translatex" are the same function.
bool ParseTransform(std::string_view text, TMatrix& out, std::string& reason) {
  TMatrix total;
  std::size_t pos = 0;
  if (Lower(Trim(text)) == "none") {
    out = total;
    return true;
  }
  while (true) {
    SkipSeparators(text, pos);
    if (pos >= text.size()) break;
    std::size_t nameEnd = pos;
    while (nameEnd < text.size() && std::isalpha(static_cast<unsigned char>(text[nameEnd]))) ++nameEnd;
    const std::string name = Lower(text.substr(pos, nameEnd - pos));
    pos = nameEnd;
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    if (name.empty() || pos >= text.size() || text[pos] != '(') {
      reason = "malformed transform";
      return false;
    }
    const std::size_t close = text.find(')', pos);
    if (close == std::string_view::npos) {
      reason = "transform without ')'";
      return false;
    }
    const std::string_view inner = text.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    std::vector<TTransformArgument> v;
    std::size_t ip = 0;
    while (true) {
      SkipSeparators(inner, ip);
      if (ip >= inner.size()) break;
      TTransformArgument arg;
      std::string why;
      if (!ReadSvgNumber(inner, ip, arg.Value, &why)) {
        reason = "bad number in transform" + (why.empty() ? std::string() : ": " + why);
        return false;
      }
      // The unit is whatever letters or '%' directly follow the number, as in "45deg"; whether it
      // fits is left to TransformFunction.
      const std::size_t unitStart = ip;
      while (ip < inner.size() && (std::isalpha(static_cast<unsigned char>(inner[ip])) || inner[ip] == '%')) ++ip;
      arg.Unit = Lower(inner.substr(unitStart, ip - unitStart));
      v.push_back(std::move(arg));
    }
    TMatrix m;
    if (!TransformFunction(name, v, m, reason)) return false;
    // The order matters: each new function goes on the right, so in "translate(10) scale(2)" the
    // translation is not scaled.
    total = total * m;
  }
  // Checked on the product, since functions that are each in range can multiply to a value that is
  // not. The finite test comes along because a NaN would pass the size comparison.
  for (double x : {total.A, total.B, total.C, total.D, total.E, total.F}) {
    if (!std::isfinite(x) || std::fabs(x) > kMaxSvgNumber) {
      reason = "transform out of range";
      return false;
    }
  }
  out = total;
  return true;
}

// current is what "currentColor" stands for. On false, out is left untouched, so a caller may set
// its default beforehand.
bool ParseColor(std::string_view text, const ai::Color& current, ai::Color& out) {
  text = Trim(text);
  if (text.empty()) return false;
  if (text.substr(0, 4) == "url(") {
    // Gradients and patterns, with or without a fallback.
    out = ai::Color::MakeOther();
    return true;
  }
  const std::string lower = Lower(text);
  if (lower == "none") {
    out = ai::Color::MakeNone();
    return true;
  }
  if (lower == "currentcolor") {
    out = current;
    return true;
  }
  if (lower[0] == '#') {
    const std::string_view hex = std::string_view(lower).substr(1);
    int d[6];
    // The length is checked before the loop, which keeps the index within d.
    if (hex.size() != 3 && hex.size() != 6) return false;
    for (std::size_t i = 0; i < hex.size(); ++i) {
      d[i] = HexValue(hex[i]);
      if (d[i] < 0) return false;
    }
    if (hex.size() == 3) {
      // A single digit stands for itself doubled, and 17 * d is 16 * d + d: "#f80" gives 255, 136,
      // 0.
      out = ai::Color::MakeRGB(d[0] * 17, d[1] * 17, d[2] * 17);
    } else {
      out = ai::Color::MakeRGB(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]);
    }
    return true;
  }
  const std::size_t paren = lower.find('(');
  if (paren != std::string::npos) {
    if (lower.back() != ')') return false;
    const std::string name(Trim(std::string_view(lower).substr(0, paren)));
    std::vector<double> v;
    std::vector<bool> pct;
    if (!ReadFunctionArguments(std::string_view(lower).substr(paren + 1, lower.size() - paren - 2), v, pct)) {
      return false;
    }
    // The alpha of rgba() does not matter to a knife.
    if ((name == "rgb" && v.size() == 3) || (name == "rgba" && v.size() == 4)) {
      double c[3];
      for (int i = 0; i < 3; ++i) {
        // Percentages are of 255, so 50% gives 127.5; fractions are passed on, not rounded here.
        c[i] = pct[i] ? v[i] * 255.0 / 100.0 : v[i];
        c[i] = std::clamp(c[i], 0.0, 255.0);
      }
      out = ai::Color::MakeRGB(c[0], c[1], c[2]);
      return true;
    }
    if (name == "device-cmyk" && v.size() >= 4) {
      // Fractions 0..1 or percentages; the interface counts 0..100.
      double c[4];
      for (int i = 0; i < 4; ++i) {
        // 0.5 and 50% both give 50. FormatColor writes the fraction form, so its output reads back
        // through this branch.
        c[i] = pct[i] ? v[i] : v[i] * 100.0;
        c[i] = std::clamp(c[i], 0.0, 100.0);
      }
      out = ai::Color::MakeCMYK(c[0], c[1], c[2], c[3]);
      return true;
    }
    return false;
  }
  const auto* begin = std::begin(kNamedColors);
  const auto* end = std::end(kNamedColors);
  // A binary search: kNamedColors must stay sorted by strcmp and hold lower-case names, or names
  // will be missed.
  const auto* it = std::lower_bound(begin, end, lower, [](const TNamedColor& a, const std::string& b) {
    return std::strcmp(a.Name, b.c_str()) < 0;
  });
  if (it != end && lower == it->Name) {
    out = ai::Color::MakeRGB(it->R, it->G, it->B);
    return true;
  }
  return false;
}

// Pairs keep their written order, and repeated names are all kept, so choosing between them is the
// caller's task. Names are lowered, values keep their case. A declaration without a colon or a
// name is dropped, while one with an empty value stays.
std::vector<std::pair<std::string, std::string>> ParseStyleAttribute(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!text.empty()) pairs.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), ';')) + 1);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t semi = text.find(';', pos);
    if (semi == std::string_view::npos) semi = text.size();
    const std::string_view decl = text.substr(pos, semi - pos);
    // Splits at the first colon, so later colons remain part of the value.
    const std::size_t colon = decl.find(':');
    if (colon != std::string_view::npos) {
      std::string name = Lower(Trim(decl.substr(0, colon)));
      const std::string_view value = Trim(decl.substr(colon + 1));
      if (!name.empty()) pairs.emplace_back(std::move(name), std::string(value));
    }
    pos = semi + 1;
  }
  return pairs;
}

std::string FormatStyleAttribute(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    // The separator goes before every pair but the first, so there is no trailing ';'. Values are
    // written as given, without escaping.
    if (!out.empty()) out += ';';
    out += name;
    out += ':';
    out += value;
  }
  return out;
}

// False for a colour with no text form here, such as the one ParseColor makes from "url(...)"; out
// is then unchanged.
bool FormatColor(const ai::Color& color, std::string& out) {
  char buffer[160];
  switch (color.Kind()) {
    case ai::TColorKind::None:
      out = "none";
      return true;
    case ai::TColorKind::RGB: {
      auto byte = [](double v) {
        // Clamping after rounding keeps each channel to two hex digits: 255, 128, 0 gives
        // "#ff8000".
        return static_cast<int>(std::clamp<std::int64_t>(vexa::Round(v), 0, 255));
      };
      std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", byte(color.Red()), byte(color.Green()),
                    byte(color.Blue()));
      out = buffer;
      return true;
    }
    case ai::TColorKind::CMYK: {
      // Ink amounts run 0..100 in the colour but 0..1 in the text, so 50 is written as 0.5.
      auto part = [](double v) { return std::clamp(v, 0.0, 100.0) / 100.0; };
      std::snprintf(buffer, sizeof buffer, "device-cmyk(%.6g %.6g %.6g %.6g)", part(color.Cyan()),
                    part(color.Magenta()), part(color.Yellow()), part(color.Black()));
      out = buffer;
      return true;
    }
    case ai::TColorKind::Other:
      break;
  }
  return false;
}

// Reads the number and classifies its unit without resolving it. White space before the unit is
// accepted and case is ignored. An unknown unit returns false with out.Value already overwritten.
bool ParseLength(std::string_view text, TLength& out, std::string& reason) {
  text = Trim(text);
  std::size_t pos = 0;
  std::string why;
  if (!ReadSvgNumber(text, pos, out.Value, &why)) {
    reason = why.empty() ? "not a length: \"" + std::string(text) + "\"" : why;
    return false;
  }
  std::string suffix = Lower(Trim(text.substr(pos)));
  // Every unit of CSS; the font metrics the host does not have are approximated from the
  // font size, and the viewport is the page.
  static const struct {
    const char* Name;
    TLengthBase Base;
    // For absolute units the points in one unit; for the rest the share of their base, so "50%" is
    // kept as 50 with 0.01.
    double Factor;
  } units[] = {
      {"", TLengthBase::Absolute, 0.75}, {"px", TLengthBase::Absolute, 0.75},
      {"pt", TLengthBase::Absolute, 1.0}, {"pc", TLengthBase::Absolute, 12.0},
      {"mm", TLengthBase::Absolute, 72.0 / 25.4}, {"cm", TLengthBase::Absolute, 72.0 / 2.54},
      {"q", TLengthBase::Absolute, 72.0 / 101.6}, {"in", TLengthBase::Absolute, 72.0},
      {"%", TLengthBase::Percent, 0.01},
      {"em", TLengthBase::Font, 1.0}, {"ex", TLengthBase::Font, 0.5}, {"ch", TLengthBase::Font, 0.5},
      {"cap", TLengthBase::Font, 0.7}, {"ic", TLengthBase::Font, 1.0}, {"lh", TLengthBase::Font, 1.2},
      {"rem", TLengthBase::RootFont, 1.0}, {"rex", TLengthBase::RootFont, 0.5},
      {"rch", TLengthBase::RootFont, 0.5}, {"rcap", TLengthBase::RootFont, 0.7},
      {"ric", TLengthBase::RootFont, 1.0}, {"rlh", TLengthBase::RootFont, 1.2},
      {"vw", TLengthBase::ViewportWidth, 0.01}, {"vi", TLengthBase::ViewportWidth, 0.01},
      {"vh", TLengthBase::ViewportHeight, 0.01}, {"vb", TLengthBase::ViewportHeight, 0.01},
      {"vmin", TLengthBase::ViewportMin, 0.01}, {"vmax", TLengthBase::ViewportMax, 0.01},
  };
  // The small, large and dynamic viewports are all the page.
  std::string_view unit = suffix;
  // Drops the size prefix so that "svw", "lvw" and "dvw" all match "vw". Testing for the 'v' keeps
  // other units that begin with these letters whole.
  if (unit.size() >= 3 && (unit[0] == 's' || unit[0] == 'l' || unit[0] == 'd') && unit[1] == 'v') unit.remove_prefix(1);
  for (const auto& u : units) {
    if (unit == u.Name) {
      out.Base = u.Base;
      out.Factor = u.Factor;
      return true;
    }
  }
  reason = "unknown unit \"" + suffix + "\"";
  return false;
}

// The sizes in context must be in user units already, as only absolute lengths are converted from
// points. For example 2em at font size 16 gives 32, and 10vmin on a page of 200 by 300 gives 10 *
// 0.01 * 200 = 20.
double LengthInUserUnits(const TLength& length, const TLengthContext& context) {
  switch (length.Base) {
    case TLengthBase::Absolute:
      // Skips multiplying and dividing by 0.75 for px and bare numbers, which could change the
      // last bits of the value.
      return length.Factor == 0.75 ? length.Value : length.Value * length.Factor / 0.75;
    case TLengthBase::Percent: return length.Value * length.Factor * context.PercentBase;
    case TLengthBase::Font: return length.Value * length.Factor * context.FontSize;
    case TLengthBase::RootFont: return length.Value * length.Factor * context.RootFontSize;
    case TLengthBase::ViewportWidth: return length.Value * length.Factor * context.PageWidth;
    case TLengthBase::ViewportHeight: return length.Value * length.Factor * context.PageHeight;
    case TLengthBase::ViewportMin: return length.Value * length.Factor * std::min(context.PageWidth, context.PageHeight);
    case TLengthBase::ViewportMax: return length.Value * length.Factor * std::max(context.PageWidth, context.PageHeight);
  }
  return length.Value;
}

}  // namespace vexa::svg
