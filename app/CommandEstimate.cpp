// vexa estimate: the cutting time and cost of the selection, printed as the time and cost
// window shows it.
#include <iostream>
#include <string>

#include "app/Commands.h"
#include "tools/TimeEstimate.h"
#include "tools/TimeEstimateIntake.h"

namespace vexa {

namespace {

// A factor of the option grid: a number within the grid's limits.
double GridNumber(const TArguments& a, const std::string& name, double fallback) {
  // The fallback passes through the same check as a typed value. Both limits are inclusive, so
  // 0.001 and 1000 are accepted and 0 is refused.
  const double v = a.Number(name, fallback);
  if (v < 0.001 || v > 1000) {
    throw EUsageError("option --" + name + " must lie between 0.001 and 1000, not " + FloatToText(v));
  }
  return v;
}

}  // namespace

// Every option is checked before the document is opened, so a usage error costs no reading. The
// shapes then stream into the estimate, and its result is taken once the collection has ended.
int RunEstimate(TCommandContext& context, std::vector<std::string> args) {
  const TArguments a(args, {{"select", true},
                            {"method", true},
                            {"cost", true},
                            {"up-factor", true},
                            {"down-factor", true},
                            {"knife-offset", true},
                            {"updown", true},
                            {"speed", true},
                            {"up-speed", true},
                            {"laser-updown", true}});
  if (a.Positional().size() != 1) throw EUsageError("estimate needs exactly one document");

  // The option record starts with its own defaults, and each of them is handed back as the
  // fallback below, so an option left out keeps its field as it was.
  TTimeEstimateOptions o;
  const std::string method = a.Value("method", "plotter");
  if (method == "plotter") {
    o.CalcMethod = 0;
  } else if (method == "laser") {
    o.CalcMethod = 1;
  } else {
    throw EUsageError("option --method takes plotter or laser, not \"" + method + "\"");
  }
  // The cost is a price and not a grid factor, so it does not go through GridNumber and its
  // limits.
  o.etCost = a.Number("cost", o.etCost);
  o.etUSK = GridNumber(a, "up-factor", o.etUSK);
  o.etDSK = GridNumber(a, "down-factor", o.etDSK);
  o.etOFF = GridNumber(a, "knife-offset", o.etOFF);
  o.etUD = GridNumber(a, "updown", o.etUD);
  o.etLD = GridNumber(a, "speed", o.etLD);
  o.etLU = GridNumber(a, "up-speed", o.etLU);
  o.etLUD = GridNumber(a, "laser-updown", o.etLUD);

  context.OpenDocumentForReading(a.Positional()[0], a);
  // Each shape is measured as it is read and then dropped.
  TTimeEstimateIntake estimate(o);
  if (!CollectShapesInto(estimate)) {
    throw ECommandError("nothing to estimate: the selection holds no shape with a usable path");
  }

  const TTimeEstimateResult r = estimate.Result();
  // A collection that succeeded can still yield no counted path. Stopping here keeps a table of
  // zeros from being printed as if it were an estimate.
  if (r.TotalPathCount == 0) {
    throw ECommandError("the estimate failed for this selection (every result would be 0)");
  }
  const TTimeEstimateDisplay d = DisplayEstimate(r, o.etCost);
  // The warning goes to stderr, so the result lines on stdout keep their form for a reader that
  // parses them.
  if (r.T_area == 0) {
    std::cerr << "vexa: the selection's bound box has no area; the cost per square metre is "
                 "computed for 1e-10 m2\n";
  }

  std::cout << "Method: " << (o.CalcMethod == 0 ? "Plotter" : "Laser") << "\n";
  std::cout << "Estimated processing time: " << d.EditTime << "\n";
  std::cout << "Efficiency ratio: " << d.EditEfficiency << (d.EfficiencyRed ? " (below 50%, shown on red)" : "")
            << "\n";
  // This is the rate that went in; the line after it prints the text that DisplayEstimate worked
  // out from that rate and the result.
  std::cout << "Price per hour: " << FixedText(o.etCost, 2) << "\n";
  std::cout << "Cost: " << d.EditPerHour << "\n";
  std::cout << "Total: " << FixedText(d.etPrice, 2) << "\n";
  // From here on the raw figures of the result are printed, not the display texts, so they carry
  // more digits than the window's fields.
  std::cout << "Seconds: " << FloatToText(r.T_total) << "\n";
  std::cout << "Paths: " << r.TotalPathCount << "\n";
  std::cout << "Length down (mm): " << FloatToText(r.LengthDown) << "\n";
  std::cout << "Length up (mm): " << FloatToText(r.LengthUp) << "\n";
  std::cout << "Bound box area (mm2): " << FloatToText(r.T_area) << "\n";
  return kExitOk;
}

}  // namespace vexa
