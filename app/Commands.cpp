// The command table, the option parser and the document opening shared by every command.
#include "app/Commands.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <new>

#include "app/DocumentMemoryNeed.h"
#include "platform/ProductData.h"
#include "platform/VexaRoot.h"
#include "plot/PlotPLTGenerator.h"
#include "ui/VexaDialogs.h"

namespace vexa {

// Carries a command line from its words to an exit code: RunCommandLine looks the first word up in
// this table, builds a TCommandContext and calls the row's Run with the remaining words. The
// command then parses those words with TArguments and opens its document through the context, and
// what either of them throws comes back to RunCommandLine as a message and an exit code. A row
// with a null Run goes to the window runner instead. The table is a function-local static, built
// on the first call, so pointers to its rows stay valid until the program ends.
const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> table = {
      {"info", "info DOC.svg [--select ID,...] [--job]",
       "print the selection as the library sees it; --job: also the plot job that will be cut", RunInfo, nullptr},
      {"cut", "cut DOC.svg --plotter NAME --profile NAME [--select ID,...] [--x MM] [--y MM] [--width-scale PCT] [--height-scale PCT] [--size W[,H]] [--lock] [--align NAME] [--colors all|none|N,...] [--passes N] [--out FILE] [--check-media] [--yes] [PREPRESS OPTIONS]", "cut the selection: write <root>/temp/temp.plt and deliver it to the plotter", RunCut, CutDetails},
      {"preview", "preview DOC.svg --plotter NAME --profile NAME [-o SHEET.png] [--knife-way] [--size WxH] [LAYOUT OPTIONS]", "draw the plot window's preview sheet (and the knife way) into a PNG image", nullptr, PreviewDetails},
      {"plotters", "plotters", "list the plotters: the printer queues, FILE and the configured plotter settings", RunPlotters, nullptr},
      {"plotter", "plotter show NAME | set NAME KEY=VALUE ... | preset NAME PRESET | presets | remove NAME", "show or change a plotter's settings as the plotter options window does", RunPlotter, PlotterDetails},
      {"profiles", "profiles", "list the profiles", RunProfiles, nullptr},
      {"profile", "profile show NAME | add NAME [KEY=VALUE ...] | rename OLD NEW | delete NAME", "show, create, change, rename or delete a profile (the plot window's Prepress settings)", RunProfile, ProfileDetails},
      {"estimate", "estimate DOC.svg [--select ID,...] [--method plotter|laser] [--cost N] [--up-factor N] [--down-factor N] [--knife-offset N] [--updown N] [--speed N] [--up-speed N] [--laser-updown N]", "estimate the cutting time and cost of the selection", RunEstimate, nullptr},
      {"weed", "weed DOC.svg [--select ID,...] (--lines | --boxes) [--margins MM] [--shorter MM] [--direction auto|horizontal|vertical] [--separators no|horizontal|vertical|both] [--bound-box] [--box-width MM] [--box-height MM] [--best-direction] [-o OUT.svg]", "add weeding lines or boxes around the selection and save the document (in place or to OUT.svg)", RunWeed, nullptr},
      {"open", "open [DOC.svg]", "open the document window: select artwork with the mouse and run the Vexa commands", nullptr, nullptr},
      {"roll-down", "roll-down --plotter NAME MM", "move the media forward by MM whole millimetres", RunRollDown, nullptr},
      {"origin", "origin --plotter NAME", "send the knife to the origin", RunOrigin, nullptr},
      {"--command", "--command CODE DOC.svg [--select ID,...]",
       "run one command of the plug-in library with its windows (1 Plot/Cut, 5 time and cost, 6 weeding, 8 the "
       "launcher panel, any other the settings); saves the document when the library changed it",
       nullptr, nullptr},
  };
  return table;
}

// Built from the table's Usage and Summary texts, so a new row shows up here without a change to
// this function.
std::string UsageText() {
  std::string text =
      "Usage: vexa COMMAND [ARGUMENTS]\n"
      "Prepares vector artwork of an SVG document for sign-cutting plotters.\n\n"
      "Commands:\n";
  for (const TCommand& c : Commands()) {
    text += "  vexa ";
    text += c.Usage;
    text += "\n      ";
    text += c.Summary;
    text += "\n";
  }
  text +=
      "  vexa help, vexa --help\n"
      "      show this text\n"
      "  vexa --version\n"
      "      show the version\n\n"
      "--select takes element ids separated by commas; an empty list (--select=) selects nothing;\n"
      "without it the selection is every item directly inside the document or one of its layers.\n"
      "Exit codes: 0 done, 1 refused job or unusable document, 2 wrong command line.\n";
  return text;
}

// Adds the full stop after Summary itself, so the summaries in the table are written without one.
// Details is called only when help is asked for.
std::string CommandHelpText(const TCommand& c) {
  std::string text = std::string("Usage: vexa ") + c.Usage + "\n" + c.Summary + ".\n";
  if (c.Details != nullptr) text += "\n" + c.Details();
  return text;
}

// Sorts the words in one pass, so options and positional words may be mixed freely. Only words
// that begin with two dashes count as options: "-5" and "-o" end up positional, which is why a
// command with -o must call TakeOutputOption first.
TArguments::TArguments(const std::vector<std::string>& args, const std::vector<TOptionSpec>& specs) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      FPositional.push_back(arg);
      continue;
    }
    // The first "--" is dropped and everything after it is positional, so a file whose name begins
    // with "--" can still be given.
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = arg.substr(2);
    std::string value;
    bool inlineValue = false;
    // Only the first '=' splits: "--name=a=b" gives the value "a=b". inlineValue is kept apart
    // from value because "--select=" carries an empty value that still counts as given.
    const std::size_t eq = name.find('=');
    if (eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      inlineValue = true;
    }
    const TOptionSpec* spec = nullptr;
    for (const TOptionSpec& s : specs) {
      if (name == s.Name) spec = &s;
    }
    if (spec == nullptr) throw EUsageError("unknown option --" + name);
    if (FValues.count(name)) throw EUsageError("option --" + name + " given twice");
    // The next word is taken as the value whatever it looks like, so "--shorter -5" reads -5. The
    // ++i below steps over it so that it is not parsed again.
    if (spec->TakesValue && !inlineValue) {
      if (i + 1 >= args.size()) throw EUsageError("option --" + name + " needs a value");
      value = args[++i];
    } else if (!spec->TakesValue && inlineValue) {
      throw EUsageError("option --" + name + " takes no value");
    }
    // Flags are stored too, with an empty value; Has looks only at the presence of the key.
    FValues[name] = value;
  }
}

// The fallback stands in only for an absent option. One given as "--name=" returns its empty
// value.
std::string TArguments::Value(const std::string& name, const std::string& fallback) const {
  auto it = FValues.find(name);
  return it == FValues.end() ? fallback : it->second;
}

// Uses from_chars, which ignores the locale and must consume the whole text: "1,5" stops at the
// comma and is refused.
double TArguments::Number(const std::string& name, double fallback) const {
  auto it = FValues.find(name);
  if (it == FValues.end()) return fallback;
  const std::string& text = it->second;
  double v = 0;
  const char* begin = text.data();
  // from_chars does not accept a leading plus sign, so it is skipped here: "+2.5" reads as 2.5.
  if (!text.empty() && text[0] == '+') ++begin;
  auto [end, ec] = std::from_chars(begin, text.data() + text.size(), v);
  // from_chars also parses "inf" and "nan"; the isfinite test turns them away, so the range test
  // in NumberWithin never meets a NaN, against which both comparisons would be false.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) {
    throw EUsageError("option --" + name + " needs a number, not \"" + text + "\"");
  }
  return v;
}

// The limits are inclusive and hold for the fallback as well, so a fallback outside them would
// throw even when the option is absent. With low -10, high 10 and unit "mm", "--shorter 12" gives
// "option --shorter must lie between -10 and 10 (mm)".
double TArguments::NumberWithin(const std::string& name, double fallback, double low, double high,
                                const std::string& unit) const {
  const double v = Number(name, fallback);
  if (v < low || v > high) {
    char text[160];
    std::snprintf(text, sizeof text, "option --%s must lie between %g and %g", name.c_str(), low, high);
    throw EUsageError(unit.empty() ? std::string(text) : text + (" (" + unit + ")"));
  }
  return v;
}

// Decimal digits with an optional minus sign; "+5", "5.0" and a value too large for int all throw.
int TArguments::Integer(const std::string& name, int fallback) const {
  auto it = FValues.find(name);
  if (it == FValues.end()) return fallback;
  const std::string& text = it->second;
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    throw EUsageError("option --" + name + " needs an integer, not \"" + text + "\"");
  }
  return v;
}

std::string FixedText(double v, int decimals) {
  // The digits printf's "%.*f" gives, without its cost: a listing prints hundreds of thousands.
  char text[400];
  // The largest double has 309 digits before the point, so the buffer suffices for ordinary counts
  // of decimals. If it does not, to_chars reports an error and the snprintf path below is taken.
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
  if (r.ec == std::errc()) return std::string(text, r.ptr);
  // The first snprintf only measures. The extra character makes room for the terminating null,
  // which the resize to the returned length then cuts off.
  std::string wide(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, v)) + 1, '\0');
  wide.resize(static_cast<std::size_t>(std::snprintf(wide.data(), wide.size(), "%.*f", decimals, v)));
  return wide;
}

// Changes args in place and has to run before TArguments sees them. An empty file name is refused,
// so a non-empty outFile also serves as the mark that -o was already given.
std::string TakeOutputOption(std::vector<std::string>& args) {
  std::string outFile;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") break;
    if (args[i] != "-o") continue;
    if (!outFile.empty()) throw EUsageError("option -o given twice");
    if (i + 1 >= args.size() || args[i + 1].empty()) throw EUsageError("option -o needs a file name");
    outFile = args[i + 1];
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    // Cancels the loop's ++i, so the word that moved into the gap is looked at next. For {"a.svg",
    // "-o", "b.svg", "--lines"} the erase at i = 1 leaves "--lines" at index 1, which is read
    // next. At i = 0 the unsigned index wraps around and the ++i brings it back to 0.
    --i;
  }
  return outFile;
}

TCommandContext::TCommandContext() : FApplication(std::make_shared<svg::TSvgApplication>()) {
  svg::ServeApplication(FApplication);
}

namespace {

// The ids of a --select value; an empty value is an empty list.
std::vector<std::string> SelectIdList(const std::string& selectIds) {
  std::vector<std::string> ids;
  std::size_t start = 0;
  // The <= lets a trailing comma be noticed: for "a," start becomes 2, equal to the size, and one
  // more round finds an empty id and throws. For "a,b" start goes 0, 2, 4 and the loop ends with
  // two ids.
  while (!selectIds.empty() && start <= selectIds.size()) {
    std::size_t comma = selectIds.find(',', start);
    if (comma == std::string::npos) comma = selectIds.size();
    const std::string id = selectIds.substr(start, comma - start);
    if (id.empty()) throw EUsageError("--select: empty id in \"" + selectIds + "\"");
    ids.push_back(id);
    start = comma + 1;
  }
  return ids;
}

}  // namespace

// A plain string cannot tell an absent selection from an empty one, so empty means the default
// here; the overload with TArguments uses Has to keep the two apart.
svg::TSvgDocument& TCommandContext::OpenDocument(const std::string& fileName, const std::string& selectIds) {
  const std::vector<std::string> ids = SelectIdList(selectIds);
  return Open(fileName, selectIds.empty() ? nullptr : &ids);
}

svg::TSvgDocument& TCommandContext::OpenDocument(const std::string& fileName, const TArguments& arguments) {
  // Parsed before the file is opened, so a malformed --select is reported as a usage error without
  // reading the document.
  const std::vector<std::string> ids = SelectIdList(arguments.Value("select"));
  return Open(fileName, arguments.Has("select") ? &ids : nullptr);
}

svg::TSvgDocument& TCommandContext::OpenDocumentForReading(const std::string& fileName, const TArguments& arguments) {
  const std::vector<std::string> ids = SelectIdList(arguments.Value("select"));
  const bool select = arguments.Has("select");
  svg::TSvgDocument& document =
      Open(fileName, select ? &ids : nullptr, select ? svg::TSvgOpenFor::ReadingById : svg::TSvgOpenFor::Reading);
  // Comes after Open, because the selection is made in there and the document is reduced only once
  // that is done.
  document.KeepReadingOnly();
  return document;
}

// The new document replaces the current one only at the end. If loading or selecting throws,
// FDocument and the application's active document stay as they were.
svg::TSvgDocument& TCommandContext::Open(const std::string& fileName, const std::vector<std::string>* ids,
                                         svg::TSvgOpenFor purpose) {
  svg::TSvgLoadResult result;
  auto document = svg::TSvgDocument::Open(fileName, result, svg::kMaxSvgFileBytes, purpose);
  if (!document) throw ECommandError(result.Description());
  // What the host repaired, in one message for the whole document.
  if (const std::string repaired = svg::WarningsText(document->Warnings()); !repaired.empty()) ShowInfo(repaired);
  if (ids) {
    const svg::TSvgLoadResult selected = document->SelectIds(*ids);
    if (!selected) throw ECommandError(selected.Description());
  }
  FDocument = document;
  FApplication->SetActiveDocument(document);
  return *FDocument;
}

// The application lets go of the document first; the move then leaves FDocument null, so a later
// Document() throws.
std::shared_ptr<svg::TSvgDocument> TCommandContext::TakeDocument() {
  FApplication->SetActiveDocument(nullptr);
  return std::move(FDocument);
}

svg::TSvgDocument& TCommandContext::Document() {
  if (!FDocument) throw ECommandError("no document is open");
  return *FDocument;
}

// Shows one message per file through whichever dialog backend is set. RunService calls it before
// installing its noting dialogs, so an unreadable settings file alone does not make the command
// count as refused.
void ReportUnreadablePlotSettings() {
  for (const std::string& file : UnreadablePlotSettings())
    ShowInfo(TranslateText("The settings file cannot be read; its settings are not used:") + " " + file);
}

int RunCommandLine(const std::vector<std::string>& args, std::unique_ptr<TCommandContext>* Kept) {
  if (args.empty()) {
    std::cerr << UsageText();
    return kExitUsage;
  }
  const std::string& name = args[0];
  if (name == "help" || name == "--help" || name == "-h") {
    std::cout << UsageText();
    return kExitOk;
  }
  if (name == "--version") {
    std::cout << "vexa " << VEXA_VERSION << "\n";
    return kExitOk;
  }
  const TCommand* command = nullptr;
  for (const TCommand& c : Commands()) {
    if (name == c.Name) command = &c;
  }
  if (command != nullptr) {
    // Looked for before anything is started or created, so the help of a window command needs no
    // window program. Words after "--" are not searched.
    for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
      if (args[i] == "--help" || args[i] == "-h") {
        std::cout << CommandHelpText(*command);
        return kExitOk;
      }
    }
  }
  // This program has no windows: the window program runs the whole command line in its place.
  if (command != nullptr && command->Run == nullptr && !InstalledWindowCommands()) return StartWindowProgram(args);
  try {
    // Thrown inside the try so that an unknown command shares the usage handler below, and before
    // any folder is created.
    if (command == nullptr) throw EUsageError("unknown command \"" + name + "\"");
    // A failure here or in the copying below is only reported; the command still runs.
    if (!EnsureWorkingFolders()) {
      std::cerr << "vexa: cannot create the working folders under " << VexaRoot() << "\n";
    }
    if (!CopyProductData(ProductDataFolder())) {
      std::cerr << "vexa: cannot copy the product data into " << VexaRoot() << "\n";
    }
    // Set before the context exists, and so before the command can open a document.
    svg::SetDocumentMemoryFactor(DocumentMemoryFactor(args));
    auto context = std::make_unique<TCommandContext>();
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // InstalledWindowCommands() is not null when it is called here: a command without Run and
    // without an installed runner has already returned through StartWindowProgram.
    const int code = command->Run ? command->Run(*context, std::move(rest))
                                  : InstalledWindowCommands()(command->Name, *context, std::move(rest));
    // The application is withdrawn before the context is handed to Kept or freed at the end of the
    // block. The handlers below withdraw it too, so no way out of the try leaves it served.
    svg::ServeApplication(nullptr);
    if (Kept) *Kept = std::move(context);
    return code;
  } catch (const EUsageError& e) {
    svg::ServeApplication(nullptr);
    std::cerr << "vexa: " << e.what() << "\n\n" << UsageText();
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    // By now unwinding has destroyed the context, which releases its hold on the document before
    // the message is written. This handler must stand before the one for std::exception, which
    // would also catch bad_alloc.
    svg::ServeApplication(nullptr);
    std::cerr << "vexa: the memory ran out: this job needs more than the machine could give\n";
    return kExitRefused;
  } catch (const std::exception& e) {
    svg::ServeApplication(nullptr);
    std::cerr << "vexa: " << e.what() << "\n";
    return kExitRefused;
  }
}

}  // namespace vexa
