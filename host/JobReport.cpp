// Text dump of the collected job and the plot job.
#include "host/JobReport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/CollectorForm.h"
#include "host/PlotCMXLoader.h"

namespace vexa {

namespace {

// Writes a text report in two halves from process-wide records. The first half prints CollectedJob
// as the last collection left it; the second builds PlotJob and ColorOrder from that job and
// prints them, so a report also changes shared state. Collected sizes are doubles in mm while plot
// sizes are integers of 0.0001 mm, and each kind has its own formatter and Box overload so that
// both halves read in mm.
std::string Mm(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

// Integer units as mm, exactly (four decimals).
std::string Units(std::int32_t v) {
  // Widened first, because the absolute value of the lowest 32-bit integer does not fit 32 bits.
  // The sign is printed separately: -5 gives "-0.0005", where -5 / 10000 alone would lose it.
  const std::int64_t a = std::llabs(static_cast<std::int64_t>(v));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%lld.%04lld", v < 0 ? "-" : "", static_cast<long long>(a / 10000),
                static_cast<long long>(a % 10000));
  return buf;
}

std::string Hex(std::int32_t color) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(color));
  return buf;
}

std::string Box(const TBoundRect& r) {
  return "left " + Mm(r.Left) + " right " + Mm(r.Right) + " bottom " + Mm(r.Bottom) + " top " +
         Mm(r.Top) + " mm";
}

std::string Box(const TCMXRect& r) {
  // Only inverted sides count as empty; a single point, with equal sides, still prints as a box.
  if (r.Left > r.Right || r.Bottom > r.Top) return "empty";
  return "left " + Units(r.Left) + " right " + Units(r.Right) + " bottom " + Units(r.Bottom) +
         " top " + Units(r.Top) + " mm";
}

}  // namespace

void PrintJobReport(std::ostream& out) {
  const TShapeData& job = CollectedJob;
  out << "Collected job\n";
  out << "  file: " << job.FileName << "\n";
  out << "  page: " << Mm(job.PageSizeX) << " x " << Mm(job.PageSizeY) << " mm at "
      << Mm(job.PageOriginX) << ", " << Mm(job.PageOriginY) << " mm\n";
  std::int64_t nodes = 0;
  std::int64_t subpaths = 0;
  // When an intake took the shapes this list is empty, so both sums stay 0 although count is not.
  for (const TOneShapeData& shape : job.Shape) {
    subpaths += shape.SbpCount;
    for (const TSbpData& sbp : shape.Sbp) nodes += sbp.BezierCount;
  }
  out << "  shapes: " << job.count << ", subpaths: " << subpaths << ", nodes: " << nodes
      << ", not curves: " << job.NotCurves << "\n";
  // A collection that failed while reading leaves count 0 but can leave the box at its huge
  // starting values.
  if (job.count > 0) out << "  box: " << Box(job.BoundBox) << "\n";
  for (std::size_t i = 0; i < job.Shape.size(); ++i) {
    const TOneShapeData& shape = job.Shape[i];
    out << "  shape " << i + 1 << " \"" << shape.Name << "\": colour " << Hex(shape.Color)
        << ", subpaths " << shape.SbpCount << ", box " << Box(shape.BoundBox) << "\n";
    for (std::size_t k = 0; k < shape.Sbp.size(); ++k) {
      const TSbpData& sbp = shape.Sbp[k];
      out << "    subpath " << k + 1 << ": " << (sbp.IsCurve ? "curve" : "rectangle") << ", "
          << (sbp.Closed ? "closed" : "open") << (sbp.Evenodd ? ", even-odd" : "") << ", nodes "
          << sbp.BezierCount << "\n";
    }
  }

  // If this preparation throws, the first half is already in the stream. The depth and tolerance
  // passed here are repeated as plain text in the heading below, so change both together.
  LoadPlotJob();
  FlattenRecords(4, 0, false, -1);
  UpdatePointRects();
  BuildColorOrder();

  std::int64_t plotNodes = 0;
  std::int64_t plotPoints = 0;
  // Plot records, colour groups and their members are indexed from 1, unlike the collected shapes
  // above.
  for (std::int32_t i = 1; i <= PlotJob.SbpCount; ++i) {
    plotNodes += PlotJob.Sbp[static_cast<std::size_t>(i)].NodeCount;
    plotPoints += PlotJob.Sbp[static_cast<std::size_t>(i)].PointCount;
  }
  out << "Plot job (flattened at depth 4, tolerance 0)\n";
  out << "  records: " << PlotJob.SbpCount << ", nodes: " << plotNodes << ", points: " << plotPoints
      << "\n";
  for (std::int32_t i = 1; i <= PlotJob.SbpCount; ++i) {
    const TCMXOneRecord& rec = PlotJob.Sbp[static_cast<std::size_t>(i)];
    out << "  record " << i << ": colour " << Hex(rec.ColorFill) << ", nodes " << rec.NodeCount
        << ", points " << rec.PointCount << ", box " << Box(rec.PointRect) << "\n";
  }
  out << "  colour groups: " << ColorOrder.Count << "\n";
  for (std::int32_t g = 1; g <= ColorOrder.Count; ++g) {
    const TCMXColorOneRec& group = ColorOrder.Item[static_cast<std::size_t>(g)];
    out << "  group " << g << ": colour " << Hex(group.Color) << ", records " << group.ShapeCount
        << " (";
    for (std::int32_t k = 1; k <= group.ShapeCount; ++k) {
      out << (k > 1 ? ", " : "") << group.Shape[static_cast<std::size_t>(k)];
    }
    out << "), box " << Box(group.Rect) << "\n";
  }
}

}  // namespace vexa
