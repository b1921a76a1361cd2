// The SVG document host: opens an SVG file and serves it through the automation interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Automation.h"
#include "svghost/DocumentFile.h"

namespace vexa::svg {

class TSvgModel;

// Status of opening a document.
enum class TSvgStatus { Ok, FileError, XmlError, BadDocument, LimitExceeded };

// Outcome of opening (and of selecting by id): status, file, line (0 when none) and reason.
struct TSvgLoadResult {
  TSvgStatus Status = TSvgStatus::Ok;
  std::string File;
  int Line = 0;
  std::string Reason;
  explicit operator bool() const { return Status == TSvgStatus::Ok; }
  // "file:line: reason", or "file: reason" without a line.
  std::string Description() const;
};

// Something in a readable document that the host repaired the way SVG renderers do: the file,
// line (0 when none) and what was done.
struct TSvgWarning {
  std::string File;
  int Line = 0;
  std::string Reason;
  // "file:line: reason", or "file: reason" without a line.
  std::string Description() const;
};

// The warnings as one text, a line "warning: file:line: reason" each; empty when none.
std::string WarningsText(const std::vector<TSvgWarning>& warnings);

// One item of the default selection, as a window shows and picks it.
struct TSvgTopItem {
  std::string Id;     // the element's id, "" when it has none
  std::string Layer;  // the name of its layer, "" for an item directly inside the root
  // Geometric bounds in points, y up.
  double Left = 0, Bottom = 0, Right = 0, Top = 0;
};

// What a document is opened for: changing (and saving) it, or reading it only, which lets the
// open give back the file's text as it builds the items (see TSvgDocument::KeepReadingOnly):
// with or without selecting items by id first.
enum class TSvgOpenFor { Changing, Reading, ReadingById };

// Deepest element nesting a document may have (<use> expansion included).
constexpr int kMaxSvgNesting = 256;
// Most items a document may show (guards against <use> chains that multiply).
constexpr std::size_t kMaxSvgItems = 5000000;

// An open document.
class TSvgDocument : public ai::Document {
 public:
  // Opens fileName, a regular file of at most sizeLimit bytes; nullptr with result set when it
  // cannot be read. Opened for reading, changes, Text(), Save() and TopItems() refuse from the
  // start, and SelectIds() too unless opened for reading by id (then until KeepReadingOnly()).
  static std::shared_ptr<TSvgDocument> Open(const std::string& fileName, TSvgLoadResult& result,
                                            std::uint64_t sizeLimit = kMaxSvgFileBytes,
                                            TSvgOpenFor purpose = TSvgOpenFor::Changing);
  // Opens a document given as text; fileName names it in messages and is where Save writes.
  static std::shared_ptr<TSvgDocument> OpenText(const std::string& fileName, std::string text,
                                                TSvgLoadResult& result);
  ~TSvgDocument() override;

  // Replaces the selection by the items with these ids, in the order given; an id that names
  // no visible item leaves the selection unchanged and is reported.
  TSvgLoadResult SelectIds(const std::vector<std::string>& ids);
  // What was repaired while reading, in document order, each place and reason once.
  const std::vector<TSvgWarning>& Warnings() const;
  // The items of the default selection (every item directly inside the root or a layer) in
  // document order, as loaded.
  std::vector<TSvgTopItem> TopItems() const;
  // Replaces the selection by these items of TopItems(), in the order given; an id-bearing item
  // is the item its id selects. Indexes out of range are left out.
  void SelectTopItems(const std::vector<std::size_t>& indexes);
  // The document as Save writes it, the changes made through the interface included.
  std::string Text();
  // True when something was changed through the interface since opening or the last save.
  bool Modified() const;
  // Writes the document atomically (temporary file beside it, then rename); fileName empty:
  // its own file. False with reason on failure; the original file is then untouched.
  bool Save(std::string& reason, const std::string& fileName = std::string());
  // For a reader that saves nothing: frees the file's text and its XML tree (a large part of
  // the document's memory). Everything read through the interface answers as before; changes,
  // Text(), Save(), SelectIds() and TopItems() refuse from then on.
  void KeepReadingOnly();
  // For a writer that has read the selection and now only adds paths and saves: frees the items
  // loaded and their geometry, another large part of the document's memory. The tree stays and
  // the document saves as before; the selection is empty from then on, and TopItems() and
  // SelectIds() refuse.
  void KeepSavingOnly();
  // Page size in points.
  double PageWidth() const;
  double PageHeight() const;

  std::vector<std::shared_ptr<ai::PageItem>> Selection() const override;
  std::string FullName() const override;
  void Activate() override {}
  std::shared_ptr<ai::Pages> Pages() override;
  ai::TPointArray PointPair() const override { return {0.0, 0.0}; }
  std::shared_ptr<ai::Layer> ActiveLayer() override;
  // The selected items' geometry in points and bounds, computed on several cores; reading a
  // path's points afterwards only looks them up, from any thread.
  bool PrepareSelectionReading() override;

 private:
  TSvgDocument() = default;
  std::shared_ptr<TSvgModel> FModel;
};

// The application: holds the active document and the coordinate-system setting.
class TSvgApplication : public ai::Application {
 public:
  void SetActiveDocument(std::shared_ptr<TSvgDocument> document) { FDocument = std::move(document); }
  std::shared_ptr<ai::Document> ActiveDocument() override { return FDocument; }
  int CoordinateSystem() const override { return FCoordinateSystem; }
  void SetCoordinateSystem(int value) override { FCoordinateSystem = value; }
  std::string Version() const override;

 private:
  std::shared_ptr<TSvgDocument> FDocument;
  int FCoordinateSystem = 0;
};

// Makes application the one that ai::CreateApplication() finds (nullptr: none).
void ServeApplication(std::shared_ptr<ai::Application> application);
// What the exported VexaAutomationServer of a hosting program returns.
void* ServedApplicationSlot();

}  // namespace vexa::svg

// Defines the exported server function in a hosting executable (link it with ENABLE_EXPORTS).
#define VEXA_DEFINE_AUTOMATION_SERVER()                                           \
  extern "C" __attribute__((visibility("default"))) void* VexaAutomationServer() { \
    return vexa::svg::ServedApplicationSlot();                                    \
  }
