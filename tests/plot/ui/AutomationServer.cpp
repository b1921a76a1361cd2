// The test program serves the SVG host's application the way the host program does.
#include "svghost/SvgDocument.h"

VEXA_DEFINE_AUTOMATION_SERVER()
