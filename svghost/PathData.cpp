// Strict SVG path data parser.
#include "svghost/PathData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace vexa::svg {

namespace {

// Turns SVG path text into calls on a sink, in a single pass with no intermediate list.
// ParsePathData owns the position in the text and the drawing state; it reads arguments with
// ReadSvgNumber and ReadFlag, makes coordinates absolute, and reduces each segment to a line or
// cubic. Arcs go through ArcToCubics, which also relies on SamePlace. The readers take the
// position by reference and advance it past what they accept, so each step starts where the last
// one stopped. An error ends the parse at once with an offset and a reason.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipSpaces(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
}

}  // namespace

// One comma at most is taken, so for "1,,2" the position stops on the second comma and the caller
// can report it.
void SkipSeparators(std::string_view text, std::size_t& pos) {
  SkipSpaces(text, pos);
  if (pos < text.size() && text[pos] == ',') {
    ++pos;
    SkipSpaces(text, pos);
  }
}

bool SamePlace(double ax, double ay, double bx, double by) {
  // Far above the rounding of a few thousand additions, far below anything a knife can cut.
  constexpr double kRelative = 1e-12;
  // The tolerance scales with the larger coordinate: near 1000 it is 1e-9. Zero therefore matches
  // only zero, and the comparison must be <= so that two zeros count as equal.
  auto same = [](double a, double b) { return std::fabs(a - b) <= kRelative * std::max(std::fabs(a), std::fabs(b)); };
  return same(ax, bx) && same(ay, by);
}

// Matches on the wording of the reason, so the texts set in ReadSvgNumber must keep "out of range"
// and "too large" or such numbers will be classed as ordinary errors.
bool IsAbsurdNumberReason(std::string_view reason) {
  return reason.find("out of range") != std::string_view::npos || reason.find("too large") != std::string_view::npos;
}

bool ReadSvgNumber(std::string_view text, std::size_t& pos, double& value, std::string* reason) {
  // Works on a copy of the position, so a failed read leaves both pos and value as they were.
  std::size_t p = pos;
  SkipSpaces(text, p);
  const std::size_t start = p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  // The sign is kept out of the digits because std::from_chars accepts no leading plus; it is
  // applied to the magnitude at the end.
  const std::size_t digitsStart = p;
  bool mantissa = false;
  // With very many digits this wraps around, which does no harm: beyond 15 digits the value is not
  // used and the text is converted again.
  std::uint64_t significand = 0;  // exact while digits <= 15
  int digits = 0;
  int fraction = 0;
  while (p < text.size() && IsDigit(text[p])) {
    significand = significand * 10 + static_cast<std::uint64_t>(text[p] - '0');
    ++digits;
    ++p;
    mantissa = true;
  }
  // Only one point belongs to a number, so ".5.5" ends here after ".5" and the next call reads the
  // second ".5".
  if (p < text.size() && text[p] == '.') {
    ++p;
    while (p < text.size() && IsDigit(text[p])) {
      significand = significand * 10 + static_cast<std::uint64_t>(text[p] - '0');
      ++digits;
      ++fraction;
      ++p;
      mantissa = true;
    }
  }
  if (!mantissa) {
    // The reason stays empty when there was no sign or point at all. ParsePathData uses that to
    // tell a missing number from a malformed one.
    if (p != start && reason) *reason = "a sign or point without digits";
    return false;
  }
  // An exponent only counts when digits follow it ("1e" ends the number before the "e").
  bool exponent = false;
  if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
    // Looks ahead with a second index, so that p stays before the "e" if no digits follow.
    std::size_t q = p + 1;
    if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
    if (q < text.size() && IsDigit(text[q])) {
      while (q < text.size() && IsDigit(text[q])) ++q;
      p = q;
      exponent = true;
    }
  }
  double magnitude = 0.0;
  // Example: "12.50" gives significand 1250 and fraction 2, so 1250 / 100 = 12.5. The limit of 15
  // digits also keeps fraction inside the table of powers.
  if (!exponent && digits <= 15) {
    // Both operands are exact doubles, so the one rounded division gives the correctly
    // rounded value, as the full conversion does.
    static constexpr double kPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    magnitude = static_cast<double>(significand) / kPowersOfTen[fraction];
  } else {
    auto [end, ec] = std::from_chars(text.data() + digitsStart, text.data() + p, magnitude,
                                     std::chars_format::general);
    // from_chars reports the same error for too large and too small and leaves magnitude
    // unchanged, so the sign of the exponent decides: "1e-400" becomes 0, "1e400" is refused.
    if (ec == std::errc::result_out_of_range) {
      // Underflow to zero is harmless; overflow is not.
      bool overflow = true;
      for (std::size_t i = digitsStart; i < p; ++i) {
        if (text[i] == 'e' || text[i] == 'E') {
          overflow = !(i + 1 < p && text[i + 1] == '-');
          break;
        }
      }
      if (!overflow) {
        magnitude = 0.0;
        ec = std::errc();
        end = text.data() + p;
      }
    }
    if (ec != std::errc() || end != text.data() + p || !std::isfinite(magnitude)) {
      if (reason) *reason = "number out of range";
      return false;
    }
  }
  // The limit itself is allowed: 1e10 passes and 2e10 is refused. The sign plays no part, since
  // magnitude is still unsigned here.
  if (magnitude > kMaxSvgNumber) {
    if (reason) *reason = "number too large";
    return false;
  }
  value = negative ? -magnitude : magnitude;
  pos = p;
  return true;
}

void ArcToCubics(TPathSink& sink, double x0, double y0, double rx, double ry, double angleDeg,
                 bool largeArc, bool sweep, double x, double y) {
  // Equal end points leave the centre undetermined, so this must come before the centre is
  // computed.
  if (SamePlace(x0, y0, x, y)) return;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (rx == 0.0 || ry == 0.0) {
    sink.lineTo(x, y);
    return;
  }
  const double pi = 3.14159265358979323846;
  const double phi = angleDeg * pi / 180.0;
  const double cosPhi = std::cos(phi);
  const double sinPhi = std::sin(phi);
  // Half the chord, turned into the axes of the ellipse. In that frame the two end points are
  // (x1p, y1p) and its negative, which is why theta2 below uses the negated values.
  const double dx2 = (x0 - x) / 2.0;
  const double dy2 = (y0 - y) / 2.0;
  const double x1p = cosPhi * dx2 + sinPhi * dy2;
  const double y1p = -sinPhi * dx2 + cosPhi * dy2;
  // Above 1 the ellipse is too small to reach both end points, and both radii grow by the square
  // root. Example: end points 20 apart with radii 5 give 100 / 25 = 4, so the radii double to 10.
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1.0) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  const double rx2 = rx * rx;
  const double ry2 = ry * ry;
  const double num = rx2 * ry2 - rx2 * (y1p * y1p) - ry2 * (x1p * x1p);
  const double den = rx2 * (y1p * y1p) + ry2 * (x1p * x1p);
  // After scaling, num should be zero but may round to slightly below it; the test keeps a
  // negative value out of the square root and places the centre at the middle of the chord.
  double coef = den > 0.0 && num > 0.0 ? std::sqrt(num / den) : 0.0;
  // Two ellipses of this size pass through both points; the sign picks the centre that fits the
  // pair of flags.
  if (largeArc == sweep) coef = -coef;
  const double cxp = coef * rx * y1p / ry;
  const double cyp = -coef * ry * x1p / rx;
  const double cx = cosPhi * cxp - sinPhi * cyp + (x0 + x) / 2.0;
  const double cy = sinPhi * cxp + cosPhi * cyp + (y0 + y) / 2.0;
  const double theta1 = std::atan2((y1p - cyp) / ry, (x1p - cxp) / rx);
  const double theta2 = std::atan2((-y1p - cyp) / ry, (-x1p - cxp) / rx);
  // atan2 gives angles between -pi and pi, so the difference may run the wrong way round. Example:
  // from 170 to -170 degrees is -340, and with sweep set a full turn is added to give 20.
  double delta = theta2 - theta1;
  if (!sweep && delta > 0.0) delta -= 2.0 * pi;
  if (sweep && delta < 0.0) delta += 2.0 * pi;
  // Has to precede the piece count, since converting a NaN or infinite value to int is undefined.
  if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) ||
      !std::isfinite(ry)) {
    // Radii so small that their squares vanish: the arc degenerates to its chord.
    sink.lineTo(x, y);
    return;
  }
  // The small subtraction stops rounding from adding a piece: a half turn stays at 2. An arc of
  // 100 degrees gives 1.11, rounded up to 2 pieces of 50 degrees.
  int pieces = static_cast<int>(std::ceil(std::fabs(delta) / (pi / 2.0) - 1e-9));
  if (pieces < 1) pieces = 1;
  const double step = delta / pieces;
  // Length of the control handles on a unit circle for one piece; about 0.5523 for a quarter turn.
  // It takes the sign of step, so arcs in either direction use the same formulas.
  const double alpha = 4.0 / 3.0 * std::tan(step / 4.0);
  // Takes a point of the unit circle to the ellipse: scaled by the radii, rotated by phi, moved to
  // the centre.
  auto map = [&](double u, double v, double& px, double& py) {
    px = cx + rx * cosPhi * u - ry * sinPhi * v;
    py = cy + rx * sinPhi * u + ry * cosPhi * v;
  };
  double a1 = theta1;
  for (int i = 0; i < pieces; ++i) {
    const double a2 = i + 1 == pieces ? theta1 + delta : theta1 + step * (i + 1);
    const double c1 = std::cos(a1), s1 = std::sin(a1);
    const double c2 = std::cos(a2), s2 = std::sin(a2);
    double p1x, p1y, p2x, p2y, ex, ey;
    map(c1 - alpha * s1, s1 + alpha * c1, p1x, p1y);
    map(c2 + alpha * s2, s2 - alpha * c2, p2x, p2y);
    // The last piece ends on the given point itself, not on a computed one, so the path joins the
    // next segment without a rounding gap.
    if (i + 1 == pieces) {
      ex = x;
      ey = y;
    } else {
      map(c2, s2, ex, ey);
    }
    sink.curveTo(p1x, p1y, p2x, p2y, ex, ey);
    a1 = a2;
  }
}

namespace {

// Expects an upper case letter. Zero means either Z or an unknown command, so the caller has to
// test for Z separately.
int ArgumentCount(char command) {
  switch (command) {
    case 'M': case 'L': case 'T': return 2;
    case 'H': case 'V': return 1;
    case 'C': return 6;
    case 'S': case 'Q': return 4;
    case 'A': return 7;
    default: return 0;
  }
}

// Takes a single character, so flags may be run together: in "0110" the flags are 0 and 1 and the
// number 10 follows.
bool ReadFlag(std::string_view text, std::size_t& pos, bool& flag) {
  SkipSpaces(text, pos);
  if (pos < text.size() && (text[pos] == '0' || text[pos] == '1')) {
    flag = text[pos] == '1';
    ++pos;
    return true;
  }
  return false;
}

}  // namespace

TPathDataResult ParsePathData(std::string_view data, TPathSink& sink) {
  TPathDataResult result;
  // Fills the shared result and returns a copy of it, so an error can leave the parser in one
  // statement.
  auto fail = [&](std::size_t offset, std::string reason) {
    result.Ok = false;
    result.Offset = offset;
    result.Reason = std::move(reason);
    return result;
  };
  double cx = 0, cy = 0;       // current point
  double sx = 0, sy = 0;       // start of the subpath
  double qx = 0, qy = 0;       // last quadratic control (for T)
  double kx = 0, ky = 0;       // last cubic second control (for S)
  char previous = 0;           // previous command, upper case
  bool open = false;           // a subpath is started and not yet closed
  bool started = false;        // a moveto has been seen
  std::size_t pos = 0;
  SkipSpaces(data, pos);
  char command = 0;
  while (pos < data.size()) {
    const std::size_t commandPos = pos;
    const char c = data[pos];
    bool explicitCommand = false;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      // Clearing bit 0x20 turns an ASCII letter into upper case, which the range test above makes
      // valid here.
      const char upper = static_cast<char>(c & ~0x20);
      if (ArgumentCount(upper) == 0 && upper != 'Z') return fail(pos, std::string("unknown command '") + c + "'");
      command = c;
      explicitCommand = true;
      ++pos;
    } else if (command == 0) {
      return fail(pos, "path data must begin with a moveto");
    } else if (command == 'Z' || command == 'z') {
      // Besides being an error, this guards the loop: a repeated Z reads no arguments, so without
      // it the position would not move on.
      return fail(pos, "numbers after a closepath");
    }
    const char upper = static_cast<char>(command & ~0x20);
    const bool relative = command != upper;
    // Reports commandPos because pos is already past the letter. started is set only by a moveto.
    if (!started && upper != 'M') return fail(commandPos, "path data must begin with a moveto");
    if (upper == 'Z') {
      // A Z directly after another Z sends nothing to the sink.
      if (open || previous != 'Z') sink.closePath();
      open = false;
      // Relative commands after the closepath count from the start of the subpath: "M10 10 l5 0 z
      // l0 5" ends at (10, 15).
      cx = sx;
      cy = sy;
      previous = 'Z';
      SkipSpaces(data, pos);
      continue;
    }
    // For an arc, slots 3 and 4 stay unused because the flags are kept apart; the end point is in
    // slots 5 and 6.
    double a[7] = {0, 0, 0, 0, 0, 0, 0};
    bool flags[2] = {false, false};
    const int count = ArgumentCount(upper);
    for (int i = 0; i < count; ++i) {
      // A comma may stand between arguments but not right after the command letter, so "L,5 5"
      // fails with a missing number.
      if (i > 0 || !explicitCommand) SkipSeparators(data, pos);
      else SkipSpaces(data, pos);
      std::string reason;
      if (upper == 'A' && (i == 3 || i == 4)) {
        if (!ReadFlag(data, pos, flags[i - 3])) return fail(pos, "an arc flag must be 0 or 1");
        continue;
      }
      if (!ReadSvgNumber(data, pos, a[i], &reason)) {
        if (reason.empty()) reason = std::string("missing number for '") + command + "'";
        return fail(pos, reason);
      }
    }
    // After a closepath a drawing command starts a new subpath at the old start point.
    if (upper != 'M' && !open) {
      // Sent only after all arguments have been read, so a faulty command leaves no stray moveto
      // in the sink.
      sink.moveTo(sx, sy);
      open = true;
    }
    switch (upper) {
      case 'M': {
        // The current point begins at (0, 0), so a relative moveto at the very start acts as an
        // absolute one.
        const double x = relative ? cx + a[0] : a[0];
        const double y = relative ? cy + a[1] : a[1];
        sink.moveTo(x, y);
        cx = sx = x;
        cy = sy = y;
        started = open = true;
        // Further pairs are implicit linetos.
        command = relative ? 'l' : 'L';
        previous = 'M';
        break;
      }
      case 'L': case 'H': case 'V': {
        double x = cx, y = cy;
        if (upper == 'L') { x = relative ? cx + a[0] : a[0]; y = relative ? cy + a[1] : a[1]; }
        if (upper == 'H') x = relative ? cx + a[0] : a[0];
        if (upper == 'V') y = relative ? cy + a[0] : a[0];
        sink.lineTo(x, y);
        cx = x;
        cy = y;
        previous = 'L';
        break;
      }
      case 'C': case 'S': {
        double x1, y1, x2, y2, x, y;
        if (upper == 'C') {
          x1 = relative ? cx + a[0] : a[0];
          y1 = relative ? cy + a[1] : a[1];
          x2 = relative ? cx + a[2] : a[2];
          y2 = relative ? cy + a[3] : a[3];
          x = relative ? cx + a[4] : a[4];
          y = relative ? cy + a[5] : a[5];
        } else {
          // Mirrors the last control point in the current point: at (10, 0) with the last control
          // at (8, 3) it becomes (12, -3). After anything but C or S the control is the current
          // point.
          if (previous == 'C') { x1 = 2.0 * cx - kx; y1 = 2.0 * cy - ky; } else { x1 = cx; y1 = cy; }
          x2 = relative ? cx + a[0] : a[0];
          y2 = relative ? cy + a[1] : a[1];
          x = relative ? cx + a[2] : a[2];
          y = relative ? cy + a[3] : a[3];
        }
        sink.curveTo(x1, y1, x2, y2, x, y);
        kx = x2;
        ky = y2;
        cx = x;
        cy = y;
        previous = 'C';
        break;
      }
      case 'Q': case 'T': {
        double qx1, qy1, x, y;
        if (upper == 'Q') {
          qx1 = relative ? cx + a[0] : a[0];
          qy1 = relative ? cy + a[1] : a[1];
          x = relative ? cx + a[2] : a[2];
          y = relative ? cy + a[3] : a[3];
        } else {
          // Reflects only after Q or T, which both store previous as 'Q'; otherwise the control
          // falls on the current point and the curve is a straight line.
          if (previous == 'Q') { qx1 = 2.0 * cx - qx; qy1 = 2.0 * cy - qy; } else { qx1 = cx; qy1 = cy; }
          x = relative ? cx + a[0] : a[0];
          y = relative ? cy + a[1] : a[1];
        }
        // The cubic with controls two thirds of the way to the quadratic control is the same curve.
        sink.curveTo(cx + 2.0 / 3.0 * (qx1 - cx), cy + 2.0 / 3.0 * (qy1 - cy),
                     x + 2.0 / 3.0 * (qx1 - x), y + 2.0 / 3.0 * (qy1 - y), x, y);
        // Keeps the quadratic control, not the raised cubic ones, because a following T reflects
        // the quadratic one.
        qx = qx1;
        qy = qy1;
        cx = x;
        cy = y;
        previous = 'Q';
        break;
      }
      case 'A': {
        const double x = relative ? cx + a[5] : a[5];
        const double y = relative ? cy + a[6] : a[6];
        ArcToCubics(sink, cx, cy, a[0], a[1], a[2], flags[0], flags[1], x, y);
        // Set even when ArcToCubics draws nothing, so later relative commands count from the
        // stated end point.
        cx = x;
        cy = y;
        previous = 'A';
        break;
      }
      default:
        break;
    }
    SkipSeparators(data, pos);
    // One comma has just been skipped, so another one here is an error.
    if (pos < data.size() && data[pos] == ',') return fail(pos, "stray comma");
  }
  return result;
}

}  // namespace vexa::svg
