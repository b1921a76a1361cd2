// A text dump of the collected job and of the plot job prepared from it, for the command line.
#pragma once

#include <ostream>

namespace vexa {

// Prints CollectedJob, then builds the plot job from it (LoadPlotJob, FlattenRecords(4, 0,
// false, -1), UpdatePointRects, BuildColorOrder) and prints its records, node and point counts,
// boxes in mm and colour groups. Throws EJobRangeError when the job does not fit the plot units.
void PrintJobReport(std::ostream& out);

}  // namespace vexa
