// SVG path data and number lists: a strict parser that hands each subpath to a sink as
// moves, straight lines and cubic curves (quadratics raised, arcs split into cubic pieces).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexa::svg {

// Largest magnitude a number in a document may have; larger ones are refused as absurd.
constexpr double kMaxSvgNumber = 1e10;

// Receives the drawing of one path in the coordinates of its data.
class TPathSink {
 public:
  virtual ~TPathSink() = default;
  // Starts a subpath at (x, y).
  virtual void moveTo(double x, double y) = 0;
  // Straight segment from the current point to (x, y).
  virtual void lineTo(double x, double y) = 0;
  // Cubic segment with control points (x1, y1), (x2, y2) ending at (x, y).
  virtual void curveTo(double x1, double y1, double x2, double y2, double x, double y) = 0;
  // Closes the current subpath back to its start.
  virtual void closePath() = 0;
};

// Outcome of a parse: Ok, or the offset into the text and the reason.
struct TPathDataResult {
  bool Ok = true;
  std::size_t Offset = 0;
  std::string Reason;
  explicit operator bool() const { return Ok; }
};

// Parses path data (all commands M L H V C S Q T A Z, absolute and relative, implicit
// repeats, compact numbers such as ".5.5" or "-1-2"). Stops at the first error; what was
// drawn before it has reached the sink.
TPathDataResult ParsePathData(std::string_view data, TPathSink& sink);

// Draws the elliptical arc from (x0, y0) to (x, y) as cubic pieces of at most 90 degrees;
// zero radii draw a straight line and end points at one place (SamePlace) draw nothing.
void ArcToCubics(TPathSink& sink, double x0, double y0, double rx, double ry, double angleDeg,
                 bool largeArc, bool sweep, double x, double y);

// Reads one number at text[pos] (after optional white space and one comma), advancing pos.
// False when there is none or it is malformed, not finite or beyond kMaxSvgNumber
// (reason set unless there was simply no number).
bool ReadSvgNumber(std::string_view text, std::size_t& pos, double& value, std::string* reason);

// True for the reasons ReadSvgNumber and the transform parser give for numbers beyond range,
// which make a document absurd (refused) where other errors are repaired.
bool IsAbsurdNumberReason(std::string_view reason);

// True when two points differ by no more than the rounding of the arithmetic that led to
// them (relative coordinates added up, say): they are one place.
bool SamePlace(double ax, double ay, double bx, double by);

// Skips white space (space, tab, CR, LF, FF) and at most one comma.
void SkipSeparators(std::string_view text, std::size_t& pos);

}  // namespace vexa::svg
