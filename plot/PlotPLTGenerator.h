// Plot parameters, plotter and profile settings, the plotting state shared by one run and the
// HPGL writer. Coordinates are signed 32-bit integers of 0.0001 mm (10 000 per mm); the plotter
// unit written into PLT files is 0.025 mm (an internal value div 250).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/VexaError.h"
#include "host/PlotCMXLoader.h"
#include "platform/AtomicFile.h"
#include "platform/ParallelFor.h"

namespace vexa {

// ---------------------------------------------------------------------------------------------
// Parameter records

// The plotter command set; written exactly as configured.
struct THPGL {
  std::string IN_ = "IN;";  // initialisation, written first
  std::string PU = "PU";    // knife up
  std::string PD = "PD";    // knife down
  std::string END_;         // written last (and after a roll-down when asked)
  std::string DEV = " ";    // divider between X and Y and between points
  std::string TERM = ";";   // command terminator
};

// Everything the plot pipeline reads, gathered from the plotter and the profile sections.
struct TParameters {
  THPGL HPGL;
  std::int32_t MediaWidth = 1000;   // mm
  std::int32_t MediaHeight = 1000;  // mm
  bool MediaHeightAuto = false;
  bool SaveToFile = false;
  double KnifeOffset = 0;     // mm, 0 .. 1
  double ScaleFactorX = 100;  // percent along the drawing's X axis, 50 .. 200
  double ScaleFactorY = 100;  // percent along the drawing's Y axis, 50 .. 200
  bool ScaleFactorLock = true;
  bool RotateAxis = true;  // origin on the right: drawing Y runs along plotter X
  bool UseLINTEL = false;
  bool WriteEndOnRollDown = false;
  bool OneComandPerCurve = false;
  std::int32_t CurveQualityCombo = 1;  // 0 high .. 4 draft
  double CurveQualityVal = 0;          // flattening tolerance, mm (set by InitCutOrder)
  std::int32_t ChangeFirstPointCombo = 0;       // 0 no changes, 1 by angle, 2 by distance
  std::int32_t ChangeFirstPointAngleCombo = 0;  // 0 Auto, 1 "0", 2 "90"
  std::int32_t SortCombo = 0;                   // 0 no, 1 block, 2 block with optimization
  std::int32_t SortBlockHeight = 100;           // whole mm
  bool CloseCurve = false;
  double CloseCurveVal = 0;  // mm
  bool CheckMedia = false;
  bool RollDown = false;
  std::int32_t RollDownValue = 0;  // whole mm
  bool DrawDots = false;
  bool MarkPlot = false;
  std::int32_t CropMark = 0;  // 0 none, 1 crop marks
  bool Mirror = false;
  std::string PrinterName;
  std::string ProfileName;
  bool WriteLOGS = false;
  std::string UC2;  // never read
};

// The parameters of the current run (process-wide).
extern TParameters PlotParams;

// Layout of the job on the media, filled from the plot window before each run.
struct TPlotLayout {
  double WidthScale = 100;    // percent
  double HeightScale = 100;   // percent
  double BlockHeight = 0;     // internal units (sorting band height)
  std::int32_t ShiftX = 0;    // internal units
  std::int32_t ShiftY = 0;    // internal units
  std::int32_t PassCount = 1;
};

extern TPlotLayout PlotLayout;

// A cutting order: record indexes in Item[1 .. Count]; Item[0] holds 0.
struct TOrderType {
  std::int32_t Count = 0;
  std::vector<std::int32_t> Item = std::vector<std::int32_t>(1, 0);
};

// The cutting order of the plot job (process-wide).
extern TOrderType CutOrder;

// The job rectangle in internal units; Top is the largest Y, Bottom the smallest.
struct TJobRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
};

extern TJobRect JobRect;

// An empty rectangle ready to grow: Left and Bottom 2147483647, Right and Top -2147483647.
TJobRect EmptyJobRect();
// The seed after the layout step: Left and Bottom 0, Right and Top the most negative value.
TJobRect OriginJobRect();

// True when the next pen-down point opens a new pen-down command.
extern bool StartPD;
// Pen-down length of the last job in mm (job log); the caller resets it before a run.
extern double CutLength;
// The last logged point in mm (job log length).
extern double LastLogX;
extern double LastLogY;
// Area of the job rectangle in square metres, set by ComputeJobRect.
extern double JobArea;

// ---------------------------------------------------------------------------------------------
// Settings files under the root folder

std::string PlotterIniPath();      // <root>/ini/AI/Plot/DARED4.ini
std::string ProfileIniPath();      // <root>/ini/AI/Plot/RIVOPROFILESR4.ini
std::string ManufacturerIniPath(); // <root>/ini/AI/Plot/RIVO_manuf.ini (read only)
std::string PlotConfIniPath();     // <root>/ini/AI/Plot/confR4.ini
std::string PltFilePath();         // <root>/temp/temp.plt

// The plot settings files (plotters, profiles, confR4.ini) that exist but cannot be read; their
// settings read as the defaults.
std::vector<std::string> UnreadablePlotSettings();

// Fills PlotParams from the plotter section and the profile section, with defaults and clamps.
// Fields not stored in either section (WriteLOGS, CurveQualityVal, UC2) keep their values.
void LoadPlotParameters(const std::string& printerName, const std::string& profileName);
// The same on a given record and given files (tests, batch).
void LoadPlotParameters(TParameters& params, const std::string& plotterIni, const std::string& profileIni,
                        const std::string& printerName, const std::string& profileName);

// The corrections of loading: blank DEV and TERM for empty ones, the fields clamped to the
// ranges the run accepts. Applying them twice changes nothing.
void CorrectPlotParameters(TParameters& params);

// Section names of an INI file in file order; empty when the file is missing.
std::vector<std::string> ReadSectionList(const std::string& fileName);

// The controls of the plotter options window, as stored in a plotter section. Member defaults
// are the window's own defaults (what a plotter never configured shows).
struct TPlotterSettings {
  std::string HPGLIN = "IN;";
  std::string HPGLPU = "PU";
  std::string HPGLPD = "PD";
  std::string HPGLEND;
  std::string HPGLDEV = ",";
  std::string HPGLTERM = ";";
  double KnifeOffset = 0;  // mm
  double MediaWidth = 1000;   // mm
  double MediaHeight = 1000;  // mm
  double ScaleFactorX = 100;  // percent
  double ScaleFactorY = 100;  // percent
  bool MediaHeightAuto = false;
  bool ScaleFactorLock = true;
  bool RotateAxis = true;
  bool UseLINTEL = false;
  bool OneComandPerCurve = true;
  bool WriteEndOnRollDown = false;
};

// Loads a plotter section; every missing key keeps the value of current. No control range
// applies here: the window's edits clamp what they show, the batch run takes the file as it is.
TPlotterSettings LoadPlotterSettings(const std::string& fileName, const std::string& printerName,
                                     const TPlotterSettings& current = TPlotterSettings());
// Stores every control of the options window into the plotter section; false when the file
// could not be written.
bool SavePlotterSettings(const std::string& fileName, const std::string& printerName,
                         const TPlotterSettings& settings);

// The profile last used with a plotter and its print-to-file state, stored on Print/Cut; false
// when the file could not be written.
bool StorePlotterUse(const std::string& fileName, const std::string& printerName, const std::string& profileName,
                     bool saveToFile);
std::string ReadPlotterProfileName(const std::string& fileName, const std::string& printerName);
bool ReadPlotterSaveToFile(const std::string& fileName, const std::string& printerName);

// Section COMMON of the plotter file: the selected plotter index and the preview switch.
struct TPlotCommon {
  std::int32_t Selected = 0;
  bool ShowPreview = true;
};
TPlotCommon ReadPlotCommon(const std::string& fileName);
void WritePlotCommon(const std::string& fileName, const TPlotCommon& common);

// The Prepress controls of the plot window, as stored in a profile section.
struct TPlotProfile {
  std::int32_t CurveQualityCombo = 0;
  std::int32_t SortCombo = 0;
  std::int32_t ChangeFirstPointCombo = 0;
  std::int32_t ChangeFirstPointAngleCombo = 0;
  std::int32_t CropMarkCB = 0;
  double SortBlockHeight = 100;  // mm
  double CloseCurveVal = 0;    // mm
  double RollDownVal = 0;      // mm
  bool CloseCurve = false;
  bool CheckMedia = false;
  bool DrawDots = false;
  bool MarkPlot = false;
  bool RollDown = false;
  bool Mirror = false;
};

// The entry shown when the profile file holds no section.
inline constexpr const char* NewProfileName = "New Profile";

// The profile list as the plot window shows it: the sections, or "New Profile" when none.
std::vector<std::string> ProfileList(const std::string& fileName);
// Loads a profile section; every missing key keeps the value of current. Values reach the run
// through LoadPlotParameters and its clamps alone.
TPlotProfile LoadProfile(const std::string& fileName, const std::string& profileName,
                         const TPlotProfile& current = TPlotProfile());
// Creates or overwrites the profile section. An empty name does nothing and returns false.
bool SaveProfile(const std::string& fileName, const std::string& profileName, const TPlotProfile& profile);
// Erases a profile, only when more than one profile is listed and the section exists.
bool DeleteProfile(const std::string& fileName, const std::string& profileName);
// Copies a profile to a new name (replacing a section of that name) and erases the old one.
// Refused (false) for an empty new name, a missing old section or equal names.
bool RenameProfile(const std::string& fileName, const std::string& oldName, const std::string& newName);

// A manufacturer preset as copied into the options window.
struct TManufacturerPreset {
  std::string IN = "IN;";
  std::string PU = "PU";
  std::string PD = "PD";
  std::string END;
  std::string DEV;
  std::string TERM = ";";
  double SCALE = 100;  // percent, both axes
  bool ROTATE_AXIS = true;
  bool OCPC = false;
  bool WriteEnd = false;
};

// The preset names (sections of the manufacturer file) in file order.
std::vector<std::string> ManufacturerList(const std::string& fileName);
// Reads one preset with its defaults.
TManufacturerPreset ReadManufacturerPreset(const std::string& fileName, const std::string& presetName);
// Copies a preset into the options-window controls; errors while reading are ignored.
void ApplyManufacturerPreset(const std::string& fileName, const std::string& presetName, TPlotterSettings& settings);

// confR4.ini: the plot window's unit (0 mm, 1 M, 2 inch, clamped) and the log switch.
std::int32_t ReadPlotUnit(const std::string& fileName);
void WritePlotUnit(const std::string& fileName, std::int32_t unit);
bool ReadWriteLogs(const std::string& fileName);
void WriteWriteLogs(const std::string& fileName, bool writeLogs);

// The parameter overrides of crop-mark output (a fixed command set, no rotation, one point
// per command).
void ApplyCropMarkOverrides(TParameters& params);

// ---------------------------------------------------------------------------------------------
// Geometry helpers of the writer (also used for start points)

// Direction of a segment in radians (-pi .. pi); a zero-length segment gives -pi/2.
double SegmentAngle(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
// Euclidean length in internal units, computed in mm and truncated.
std::int64_t SegmentLength(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
// b - a with both taken into 0 .. 2pi, folded into -pi .. pi. Inline: the start points take
// it for every edge of the job.
inline double AngleDelta(double a, double b) {
  constexpr double Pi = 3.141592653589793;
  constexpr double TwoPi = 2 * Pi;
  if (a < 0) a += TwoPi;
  if (b < 0) b += TwoPi;
  double r = b - a;
  if (r > Pi) r -= TwoPi;
  if (r < -Pi) r += TwoPi;
  return r;
}

// The 30-degree limit of the corner swivel (one unit in the last place above pi / 6.0).
inline constexpr double KnifeTurnLimit = 0.5235987755982989;

// ---------------------------------------------------------------------------------------------
// Placement

// Raised when a placed, scaled or shifted coordinate leaves the 32-bit range.
class EPlotRangeError : public EVexaError {
 public:
  using EVexaError::EVexaError;
};

// The records of CutOrder that exist, in storage order, each as often as the order lists it: for
// the passes that change or read every record on its own, where the order of the visits
// changes nothing and walking the storage saves the cache misses of a sorted job.
std::vector<std::int32_t> OrderedInStorage();

// Calls Work(r) for each of the Count entries from First of such a list, on several threads;
// the entries of one record, which stand side by side, go to one thread one after the other.
template <typename W>
void EachStoredRecordInParallel(const std::int32_t* First, std::size_t Count, W&& Work) {
  ParallelFor(Count, [&](std::size_t i) {
    if (i > 0 && First[i - 1] == First[i]) return;
    for (std::size_t j = i; j < Count && First[j] == First[i]; ++j) Work(First[j]);
  });
}

// Grows JobRect by the PointRect of every ordered record; sets and returns JobArea (m2), 0 while
// the rectangle holds no point.
double ComputeJobRect();
// Layout scale and mirror: moves the ordered records to the origin; updates JobRect.
void NormalizeLayout();
// Shift, axis rotation and knife margin on the media; updates JobRect.
void PlaceOnMedia();
// Plotter scale compensation of every ordered record (JobRect stays unscaled).
void ApplyScaleCompensation();

// ---------------------------------------------------------------------------------------------
// Output sinks

// Where the writer's bytes go.
class TPltSink {
 public:
  virtual ~TPltSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// Collects the bytes in memory (tests, previews).
class TPltStringSink : public TPltSink {
 public:
  void Write(std::string_view bytes) override { FText.append(bytes); }
  const std::string& Text() const { return FText; }

 private:
  std::string FText;
};

// Raised when a PLT file cannot be written; the message names the file.
class EPltFileError : public EVexaError {
 public:
  using EVexaError::EVexaError;
};

// Buffered writer into a temporary file beside the target, renamed over the target by Commit.
// Without Commit (an error on the way) the temporary file is removed and the target untouched.
class TPltFileSink : public TPltSink {
 public:
  explicit TPltFileSink(std::string fileName);
  ~TPltFileSink() override;
  TPltFileSink(const TPltFileSink&) = delete;
  TPltFileSink& operator=(const TPltFileSink&) = delete;
  void Write(std::string_view bytes) override;
  void Commit();
  const std::string& FileName() const { return FFile.Target(); }

 private:
  void Flush();
  [[noreturn]] void Fail(const std::string& what);
  TAtomicFile FFile;
  std::string FBuffer;
  bool FCommitted = false;
};

// ---------------------------------------------------------------------------------------------
// The HPGL writer

// The pen state a writer carries from point to point: StartPD and the last logged point.
// The job's writer works on the shared globals; a writer that formats a stretch of the job
// on another thread works on its own copy and lists its pen-down lengths in order, for the
// caller to add to CutLength in the job's order.
struct alignas(64) TPltPenState {  // cache lines of its own: written at every point
  bool StartPD = true;
  double LastLogX = 0;
  double LastLogY = 0;
  std::vector<double> Lengths;
};

// Writer state of one run; writes command lines ended by CR LF into a sink, in blocks (call
// Flush at the end).
class TPltWriter {
 public:
  // On the globals StartPD, CutLength, LastLogX and LastLogY.
  TPltWriter(TPltSink& sink, const TParameters& params);
  // On Pen.
  TPltWriter(TPltSink& sink, const TParameters& params, TPltPenState& pen);

  std::int32_t LastX = -1;  // end of the last written path (uncompensated)
  std::int32_t LastY = -1;
  double KnifeAngle = 0;   // radians, direction the knife last moved in
  bool AfterPenUp = true;
  double ZoneRight = 0;    // crop zone limits, mm
  double ZoneTop = 0;

  // One point: job-log length, then the command line in the configured form.
  void WritePoint(std::int64_t x, std::int64_t y, bool penDown);
  // Pen-up move to the start of a path, ahead by the reduced knife radius along KnifeAngle.
  void MoveWithKnife(std::int64_t x, std::int64_t y);
  // Corner swivel around (x, y) from inAngle to outAngle (only with a knife offset).
  void TurnKnife(std::int64_t x, std::int64_t y, double inAngle, double outAngle, std::int64_t segLen);
  // One command line (CR LF appended).
  void Line(std::string_view text);
  // Raw bytes.
  void Raw(std::string_view bytes);
  // Hands everything written so far to the sink; output is collected in blocks until then.
  void Flush();

 private:
  TPltWriter(TPltSink& sink, const TParameters& params, bool& startPD, double& lastLogX, double& lastLogY,
             std::vector<double>* lengths);
  void EndLine();
  // Room for n more bytes at the end of the output.
  char* Room(std::size_t n) {
    if (FOut.size() - FUsed < n) FOut.resize(FUsed + n);
    return FOut.data() + FUsed;
  }
  TPltSink& FSink;
  const TParameters& FParams;
  bool& FStartPD;
  double& FLastLogX;
  double& FLastLogY;
  std::vector<double>* FLengths = nullptr;  // else the lengths go to CutLength
  std::size_t FPointRoom = 0;  // the longest point line the commands can make
  std::string FOut;            // bytes [0, FUsed) are output not yet handed to the sink
  std::size_t FUsed = 0;
};

// The crop-mark header (through the language switch) for a placed job rectangle.
std::string CropMarkHeader(const TJobRect& rect);
// The crop-mark trailer.
std::string CropMarkTrailer();

// Writes the job (CutOrder over PlotJob, PlotParams, PlotLayout, JobRect) into a sink.
// Applies the plotter scale compensation to the ordered records first.
void WritePlt(TPltSink& sink);
// The same into a file, replaced only when the whole job was written.
void WritePlt(const std::string& fileName);

}  // namespace vexa

#if __has_include("plot/PlotCutOrder.h")
#include "plot/PlotCutOrder.h"
#endif
