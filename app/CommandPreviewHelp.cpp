// The help of vexa preview, which the program without windows prints itself.
#include "app/Commands.h"
#include "app/JobLayoutOptions.h"

namespace vexa {

std::string PreviewDetails() {
  return "  -o SHEET.png             the image (default <root>/temp/preview.png)\n"
         "  --size WxH               image size in pixels (default 320x320, the plot window's panel)\n"
         "  --knife-way              also draw the knife's travel between the paths in cutting order\n" +
         JobLayoutOptionsHelp(false);
}

}  // namespace vexa
