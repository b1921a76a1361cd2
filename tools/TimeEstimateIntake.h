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
  std::size_t Slots() const override { return FTerms.size(); }
  void Take(std::size_t index, std::size_t slot, TVexaOneShape& shape) override;
  void Join(std::size_t index, std::size_t slot) override;
  // EstimateTimeAndCost of the list the collection would have made (already approximated).
  TTimeEstimateResult Result() const;

 private:
  TTimeEstimateOptions FOptions;
  TEstimateSums FSums;
  TRectDbl FBox = EmptyBox();
  // The shapes taken: their terms and curve boxes until they are added.
  std::vector<TEstimateShapeTerms> FTerms;
  std::vector<TRectDbl> FBoxes;
};

}  // namespace vexa
