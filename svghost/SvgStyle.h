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

// Parses a transform list, in SVG's syntax or CSS's (matrix, translate[X|Y], scale[X|Y], rotate,
// skew[X|Y], with angle units, absolute length units and percentages for scales, or "none");
// false with a reason.
bool ParseTransform(std::string_view text, TMatrix& out, std::string& reason);

// Parses a paint or colour value. current is the value of currentColor. False when the text
// is not a colour (the caller then treats the property as not given).
bool ParseColor(std::string_view text, const ai::Color& current, ai::Color& out);

// Splits a style attribute into (property, value) pairs in order, both trimmed; a value keeps
// its "!important" (see TakeImportant).
std::vector<std::pair<std::string, std::string>> ParseStyleAttribute(std::string_view text);
// Writes pairs back as "a:b;c:d".
std::string FormatStyleAttribute(const std::vector<std::pair<std::string, std::string>>& pairs);

// A colour as an SVG paint value (#rrggbb, device-cmyk(...), none); Other kinds give false.
bool FormatColor(const ai::Color& color, std::string& out);

// What a length is measured against.
enum class TLengthBase { Absolute, Percent, Font, RootFont, ViewportWidth, ViewportHeight, ViewportMin, ViewportMax };

// A length as written: Value units of Factor each. Absolute: Factor is points per unit
// (0.75 for px and for a plain number); otherwise the fraction of the base per unit.
struct TLength {
  double Value = 0;
  TLengthBase Base = TLengthBase::Absolute;
  double Factor = 0.75;
};

// Parses "12.5mm", "2em", "50%" and every other CSS length; false with a reason for a
// malformed number or an unknown unit.
bool ParseLength(std::string_view text, TLength& out, std::string& reason);

// What relative lengths are measured against, in user units (px).
struct TLengthContext {
  double PercentBase = 0;
  double FontSize = 16;
  double RootFontSize = 16;
  double PageWidth = 0;
  double PageHeight = 0;
};
// A length in user units: absolute units at 96 px per inch, the others from the context.
double LengthInUserUnits(const TLength& length, const TLengthContext& context);

// Trims SVG white space.
std::string_view Trim(std::string_view text);
// Replaces the five XML entities and character references; the document keeps raw text.
std::string UnescapeXml(std::string_view text);

}  // namespace vexa::svg
