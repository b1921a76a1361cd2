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

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string Lower(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the arguments of "name(a, b, ...)" as numbers, each optionally followed by '%'.
bool ReadFunctionArguments(std::string_view inner, std::vector<double>& values,
                           std::vector<bool>& percent) {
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

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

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
    i = semi;
  }
  return out;
}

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

bool ParseTransform(std::string_view text, TMatrix& out, std::string& reason) {
  const double pi = 3.14159265358979323846;
  TMatrix total;
  std::size_t pos = 0;
  while (true) {
    SkipSeparators(text, pos);
    if (pos >= text.size()) break;
    std::size_t nameEnd = pos;
    while (nameEnd < text.size() && std::isalpha(static_cast<unsigned char>(text[nameEnd]))) ++nameEnd;
    const std::string_view name = text.substr(pos, nameEnd - pos);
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
    std::vector<double> v;
    std::size_t ip = 0;
    while (true) {
      SkipSeparators(inner, ip);
      if (ip >= inner.size()) break;
      double x = 0;
      std::string why;
      if (!ReadSvgNumber(inner, ip, x, &why)) {
        reason = "bad number in transform" + (why.empty() ? std::string() : ": " + why);
        return false;
      }
      v.push_back(x);
    }
    TMatrix m;
    const std::size_t n = v.size();
    if (name == "matrix" && n == 6) {
      m = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (name == "translate" && (n == 1 || n == 2)) {
      m.E = v[0];
      m.F = n == 2 ? v[1] : 0.0;
    } else if (name == "scale" && (n == 1 || n == 2)) {
      m.A = v[0];
      m.D = n == 2 ? v[1] : v[0];
    } else if (name == "rotate" && (n == 1 || n == 3)) {
      const double a = v[0] * pi / 180.0;
      const double c = std::cos(a), s = std::sin(a);
      m = {c, s, -s, c, 0, 0};
      if (n == 3) {
        const TMatrix to{1, 0, 0, 1, v[1], v[2]};
        const TMatrix back{1, 0, 0, 1, -v[1], -v[2]};
        m = to * m * back;
      }
    } else if (name == "skewX" && n == 1) {
      m.C = std::tan(v[0] * pi / 180.0);
    } else if (name == "skewY" && n == 1) {
      m.B = std::tan(v[0] * pi / 180.0);
    } else {
      reason = "unknown transform '" + std::string(name) + "' with " + std::to_string(n) + " arguments";
      return false;
    }
    total = total * m;
  }
  for (double x : {total.A, total.B, total.C, total.D, total.E, total.F}) {
    if (!std::isfinite(x) || std::fabs(x) > kMaxSvgNumber) {
      reason = "transform out of range";
      return false;
    }
  }
  out = total;
  return true;
}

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
    if (hex.size() != 3 && hex.size() != 6) return false;
    for (std::size_t i = 0; i < hex.size(); ++i) {
      d[i] = HexValue(hex[i]);
      if (d[i] < 0) return false;
    }
    if (hex.size() == 3) {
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
  const auto* it = std::lower_bound(begin, end, lower, [](const TNamedColor& a, const std::string& b) {
    return std::strcmp(a.Name, b.c_str()) < 0;
  });
  if (it != end && lower == it->Name) {
    out = ai::Color::MakeRGB(it->R, it->G, it->B);
    return true;
  }
  return false;
}

std::vector<std::pair<std::string, std::string>> ParseStyleAttribute(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t semi = text.find(';', pos);
    if (semi == std::string_view::npos) semi = text.size();
    const std::string_view decl = text.substr(pos, semi - pos);
    const std::size_t colon = decl.find(':');
    if (colon != std::string_view::npos) {
      std::string name = Lower(Trim(decl.substr(0, colon)));
      std::string_view value = Trim(decl.substr(colon + 1));
      const std::size_t important = value.find("!important");
      if (important != std::string_view::npos) value = Trim(value.substr(0, important));
      if (!name.empty()) pairs.emplace_back(std::move(name), std::string(value));
    }
    pos = semi + 1;
  }
  return pairs;
}

std::string FormatStyleAttribute(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) out += ';';
    out += name;
    out += ':';
    out += value;
  }
  return out;
}

bool FormatColor(const ai::Color& color, std::string& out) {
  char buffer[160];
  switch (color.Kind()) {
    case ai::TColorKind::None:
      out = "none";
      return true;
    case ai::TColorKind::RGB: {
      auto byte = [](double v) {
        return static_cast<int>(std::clamp<std::int64_t>(vexa::Round(v), 0, 255));
      };
      std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", byte(color.Red()), byte(color.Green()),
                    byte(color.Blue()));
      out = buffer;
      return true;
    }
    case ai::TColorKind::CMYK: {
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

bool ParseLength(std::string_view text, double& value, TLengthUnit& unit, std::string& reason) {
  text = Trim(text);
  std::size_t pos = 0;
  std::string why;
  if (!ReadSvgNumber(text, pos, value, &why)) {
    reason = why.empty() ? "not a length: \"" + std::string(text) + "\"" : why;
    return false;
  }
  const std::string suffix = Lower(Trim(text.substr(pos)));
  if (suffix.empty()) unit = TLengthUnit::None;
  else if (suffix == "px") unit = TLengthUnit::Px;
  else if (suffix == "pt") unit = TLengthUnit::Pt;
  else if (suffix == "pc") unit = TLengthUnit::Pc;
  else if (suffix == "mm") unit = TLengthUnit::Mm;
  else if (suffix == "cm") unit = TLengthUnit::Cm;
  else if (suffix == "in") unit = TLengthUnit::In;
  else if (suffix == "%") unit = TLengthUnit::Percent;
  else {
    reason = "unknown unit \"" + suffix + "\"";
    return false;
  }
  return true;
}

double PointsPerUnit(TLengthUnit unit) {
  switch (unit) {
    case TLengthUnit::None:
    case TLengthUnit::Px: return 0.75;
    case TLengthUnit::Pt: return 1.0;
    case TLengthUnit::Pc: return 12.0;
    case TLengthUnit::Mm: return 72.0 / 25.4;
    case TLengthUnit::Cm: return 72.0 / 2.54;
    case TLengthUnit::In: return 72.0;
    case TLengthUnit::Percent: return 0.0;
  }
  return 0.0;
}

}  // namespace vexa::svg
