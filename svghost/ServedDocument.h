// One document opened and served to the library as the active document of an application of
// its own, for programs that host the library around one fixed file (the screenshot programs).
#pragma once

#include <memory>
#include <string>

#include "svghost/SvgDocument.h"

namespace vexa::svg {

// Serves the document while it lives; false (with the reason in Result()) when it cannot be read.
class TServedDocument {
 public:
  explicit TServedDocument(const std::string& fileName) {
    FDocument = TSvgDocument::Open(fileName, FResult);
    if (!FDocument) return;
    FApplication->SetActiveDocument(FDocument);
    ServeApplication(FApplication);
  }
  ~TServedDocument() {
    if (FDocument) ServeApplication(nullptr);
  }
  TServedDocument(const TServedDocument&) = delete;
  TServedDocument& operator=(const TServedDocument&) = delete;

  explicit operator bool() const { return FDocument != nullptr; }
  const TSvgLoadResult& Result() const { return FResult; }

 private:
  TSvgLoadResult FResult;
  std::shared_ptr<TSvgDocument> FDocument;
  std::shared_ptr<TSvgApplication> FApplication = std::make_shared<TSvgApplication>();
};

}  // namespace vexa::svg
