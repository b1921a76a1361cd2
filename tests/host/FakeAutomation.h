// A small in-memory drawing application behind the automation interface, for the pure tests of
// the host layer: items are built in code, any member can be made to fail.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/Automation.h"

namespace fake {

// Members that can be made to throw.
enum class TFail { Name, Position, Width, Filled, FillColor, PageItems, PathPoints, Type };

// Keeps the three coordinate pairs independently: moving the anchor leaves both handles where they
// were, so a caller that shifts a point has to set all three.
class Point : public ai::PathPoint {
 public:
  Point(ai::TPointArray anchor, ai::TPointArray left, ai::TPointArray right, int type = 2)
      : FAnchor(anchor), FLeft(left), FRight(right), FType(type) {}
  ai::TPointArray Anchor() const override { return FAnchor; }
  void SetAnchor(const ai::TPointArray& p) override { FAnchor = p; }
  ai::TPointArray LeftDirection() const override { return FLeft; }
  void SetLeftDirection(const ai::TPointArray& p) override { FLeft = p; }
  ai::TPointArray RightDirection() const override { return FRight; }
  void SetRightDirection(const ai::TPointArray& p) override { FRight = p; }
  int PointType() const override { return FType; }
  void SetPointType(int type) override { FType = type; }
  int Selected() const override { return 0; }

 private:
  ai::TPointArray FAnchor, FLeft, FRight;
  int FType;
};

// Tests fill Items directly, because Add always throws. Elements are shared pointers, so a test
// that keeps one can still change it after the code under test has fetched it.
template <typename T>
class List : public ai::Collection<T> {
 public:
  std::vector<std::shared_ptr<T>> Items;
  // Affects Count alone; Item keeps working, so a failure while counting can be told apart from
  // one while fetching.
  bool FailCount = false;
  int Count() const override {
    if (FailCount) throw ai::AutomationError("Count failed");
    return static_cast<int>(Items.size());
  }
  std::shared_ptr<T> Item(int index) const override {
    // Indexes run from 1, as in the interface's other collections here: with three items, Item(3)
    // returns Items[2], while 0 and 4 throw. Testing the signed index first keeps the cast below
    // from wrapping.
    if (index < 1 || index > static_cast<int>(Items.size())) throw ai::AutomationError("no item");
    return Items[static_cast<std::size_t>(index - 1)];
  }
  std::shared_ptr<T> Add() override { throw ai::AutomationError("cannot add"); }
};

// The page item members shared by every kind of fake item.
template <typename Base>
class Item : public Base {
 public:
  // Derived kinds overwrite this in their constructor body, since a base class member cannot
  // appear in their initializer list.
  int Type = ai::aiOtherItem;
  ai::TPointArray Pos{0, 0};
  double W = 0, H = 0;
  std::string ItemName;
  bool IsFilled = false, IsStroked = false;
  ai::Color Fill, Stroke;
  // Several members can fail at once, and erasing an entry makes that member work again. The
  // getters consult the set on every call, so it may change between two reads.
  std::set<TFail> Fails;

  void Check(TFail f) const {
    if (Fails.count(f)) throw ai::AutomationError("member failed");
  }
  int PageItemType() const override {
    Check(TFail::Type);
    return Type;
  }
  ai::TPointArray Position() const override {
    Check(TFail::Position);
    return Pos;
  }
  double Width() const override {
    Check(TFail::Width);
    return W;
  }
  // Has no entry in TFail, so it still answers when Width is set to throw.
  double Height() const override { return H; }
  std::string Name() const override {
    Check(TFail::Name);
    return ItemName;
  }
  bool Filled() const override {
    Check(TFail::Filled);
    return IsFilled;
  }
  ai::Color FillColor() const override {
    Check(TFail::FillColor);
    return Fill;
  }
  bool Stroked() const override { return IsStroked; }
  ai::Color StrokeColor() const override { return Stroke; }
};

class Other : public Item<ai::PageItem> {};

class Path : public Item<ai::PathItem> {
 public:
  Path() { Type = ai::aiPath; }
  bool IsClosed = false, IsEvenodd = false;
  // Set by hand and never computed from Points, so a test can make the two disagree.
  double HostLength = 0;  // what the host reports as the path's length, points
  std::shared_ptr<List<ai::PathPoint>> Points = std::make_shared<List<ai::PathPoint>>();
  bool Closed() const override { return IsClosed; }
  bool Evenodd() const override { return IsEvenodd; }
  double Length() const override { return HostLength; }
  std::shared_ptr<ai::TPathPointCollection> PathPoints() override {
    Check(TFail::PathPoints);
    return Points;
  }
  // The setters write the public fields without consulting Fails, so a write succeeds even where
  // reading Filled back through the interface would throw.
  void SetFilled(bool f) override { IsFilled = f; }
  void SetStroked(bool s) override { IsStroked = s; }
  void SetStrokeColor(const ai::Color& c) override { Stroke = c; }
  // Adds a corner point with both handles on the anchor.
  Path& Corner(double x, double y) {
    // Corner(10, 20) stores (10, 20) three times and leaves the point type at its default of 2;
    // Smooth passes 1 instead.
    Points->Items.push_back(std::make_shared<Point>(ai::TPointArray{x, y}, ai::TPointArray{x, y},
                                                    ai::TPointArray{x, y}));
    // Returning the path lets calls be chained; points are kept in call order.
    return *this;
  }
  Path& Smooth(ai::TPointArray anchor, ai::TPointArray left, ai::TPointArray right) {
    Points->Items.push_back(std::make_shared<Point>(anchor, left, right, 1));
    return *this;
  }
};

// The compound's own position, size, fill and stroke are not derived from its members; a test sets
// them separately.
class Compound : public Item<ai::CompoundPathItem> {
 public:
  Compound() { Type = ai::aiCompoundPath; }
  std::shared_ptr<List<ai::PathItem>> Members = std::make_shared<List<ai::PathItem>>();
  std::shared_ptr<ai::TPathItemCollection> PathItems() override { return Members; }
};

class Group : public Item<ai::GroupItem> {
 public:
  Group() { Type = ai::aiGroup; }
  // Holds the general item type, so groups can be nested.
  std::shared_ptr<List<ai::PageItem>> Members = std::make_shared<List<ai::PageItem>>();
  std::shared_ptr<ai::TPageItemCollection> PageItems() override {
    // Fetching the members fails here; setting FailCount on Members instead lets the fetch succeed
    // and the count throw.
    Check(TFail::PageItems);
    return Members;
  }
  bool Clipped() const override { return false; }
};

class Page : public ai::Page {
 public:
  std::array<double, 4> R{0, 842, 595, 0};
  std::array<double, 4> Rect() const override { return R; }
};

class Pages : public ai::Pages {
 public:
  // One page exists from the start, so Item(1) works without any setup.
  std::vector<std::shared_ptr<Page>> List{std::make_shared<Page>()};
  // Independent of List and not range checked. Item rejects the initial 0, since it counts from 1.
  int Active = 0;
  bool Fail = false;
  int Count() const override { return static_cast<int>(List.size()); }
  int ActivePageIndex() const override {
    if (Fail) throw ai::AutomationError("pages failed");
    return Active;
  }
  std::shared_ptr<ai::Page> Item(int index) const override {
    if (index < 1 || index > Count()) throw ai::AutomationError("no page");
    return List[static_cast<std::size_t>(index - 1)];
  }
};

class Document : public ai::Document {
 public:
  std::vector<std::shared_ptr<ai::PageItem>> Items;
  std::string Name = "/tmp/fake.svg";
  // The qualified name is needed because the member function Pages hides the class of that name in
  // this scope.
  std::shared_ptr<fake::Pages> ThePages = std::make_shared<fake::Pages>();
  bool FailSelection = false;
  std::vector<std::shared_ptr<ai::PageItem>> Selection() const override {
    if (FailSelection) throw ai::AutomationError("selection failed");
    // Everything in the document counts as selected, in the order added. The vector is copied but
    // the items are shared, so later additions to Items don't reach a selection already taken.
    return Items;
  }
  std::string FullName() const override { return Name; }
  void Activate() override {}
  std::shared_ptr<ai::Pages> Pages() override { return ThePages; }
  ai::TPointArray PointPair() const override { return {0, 0}; }
  std::shared_ptr<ai::Layer> ActiveLayer() override { throw ai::AutomationError("no layer"); }
};

class Application : public ai::Application {
 public:
  // Null until a test assigns it, and ActiveDocument then returns null instead of throwing.
  std::shared_ptr<Document> Doc;
  int Coords = 0;
  std::shared_ptr<ai::Document> ActiveDocument() override { return Doc; }
  int CoordinateSystem() const override { return Coords; }
  // Only remembers the value: item positions are not converted, and a test can read Coords to see
  // what was last set.
  void SetCoordinateSystem(int value) override { Coords = value; }
  std::string Version() const override { return "fake 1.0"; }
};

}  // namespace fake
