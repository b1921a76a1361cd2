// The value types of the automation interface and the lookup of the hosting process's server.
#include "host/Automation.h"

#include <dlfcn.h>

namespace ai {

namespace {

// Colour values, default conversions of page items, bulk reading of path points and the way to the
// host's application object. A colour keeps its kind beside four shared component slots, and each
// getter checks the kind before it reads a slot. Whatever cannot be delivered ends in an
// AutomationError; this helper words the one for colours.
[[noreturn]] void WrongKind(const char* component, TColorKind kind) {
  const char* kindName = "no colour";
  switch (kind) {
    case TColorKind::RGB: kindName = "an RGB colour"; break;
    case TColorKind::CMYK: kindName = "a CMYK colour"; break;
    case TColorKind::Other: kindName = "a colour of another kind"; break;
    case TColorKind::None: break;
  }
  throw AutomationError(std::string("Color: ") + component + " is not a component of " + kindName);
}

}  // namespace

// The fourth slot is unused by this kind. Values are stored as given, without a range check.
Color Color::MakeRGB(double red, double green, double blue) {
  Color c;
  c.FKind = TColorKind::RGB;
  c.FComponents = {red, green, blue, 0.0};
  return c;
}

Color Color::MakeCMYK(double cyan, double magenta, double yellow, double black) {
  Color c;
  c.FKind = TColorKind::CMYK;
  c.FComponents = {cyan, magenta, yellow, black};
  return c;
}

// Only the kind is recorded, so every component getter throws for such a colour.
Color Color::MakeOther() {
  Color c;
  c.FKind = TColorKind::Other;
  return c;
}

Color Color::MakeNone() { return Color(); }

double Color::Red() const {
  if (FKind != TColorKind::RGB) WrongKind("Red", FKind);
  return FComponents[0];
}
double Color::Green() const {
  if (FKind != TColorKind::RGB) WrongKind("Green", FKind);
  return FComponents[1];
}
double Color::Blue() const {
  if (FKind != TColorKind::RGB) WrongKind("Blue", FKind);
  return FComponents[2];
}
double Color::Cyan() const {
  if (FKind != TColorKind::CMYK) WrongKind("Cyan", FKind);
  return FComponents[0];
}
double Color::Magenta() const {
  if (FKind != TColorKind::CMYK) WrongKind("Magenta", FKind);
  return FComponents[1];
}
double Color::Yellow() const {
  if (FKind != TColorKind::CMYK) WrongKind("Yellow", FKind);
  return FComponents[2];
}
double Color::Black() const {
  if (FKind != TColorKind::CMYK) WrongKind("Black", FKind);
  return FComponents[3];
}

// The base conversions all throw; GroupItem, CompoundPathItem and PathItem each override their own
// to return themselves.
GroupItem& PageItem::AsGroup() { throw AutomationError("the page item is not a group"); }
CompoundPathItem& PageItem::AsCompoundPath() {
  throw AutomationError("the page item is not a compound path");
}
PathItem& PageItem::AsPath() { throw AutomationError("the page item is not a path"); }

// Generic version that fetches one handle per point. If a host call throws midway, points keeps
// what was read so far, and its last entry may be incomplete.
void PathItem::ReadPathPoints(std::vector<TPathPointValues>& points) {
  points.clear();
  const auto collection = PathPoints();
  const int count = collection->Count();
  // Collections count from 1, so the last index is count itself.
  for (int k = 1; k <= count; ++k) {
    const auto point = collection->Item(k);
    TPathPointValues& v = points.emplace_back();
    v.Anchor = point->Anchor();
    v.LeftDirection = point->LeftDirection();
    v.RightDirection = point->RightDirection();
    v.PointType = point->PointType();
    v.Selected = point->Selected();
  }
}

// Looks the server function up at run time, so the library loads without a host and fails only
// when an application is requested.
std::shared_ptr<Application> CreateApplication() {
  // The host program exports the server function; a plain library or test without one has none.
  void* symbol = dlsym(RTLD_DEFAULT, "VexaAutomationServer");
  if (symbol == nullptr) {
    throw AutomationError(
        "no automation server: the hosting program does not export VexaAutomationServer");
  }
  auto* serve = reinterpret_cast<void* (*)()>(symbol);
  auto* slot = static_cast<std::shared_ptr<Application>*>(serve());
  // Covers both a missing slot and a slot holding an empty pointer.
  if (slot == nullptr || !*slot) {
    throw AutomationError("no automation server: the hosting program serves no application");
  }
  // Returns a copy that shares ownership; the slot itself still belongs to the host and must not
  // be freed.
  return *slot;
}

}  // namespace ai
