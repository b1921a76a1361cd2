// Builds the items of an SVG document from its parsed tree. Private to the SVG host.
#pragma once

#include <string>

#include "svghost/SvgModel.h"
#include "svghost/XmlEntities.h"

namespace vexa::svg {

// Why a document cannot be shown at all.
struct TLoadFailure {
  TSvgStatus Status;
  pugi::xml_node Node;
  std::string Reason;
};

// Fills model (page size, items, layers, selection, ids, warnings) from model.Xml; throws
// TLoadFailure.
void LoadTree(TSvgModel& model, const TXmlProlog& prolog);

}  // namespace vexa::svg
