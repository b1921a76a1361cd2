// The automation interface of the drawing application: typed objects for the application, its
// documents, pages, layers, page items, paths, path points and colours. Coordinates and lengths
// are in points (1/72 inch), the y axis points up. Every failing call throws ai::AutomationError.
// The objects are handles served by the hosting process; they stay valid while the document is open.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "geometry/VexaError.h"

namespace ai {

// The one error type of the interface.
class AutomationError : public vexa::EVexaError {
 public:
  explicit AutomationError(const std::string& message) : vexa::EVexaError(message) {}
};

// [x, y] in points.
using TPointArray = std::array<double, 2>;

// Kinds of page item as PageItemType reports them.
enum TPageItemType : int {
  aiCompoundPath = 1,
  aiGroup = 3,
  aiPath = 5,
  aiRaster = 8,
  aiTextFrame = 10,
  aiOtherItem = 12,
};

// Kinds of colour.
enum class TColorKind { None, RGB, CMYK, Other };

// A colour value. Reading a component of another kind of colour throws.
class Color {
 public:
  Color() = default;
  // An RGB colour, components 0 to 255.
  static Color MakeRGB(double red, double green, double blue);
  // A CMYK colour, components 0 to 100.
  static Color MakeCMYK(double cyan, double magenta, double yellow, double black);
  // A colour of another kind (gradient, pattern, ...), or no colour.
  static Color MakeOther();
  static Color MakeNone();

  TColorKind Kind() const { return FKind; }
  double Red() const;
  double Green() const;
  double Blue() const;
  double Cyan() const;
  double Magenta() const;
  double Yellow() const;
  double Black() const;

 private:
  TColorKind FKind = TColorKind::None;
  std::array<double, 4> FComponents{};
};

// One anchor of a path with its two handles.
class PathPoint {
 public:
  virtual ~PathPoint() = default;
  virtual TPointArray Anchor() const = 0;
  virtual void SetAnchor(const TPointArray& p) = 0;
  virtual TPointArray LeftDirection() const = 0;
  virtual void SetLeftDirection(const TPointArray& p) = 0;
  virtual TPointArray RightDirection() const = 0;
  virtual void SetRightDirection(const TPointArray& p) = 0;
  // 1 smooth, 2 corner.
  virtual int PointType() const = 0;
  virtual void SetPointType(int type) = 0;
  virtual int Selected() const = 0;
};

// What one path point reports, read in one go.
struct TPathPointValues {
  TPointArray Anchor{};
  TPointArray LeftDirection{};
  TPointArray RightDirection{};
  int PointType = 0;
  int Selected = 0;
};

// An ordered collection; Item counts from 1.
template <typename T>
class Collection {
 public:
  virtual ~Collection() = default;
  virtual int Count() const = 0;
  // Item 1 .. Count; anything else throws.
  virtual std::shared_ptr<T> Item(int index) const = 0;
  // Appends a new element and returns it; throws where the collection cannot grow.
  virtual std::shared_ptr<T> Add() = 0;
};

class GroupItem;
class CompoundPathItem;
class PathItem;

// Any item on a page.
class PageItem {
 public:
  virtual ~PageItem() = default;
  virtual int PageItemType() const = 0;
  // Top-left corner of the geometric bounds.
  virtual TPointArray Position() const = 0;
  virtual double Width() const = 0;
  virtual double Height() const = 0;
  virtual std::string Name() const = 0;
  virtual bool Filled() const = 0;
  virtual Color FillColor() const = 0;
  virtual bool Stroked() const = 0;
  virtual Color StrokeColor() const = 0;

  // The same item seen as a group, compound path or path; throws when it is not one.
  virtual GroupItem& AsGroup();
  virtual CompoundPathItem& AsCompoundPath();
  virtual PathItem& AsPath();
};

using TPageItemCollection = Collection<PageItem>;
using TPathItemCollection = Collection<PathItem>;
using TPathPointCollection = Collection<PathPoint>;

// A group of items (also a placed symbol or <use>).
class GroupItem : public virtual PageItem {
 public:
  virtual std::shared_ptr<TPageItemCollection> PageItems() = 0;
  virtual bool Clipped() const = 0;
  GroupItem& AsGroup() override { return *this; }
};

// A compound path: member paths that cut as one shape.
class CompoundPathItem : public virtual PageItem {
 public:
  virtual std::shared_ptr<TPathItemCollection> PathItems() = 0;
  CompoundPathItem& AsCompoundPath() override { return *this; }
};

// A single path.
class PathItem : public virtual PageItem {
 public:
  virtual bool Closed() const = 0;
  virtual bool Evenodd() const = 0;
  // Arc length in points.
  virtual double Length() const = 0;
  virtual std::shared_ptr<TPathPointCollection> PathPoints() = 0;
  // Every point in order, as PathPoints would report them one by one; replaces the contents of
  // points. Hosts may serve it without a handle per point.
  virtual void ReadPathPoints(std::vector<TPathPointValues>& points);
  virtual void SetFilled(bool filled) = 0;
  virtual void SetStroked(bool stroked) = 0;
  virtual void SetStrokeColor(const Color& color) = 0;
  PathItem& AsPath() override { return *this; }
};

// A layer of the document; new items go on the active one.
class Layer {
 public:
  virtual ~Layer() = default;
  virtual std::shared_ptr<PathItem> AddPath() = 0;
  virtual std::shared_ptr<CompoundPathItem> AddCompoundPath() = 0;
};

// A page (artboard).
class Page {
 public:
  virtual ~Page() = default;
  // [left, top, right, bottom] in points.
  virtual std::array<double, 4> Rect() const = 0;
};

// The pages of a document.
class Pages {
 public:
  virtual ~Pages() = default;
  virtual int Count() const = 0;
  // Index of the active page, from 0.
  virtual int ActivePageIndex() const = 0;
  // Page by index, from 1.
  virtual std::shared_ptr<Page> Item(int index) const = 0;
};

// An open document.
class Document {
 public:
  virtual ~Document() = default;
  // The selected items, in order.
  virtual std::vector<std::shared_ptr<PageItem>> Selection() const = 0;
  // Absolute file name.
  virtual std::string FullName() const = 0;
  virtual void Activate() = 0;
  virtual std::shared_ptr<ai::Pages> Pages() = 0;
  // The document's two-element array that carries coordinate pairs written into it.
  virtual TPointArray PointPair() const = 0;
  virtual std::shared_ptr<Layer> ActiveLayer() = 0;
  // Called before a collection reads the selected items; the host may prepare their geometry
  // ahead, on several cores. True when afterwards every read of the selected items and of what
  // they hold may run on several threads at once, and none fails. By default nothing is
  // prepared: false.
  virtual bool PrepareSelectionReading() { return false; }
};

// The application.
class Application {
 public:
  virtual ~Application() = default;
  // The active document, nullptr when none is open.
  virtual std::shared_ptr<Document> ActiveDocument() = 0;
  virtual int CoordinateSystem() const = 0;
  virtual void SetCoordinateSystem(int value) = 0;
  virtual std::string Version() const = 0;
};

// Finds the automation server of the hosting process (the C function
// VexaAutomationServer exported by the host program) and returns its application;
// throws AutomationError when there is none.
std::shared_ptr<Application> CreateApplication();

}  // namespace ai

// The entry point a hosting program exports so that the library finds its automation server.
// Returns a pointer to a std::shared_ptr<ai::Application> owned by the host, or nullptr.
extern "C" void* VexaAutomationServer();
