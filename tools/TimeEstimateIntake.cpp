// The time and cost estimate of a selection taken shape by shape.
#include "tools/TimeEstimateIntake.h"

#include <algorithm>

#include "geometry/ShapesClass.h"

namespace vexa {

TTimeEstimateIntake::TTimeEstimateIntake(const TTimeEstimateOptions& options)
    : FOptions(options), FSums(options.CalcMethod == 0) {}

void TTimeEstimateIntake::Expect(std::size_t first, std::size_t count) {
  FFirst = first;
  FCount = count;
  // The lists only grow: a block's terms reuse the room of the last one's.
  if (FTerms.size() < count) FTerms.resize(count);
  if (FBoxes.size() < count) FBoxes.resize(count);
}

void TTimeEstimateIntake::Take(std::size_t index, TVexaOneShape& shape) {
  const std::size_t i = index - FFirst;
  MeasureEstimateShape(shape, FOptions.CalcMethod == 0, FTerms[i]);
  FBoxes[i] = shape.Curve()->BoundBox();
}

void TTimeEstimateIntake::Taken() {
  for (std::size_t i = 0; i < FCount; ++i) {
    FSums.Add(FTerms[i]);
    // As the list widens its box: shape by shape in list order.
    WidenBox(FBox, FBoxes[i]);
  }
}

TTimeEstimateResult TTimeEstimateIntake::Result() const {
  TTimeEstimateResult r;
  if (!FSums.Finish(FBox, FOptions, r)) return TTimeEstimateResult{};
  r.T_area = BoundBoxArea(FBox);
  return r;
}

}  // namespace vexa
