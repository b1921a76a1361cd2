// The test program serves the SVG host's application the way the host program does, so that
// ai::CreateApplication() finds it.
#ifdef VEXA_HAVE_SVGHOST
#include "svghost/SvgDocument.h"

VEXA_DEFINE_AUTOMATION_SERVER()
#endif
