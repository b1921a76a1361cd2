// Presentation values of SVG: colours (CSS names, #rgb, rgb(), device-cmyk()), the style
// attribute, transforms and lengths with units.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/Automation.h"

namespace vexa::svg {

// An affine map: x' = A x + C y + E, y' = B x + D y + F.
struct TMatrix {
  double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;
  // This map applied after other.
  TMatrix operator*(const TMatrix& other) const {
    return {A * other.A + C * other.B, B * other.A + D * other.B,
            A * other.C + C * other.D, B * other.C + D * other.D,
            A * other.E + C * other.F + E, B * other.E + D * other.F + F};
  }
  void Apply(double x, double y, double& ox, double& oy) const {
    ox = A * x + C * y + E;
    oy = B * x + D * y + F;
  }
  // False when the map cannot be inverted.
  bool Inverse(TMatrix& out) const;
};

// Parses a transform list (matrix, translate, scale, rotate, skewX, skewY); false with a reason.
bool ParseTransform(std::string_view text, TMatrix& out, std::string& reason);

// Parses a paint or colour value. current is the value of currentColor. False when the text
// is not a colour (the caller then treats the property as not given).
bool ParseColor(std::string_view text, const ai::Color& current, ai::Color& out);

// Splits a style attribute into (property, value) pairs in order, both trimmed.
std::vector<std::pair<std::string, std::string>> ParseStyleAttribute(std::string_view text);
// Writes pairs back as "a:b;c:d".
std::string FormatStyleAttribute(const std::vector<std::pair<std::string, std::string>>& pairs);

// A colour as an SVG paint value (#rrggbb, device-cmyk(...), none); Other kinds give false.
bool FormatColor(const ai::Color& color, std::string& out);

// Units of a length.
enum class TLengthUnit { None, Px, Pt, Pc, Mm, Cm, In, Percent };
// Parses "12.5mm" and friends; false with a reason for a malformed number or an unknown unit.
bool ParseLength(std::string_view text, double& value, TLengthUnit& unit, std::string& reason);
// Points per unit (px and none at 96 per inch); 0 for Percent.
double PointsPerUnit(TLengthUnit unit);

// Trims SVG white space.
std::string_view Trim(std::string_view text);
// Replaces the five XML entities and character references; the document keeps raw text.
std::string UnescapeXml(std::string_view text);

}  // namespace vexa::svg
