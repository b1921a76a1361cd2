// Opens an SVG file as the host's active document, as the benchmarks that collect through the
// SVG host need it.
#pragma once

#include <cstdio>
#include <memory>

#include "host/CollectorForm.h"
#include "svghost/SvgDocument.h"

namespace vexa::bench {

// True when the file opened and is now the active document; else prints why.
inline bool OpenHostDocument(const char* fileName) {
  svg::TSvgLoadResult result;
  auto doc = svg::TSvgDocument::Open(fileName, result);
  if (!doc) {
    std::fprintf(stderr, "%s\n", result.Description().c_str());
    return false;
  }
  auto app = std::make_shared<svg::TSvgApplication>();
  app->SetActiveDocument(doc);
  SetHostApplication(app);
  return true;
}

}  // namespace vexa::bench
