// Writing the geometry model into the active document: every path becomes a stroked, unfilled
// path on the active layer, a shape of several paths one compound path. Millimetres go back to
// points (divided by MMPerPoint); the y axis and the coordinate-system setting are left alone.
#pragma once

#include <memory>
#include <string>

#include "geometry/ShapesClass.h"
#include "host/Automation.h"

namespace vexa {

// Writes the shapes in list order and stops at the first one that fails; what was written
// before stays in the document. False on such a failure, with the reason in *error when given.
bool CreateShapeInDocument(const TVexaShapes& Shapes, std::string* error = nullptr);
// The same for a caller that only writes the shapes out: each path's segments are freed once it
// is in the document (the shapes keep their paths, boxes and colours).
bool MoveShapesIntoDocument(TVexaShapes& Shapes, std::string* error = nullptr);

// Writes one shape. Returns the new compound path for a shape of several paths, otherwise
// nullptr (also after an error, which is swallowed; items already created stay).
std::shared_ptr<ai::CompoundPathItem> CreateShapeInDocument(const TVexaOneShape& Shape);

// Writes one shape and lets an error escape (the list writer stops on it).
std::shared_ptr<ai::CompoundPathItem> WriteShapeToDocument(const TVexaOneShape& Shape);

}  // namespace vexa
