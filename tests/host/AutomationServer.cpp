// The test program serves the SVG host's application the way the host program does, so that
// ai::CreateApplication() finds it. Weak: another test file of this program may define it too.
#ifdef VEXA_HAVE_SVGHOST
#include "svghost/SvgDocument.h"

extern "C" __attribute__((visibility("default"), weak)) void* VexaAutomationServer() {
  return vexa::svg::ServedApplicationSlot();
}
#endif
