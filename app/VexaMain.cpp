// The vexa program: the batch front end; the commands with windows run in the window program.
#include "app/Commands.h"
#include "svghost/SvgDocument.h"

VEXA_DEFINE_AUTOMATION_SERVER()

int main(int argc, char** argv) { return vexa::ProgramMain(argc, argv); }
