// The time and cost estimate of a selection taken shape by shape as the collection reads it
// (batch use): no shape list is kept, so the shapes never all live beside the document.
#pragma once

#include <cstddef>
#include <vector>

#include "host/SelectionCollector.h"
#include "tools/TimeEstimate.h"

namespace vexa {

class TTimeEstimateIntake final : public TShapeListIntake {
 public:
  explicit TTimeEstimateIntake(const TTimeEstimateOptions& options);
  void Expect(std::size_t first, std::size_t count) override;
  void Take(std::size_t index, TVexaOneShape& shape) override;
  void Taken() override;
  // EstimateTimeAndCost of the list the collection would have made (already approximated).
  TTimeEstimateResult Result() const;

 private:
  TTimeEstimateOptions FOptions;
  TEstimateSums FSums;
  TRectDbl FBox = EmptyBox();
  std::size_t FFirst = 0;
  std::size_t FCount = 0;
  // The shapes expected: their terms and curve boxes until they are added.
  std::vector<TEstimateShapeTerms> FTerms;
  std::vector<TRectDbl> FBoxes;
};

}  // namespace vexa
