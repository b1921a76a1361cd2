// The time and cost estimate of a selection taken shape by shape.
#include "tools/TimeEstimateIntake.h"

#include "geometry/ShapesClass.h"

namespace vexa {

namespace {

// Enough shapes in flight for every core to find work while the sums are added.
constexpr std::size_t kSlots = 1024;
// The terms a slot keeps room for between shapes (a glyph needs a few hundred).
constexpr std::size_t kKeptTerms = 4096;

}  // namespace

TTimeEstimateIntake::TTimeEstimateIntake(const TTimeEstimateOptions& options)
    : FOptions(options), FSums(options.CalcMethod == 0), FTerms(kSlots), FBoxes(kSlots) {}

void TTimeEstimateIntake::Take(std::size_t /*index*/, std::size_t slot, TVexaOneShape& shape) {
  MeasureEstimateShape(shape, FOptions.CalcMethod == 0, FTerms[slot]);
  FBoxes[slot] = shape.Curve()->BoundBox();
}

void TTimeEstimateIntake::Join(std::size_t /*index*/, std::size_t slot) {
  FSums.Add(FTerms[slot]);
  // A large shape's room is given back: otherwise every slot would keep the room of the largest
  // shape it ever held.
  if (FTerms[slot].Down.capacity() > kKeptTerms) FTerms[slot] = TEstimateShapeTerms{};
  // As the list widens its box: shape by shape in list order.
  WidenBox(FBox, FBoxes[slot]);
}

TTimeEstimateResult TTimeEstimateIntake::Result() const {
  TTimeEstimateResult r;
  if (!FSums.Finish(FBox, FOptions, r)) return TTimeEstimateResult{};
  r.T_area = BoundBoxArea(FBox);
  return r;
}

}  // namespace vexa
