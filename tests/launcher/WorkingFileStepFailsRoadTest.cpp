// Every step of the I/O on a run's files fails in turn: the steps of a clean run are counted
// (fnd::WorkingFileSteps: the working files of the run's temporary folder, both looks whether it
// takes files included, and the pictures' own files in the save folder), then each run fails one
// of them, with a full disk, a read-only one, a failing one (EIO) or a call interrupted, or takes
// only part of a write, once (the next call succeeds: another program freed a little) or for
// good (every later call of its kind fails, the disk itself full or read-only from there). Each picture saved must
// be the clean run's, pixel for pixel; a picture not saved is named lost with status 1, and one
// written whole is never deleted: its bytes stay where the user is told.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "ErrorOutput.h"
#include "BasicModeRoadSupport.h"
#include "RequestRoadSupport.h"
#include "SavedPixels.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TransferTestSupport.h"
#include "capture/Constants.h"
#include "foundation/Bundle.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/RunTempFolder.h"
#include "foundation/StringFormat.h"
#include "foundation/WorkingFileSteps.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;
using Kind = fnd::WorkingFileSteps::Kind;

std::string givenUpOnAStepText(const fs::path& given, int why) {
  return fnd::formatString(fnd::Bundle::main().localizedString("IDS_MSG_1645", "", "Message"),
                           {given.string(), fnd::RunTempFolder::reasonText(why), fnd::Paths::configDir() + "/temp",
                            fnd::RunTempFolder::nextStartAdviceText(why, given.string())});
}

// What is said of a save folder that cannot be written to: the cause of a read-only one.
std::string unwritableSaveFolderText(const fs::path& folder) {
  return fnd::formatString(fnd::Bundle::main().localizedString("PVTO_ERROR_03", "", "PictavoTrivo"), {folder.string()});
}

// What is said of a picture lost for no named reason.
std::string bareFailureText() { return fnd::Bundle::main().localizedString("IDS_ERROR_08", "", "Message"); }

// The feeder scanner with `sheets` sheets, handing each page over in a file of the run's temporary
// folder when `pagesInFiles` (else row by row): the device file's path.
std::string stepsScanner(int sheets, bool pagesInFiles) {
  const std::string path = roadScannersAtFullPace(roadScannerAloneWithPages("Vantrel TS-500 Virtual", sheets));
  if (!pagesInFiles) return path;
  const auto written = fnd::PropertyList::readFile(path);
  EXPECT_TRUE(written.ok());
  if (!written.ok()) return path;
  fnd::Array devices = written.value->toDictionary().array("Devices");
  setInEveryDevice(devices, "Behaviour", "PageDelivery", fnd::Value("File"));
  EXPECT_TRUE(fnd::PropertyList::writeFile(fnd::Value(fnd::Dictionary{{"Devices", devices}}), path));
  return path;
}

// The folders a step may be in.
enum class Where { Chosen, Fallback, Save };
const char* whereName(Where where) {
  switch (where) {
    case Where::Chosen: return "the temporary folder";
    case Where::Fallback: return "the fallback";
    case Where::Save: return "the save folder";
  }
  return "?";
}

// A file's name with what differs from run to run taken out (the serials of working and partial
// files), so that a step of one run is found again in the next.
std::string stepFileName(const fs::path& path) {
  std::string name = path.filename().string();
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) continue;
    // A number, with the hexadecimal part of a serial after it.
    std::size_t end = i;
    while (end < name.size() && (std::isxdigit(static_cast<unsigned char>(name[end])) || name[end] == '-')) ++end;
    name.replace(i, end - i, "#");
  }
  return name;
}

// One step of a run: its kind, the file (its name as stepFileName gives it) and folder, and how
// many steps of that kind that file had before it. The same in every run of a road, whatever
// the threads interleave.
struct Step {
  Kind kind = Kind::Open;
  std::string file;
  Where where = Where::Chosen;
  int nth = 0;
  bool operator<(const Step& o) const {
    return std::tie(kind, file, where, nth) < std::tie(o.kind, o.file, o.where, o.nth);
  }
  bool operator==(const Step& o) const { return !(*this < o) && !(o < *this); }
  std::string text() const {
    return std::string(fnd::WorkingFileSteps::name(kind)) + " " + std::to_string(nth + 1) + " of " + file + " in " +
           whereName(where);
  }
};

// A write the disk takes only part of, as a fault of the table.
constexpr int kShortWrite = fnd::WorkingFileSteps::kShortWrite;

std::string faultName(int fault) {
  switch (fault) {
    case ENOSPC: return "ENOSPC";
    case EROFS: return "EROFS";
    case EIO: return "EIO";
    case EINTR: return "EINTR";
    case kShortWrite: return "a short write";
  }
  return std::to_string(fault);
}

// How a step is refused.
enum class Refusal {
  Once,                 // that call alone: the next one finds room again
  ForGood,              // that call and every later one of its kind in its folder, the disk full or read-only
  ForGoodFallbackFull,  // the same, and the fallback's disk with it
};

// Whether `fault` is met by the call as the rule bears it: an interrupted call is made again, a
// short write goes on where it stopped; nothing is lost, given up or said. (A call interrupted
// every time it is made is its folder's refusal, as any other.)
bool borneByTheCall(int fault, Refusal refusal) {
  return fault == kShortWrite || (fault == EINTR && refusal == Refusal::Once);
}
const char* refusalName(Refusal refusal) {
  switch (refusal) {
    case Refusal::Once: return "once";
    case Refusal::ForGood: return "for good";
    case Refusal::ForGoodFallbackFull: return "for good, the fallback too";
  }
  return "?";
}

// Which steps of a clean run a row fails.
enum class Steps {
  Every,           // each in turn
  Representative,  // of each series (one kind on one file) the first two, the middle one and the last two
  // As Representative, of the page file and the working TIFF made from it alone: what a page
  // handed over in a file changes (the rest is the same road's without it).
  PageFile,
};

// One road a run takes: how many sheets, saved as what, at what resolution, the pages handed over
// how, started how.
struct StepsRoad {
  const char* what;
  int sheets;
  int format;         // 0 JPEG, 1 TIFF
  int dpi;            // a request's (the window scans at its own)
  bool pagesInFiles;  // the scanner hands each page over in a file of the run's folder
  bool window;        // the main window's basic tab, its Scan pressed (else a request)
  Steps steps;
};

// A row of the table: a road, how its steps are refused, with which errors.
struct StepsRow {
  StepsRoad road;
  Refusal refusal;
  std::vector<int> faults;
  std::string name;
};

void PrintTo(const StepsRow& row, std::ostream* out) { *out << row.road.what << ", refused " << refusalName(row.refusal); }

// What a run saved: its pictures by name, decoded, and every other file left in the save folder.
struct RunPictures {
  std::map<std::string, SavedPixels> visible;
  std::map<std::string, SavedPixels> hidden;
};

RunPictures picturesIn(const fs::path& folder) {
  RunPictures pictures;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name == "filler") continue;
    (name.rfind(".", 0) == 0 ? pictures.hidden : pictures.visible)[name] = savedPixels(e.path());
  }
  return pictures;
}

// How many files are seen in `folder` (not the disk's filler).
std::size_t visibleFilesIn(const fs::path& folder) {
  std::size_t n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    n += name.rfind(".", 0) != 0 && name != "filler";
  }
  return n;
}

class WorkingFileStepFails : public RequestRoad, public testing::WithParamInterface<StepsRow> {
 protected:
  struct Run {
    std::vector<Step> steps;  // in the order met
    bool failed = false;      // the step asked for was reached and failed
    RunPictures pictures;
    int status = -1;
    std::string said;  // the error output and every message
    bool leftBehind = false;
    int sheetsBegun = 0;  // the sheets the scanner began
    fs::path chosen;
    fs::path saveFolder;
    // Pictures kept in sight in a temporary folder (`….not-saved.…`), by path, decoded.
    std::map<std::string, SavedPixels> keptAside;
  };
  struct Failure {
    Step step;
    int fault = 0;
    Refusal refusal = Refusal::Once;
    Where where() const { return step.where; }
  };

  // One run of `road`; `failure` (none when its fault is 0) refuses its step.
  Run runOnce(const StepsRoad& road, const Failure& failure) {
    Run run;
    const fs::path chosen = testenv::freshFolder("steps-chosen");
    run.chosen = chosen;
    // The window scans the whole glass: its working files want more room than a request's sheet.
    const bool large = road.window || road.dpi > 150;
    const char* size = large ? "size=96m" : "size=32m";
    testenv::SmallDisk disk(chosen, size);
    if (!disk.mounted()) return run;
    const fs::path fallback = fs::path(fnd::Paths::configDir()) / "temp";
    fs::create_directories(fallback);
    testenv::SmallDisk fallbackDisk(fallback, large ? "size=256m" : size);
    const fs::path folder = testenv::freshFolder("steps-saved");
    run.saveFolder = folder;
    testenv::SmallDisk saveDisk(folder, "size=64m");
    writePreferencesNamingTemporaryFolder(chosen);
    const testenv::ScopedEnv devices(capture::kDeviceFileVariable, road.window ? windowStepsScanner(road.pagesInFiles)
                                                                               : stepsScanner(road.sheets, road.pagesInFiles));
    testenv::ReadOnlyOver readOnly, readOnlyFallback;
    std::mutex mutex;
    std::map<std::pair<Kind, std::pair<std::string, Where>>, int> seen;
    bool refusing = false;  // for good: the step was met
    Where refusingIn = Where::Chosen;
    const auto whereOf = [&](const std::string& path) {
      const fs::path at = fs::path(path).lexically_normal();
      const auto under = [&](const fs::path& base) {
        const std::string b = base.lexically_normal().string();
        return at.string().rfind(b + "/", 0) == 0;
      };
      return under(folder) ? Where::Save : under(fallback) ? Where::Fallback : Where::Chosen;
    };
    const auto makeDiskRefuse = [&](Where where) {
      const fs::path at = where == Where::Save ? folder : where == Where::Fallback ? fallback : chosen;
      // (A failing disk, interrupted calls and short writes are the steps' answers alone.)
      if (failure.fault == ENOSPC)
        testenv::fillDisk(at);
      else if (failure.fault == EROFS)
        (where == Where::Fallback ? readOnlyFallback : readOnly).put(at);
    };
    fnd::WorkingFileSteps::setWatcher(
        [&](std::uint64_t, Kind kind, const std::string& path) {
          std::lock_guard lock(mutex);
          const Where where = whereOf(path);
          const std::string file = stepFileName(path);
          const Step step{kind, file, where, seen[{kind, {file, where}}]++};
          run.steps.push_back(step);
          if (failure.fault == 0) return 0;
          if (refusing) {
            const bool sameFolder = where == refusingIn ||
                                    (failure.refusal == Refusal::ForGoodFallbackFull && where == Where::Fallback);
            return kind == failure.step.kind && sameFolder ? failure.fault : 0;
          }
          if (!(step == failure.step)) return 0;
          run.failed = true;
          if (failure.refusal != Refusal::Once) {
            refusing = true;
            refusingIn = where;
            makeDiskRefuse(where);
            if (failure.refusal == Refusal::ForGoodFallbackFull && where != Where::Save) makeDiskRefuse(Where::Fallback);
          }
          return failure.fault;
        },
        folder.string());
    // The scan module's thread reports each sheet it begins.
    std::atomic<int> sheetsBegun{0};
    const fnd::NotificationCenter::Token begun = fnd::NotificationCenter::defaultCenter().observe(
        velmor::report::kImageInfo, nullptr, [&sheetsBegun](const fnd::Notification&) { ++sheetsBegun; });
    std::vector<std::string> texts;
    collectEveryMessage(texts);
    {
      ErrorOutput errors;
      if (road.window)
        scanFromTheWindow(folder, road.format, texts);
      else
        launchWithRequest(uiLessRequestSavingAs(road.format, 1, folder, road.dpi));
      const bool ended = runUntil([&] { return kit::Application::shared().isTerminated() && !delegate->isTransferring(); }, 2400);
      run.said = errors.text();
      EXPECT_TRUE(ended) << "the program ended";
    }
    fnd::WorkingFileSteps::setWatcher({});
    for (const std::string& text : texts) run.said += text + "\n";
    run.status = delegate->exitStatus();
    run.sheetsBegun = sheetsBegun.load();
    run.pictures = picturesIn(folder);
    for (const fs::path& kept : picturesKeptAside(chosen.string())) {
      run.keptAside[kept.string()] = savedPixels(kept);
      std::error_code gone;
      fs::remove(kept, gone);
    }
    // A working file in a folder gone read-only cannot be removed: it goes with the run's folder
    // once that can be written again, and is no hidden file among the pictures.
    run.leftBehind = !(failure.fault == EROFS && failure.refusal != Refusal::Once) && anyTemporaryFileLeft();
    endRun();
    fnd::RunTempFolder::remove();
    return run;
  }

  // The steps of `clean` a row on `road` fails, in the order met: every one, or of each series
  // (one kind on one file, over every sheet) the first two, the middle one and the last two of
  // the second sheet's share (a multi-sheet road) or of the whole (a one-sheet road); with
  // Steps::PageFile only the page file's and the working TIFF's series.
  static std::vector<Step> stepsToFail(const std::vector<Step>& clean, const StepsRoad& road) {
    if (road.steps == Steps::Every) return clean;
    const auto pageFiles = [](const Step& s) {
      return s.file.find("velmor-") != std::string::npos || s.file.find("PVTO_tmpTF") != std::string::npos;
    };
    std::map<std::pair<Kind, std::pair<std::string, Where>>, int> count;
    for (const Step& s : clean) ++count[{s.kind, {s.file, s.where}}];
    std::vector<Step> chosen;
    for (const Step& s : clean) {
      if (road.steps == Steps::PageFile && !pageFiles(s)) continue;
      const int all = count[{s.kind, {s.file, s.where}}];
      // A series shared evenly by the sheets is one sheet's share each; else it is taken whole.
      const bool shared = road.sheets > 1 && all % road.sheets == 0;
      const int share = shared ? all / road.sheets : all;
      const int sheet = shared ? s.nth / share : 0;
      const int at = s.nth - sheet * share;
      if (shared && sheet != 1) continue;
      if (at < 2 || at == share / 2 || at >= share - 2) chosen.push_back(s);
    }
    return chosen;
  }

  // What is wrong with `run` (its step `failure` refused) against the clean run `clean`: each
  // picture saved is the clean one, pixel for pixel; one not saved is named lost (with status 1
  // for a request); a picture whole on the disk is never deleted (its bytes kept where the user
  // is told); with room in the fallback a working file's step costs nothing.
  static std::vector<std::string> outcomeProblems(const Run& clean, const Run& run, const StepsRoad& road,
                                                  const Failure& failure) {
    std::vector<std::string> problems;
    const auto problem = [&](const std::string& text) { problems.push_back(text); };
    if (!run.failed) problem("the step was never reached");
    std::set<std::string> lost;
    for (const auto& [name, pixels] : clean.pictures.visible) {
      const auto saved = run.pictures.visible.find(name);
      if (saved == run.pictures.visible.end()) {
        lost.insert(name);
      } else if (const std::string difference = pixelDifference(saved->second, pixels); !difference.empty()) {
        problem(name + " saved with other pixels than the scan's: " + difference);
      }
    }
    // Any other file is a lost picture's bytes, kept where the user is told, or should not be there.
    std::set<std::string> kept;
    const bool readOnlySave = failure.where() == Where::Save && failure.fault == EROFS && failure.refusal != Refusal::Once;
    for (const auto* files : {&run.pictures.visible, &run.pictures.hidden}) {
      for (const auto& [file, pixels] : *files) {
        if (clean.pictures.visible.count(file)) continue;
        std::string of;
        for (const std::string& name : lost)
          if (pixels == clean.pictures.visible.at(name)) of = name;
        // Or a copy of it kept in sight in the temporary folder, said there.
        bool copySaid = false;
        if (!of.empty()) {
          const std::string stem = fs::path(of).stem().string() + ".not-saved";
          for (const auto& [path, copy] : run.keptAside)
            copySaid = copySaid || (fs::path(path).filename().string().rfind(stem, 0) == 0 &&
                                    occurrences(run.said, path) > 0 && copy == clean.pictures.visible.at(of));
        }
        if (!of.empty() && (occurrences(run.said, file) > 0 || copySaid)) {
          kept.insert(of);
        } else if (!of.empty()) {
          problem(of + "'s bytes are kept in " + file + ", which is not said");
        } else if (!(files == &run.pictures.hidden && readOnlySave)) {
          // (A partial file in a save folder gone read-only waits for the next save's sweep.)
          problem(file + " is left in the save folder" + (pixels.ok ? "" : " (" + pixels.why + ")"));
        }
      }
    }
    // A lasting refusal may stop the run: the sheets the scanner never began are no lost pictures.
    int sheet = 0;
    for (const auto& [name, pixels] : clean.pictures.visible) {
      const bool neverBegun = failure.refusal != Refusal::Once && sheet++ >= run.sheetsBegun;
      if (lost.count(name) && !neverBegun && occurrences(run.said, name) == 0) problem(name + " is lost and not named");
    }
    // A picture is whole on the disk once every byte of it is in the save folder: its flush there
    // is reached (the sheets go one after the other, each with the clean run's share of flushes).
    // A refused rename of the save folder comes only then; a later sheet met a disk filled by a
    // lasting refusal, and is lost as a refused write's is.
    const auto saveFlushes = [](const Run& r) {
      return std::count_if(r.steps.begin(), r.steps.end(),
                           [](const Step& s) { return s.kind == Kind::Flush && s.where == Where::Save; });
    };
    const std::ptrdiff_t flushesEach = saveFlushes(clean) / std::max(road.sheets, 1);
    const std::ptrdiff_t flushesMet = saveFlushes(run);
    std::ptrdiff_t sheetAt = 0;
    for (const auto& [name, pixels] : clean.pictures.visible) {
      const bool whole = flushesEach > 0 && flushesMet >= (sheetAt + 1) * flushesEach;
      ++sheetAt;
      if (failure.step.kind == Kind::Rename && failure.where() == Where::Save && whole && lost.count(name) &&
          !kept.count(name))
        problem(name + " was whole on the disk and is gone");
    }
    // (A window's session ends with the user's close: its status is no picture's.)
    if (!road.window && (run.status == Zorvik_AppDelegate::kExitSaved) != lost.empty())
      problem("status " + std::to_string(run.status) + " with " + std::to_string(lost.size()) + " of " +
              std::to_string(road.sheets) + " pictures not saved");
    if (borneByTheCall(failure.fault, failure.refusal)) {
      // Made again, or gone on with where it stopped: the clean run's pictures, nothing said.
      if (!lost.empty()) problem(std::to_string(lost.size()) + " of " + std::to_string(road.sheets) + " pictures lost");
      if (run.said != clean.said) problem("something is said");
      if (!road.window && run.status != Zorvik_AppDelegate::kExitSaved) problem("status " + std::to_string(run.status));
      if (run.leftBehind) problem("a working file is left behind");
      return problems;
    }
    // (A save folder gone read-only is said as one that cannot be written to.)
    const bool causeSaid = occurrences(run.said, std::strerror(failure.fault)) > 0 ||
                           (failure.fault == EROFS && failure.where() == Where::Save &&
                            occurrences(run.said, unwritableSaveFolderText(run.saveFolder)) > 0);
    if (!lost.empty() && !causeSaid)
      problem("a picture lost without its cause (" + std::string(std::strerror(failure.fault)) + ")");
    if (occurrences(run.said, bareFailureText()) > 0) problem("a bare failure is said");
    if (failure.where() != Where::Save && failure.refusal != Refusal::ForGoodFallbackFull) {
      // The fallback has room: nothing is lost, and a folder given up is said once with its cause.
      if (!lost.empty())
        problem(std::to_string(lost.size()) + " of " + std::to_string(road.sheets) + " pictures lost while the fallback had room");
      const std::size_t givenUp = occurrences(run.said, givenUpOnAStepText(run.chosen, failure.fault));
      if (failure.refusal == Refusal::ForGood ? givenUp != 1 : givenUp > 1)
        problem("the folder given up said " + std::to_string(givenUp) + " times");
      if (occurrences(run.said, std::strerror(failure.fault)) > 1) problem("the cause said more than once");
    }
    if (run.leftBehind) problem("a working file is left behind");
    return problems;
  }

 private:
  // The road scanner for the window, its rows at once; each page handed over in a file of the
  // run's folder when `pagesInFiles`.
  static std::string windowStepsScanner(bool pagesInFiles) {
    return pagesInFiles ? roadScannersAtFullPace(roadScannerBehaving("PageDelivery", fnd::Value("File")))
                        : roadScannerBehaving("LineDelay", fnd::Value(0.0));
  }
  // The program opened on its basic tab, Scan pressed with `folder` and `format` chosen; once the
  // scan is over and its messages answered (each written to `texts`), the window is closed.
  void scanFromTheWindow(const fs::path& folder, int format, const std::vector<std::string>& texts) {
    launchProgram();
    ASSERT_TRUE(runUntil([&] { return delegate->uiNotOpen() == 0 && window() && window()->isVisible(); }));
    Quirel_StandardMode* mode = controller()->getStandardMode();
    ASSERT_NE(mode, nullptr);
    controller()->getPreferenceInfo()->setSavePath(folder.string());
    controller()->getPreferenceInfo()->setFileFormat(format);
    kit::Application& app = kit::Application::shared();
    const auto controlsBack = [&] {
      return window() && window()->isEnabled() && mode->getWindowMaskView() == nullptr && mode->getScanButton()->getColorPushBT()->isEnabled();
    };
    // The area scanned is the one the preview finds.
    mode->getPreviewButton()->PreviewBTAction();
    ASSERT_TRUE(runUntil([&] { return controlsBack() && mode->getFocusCrop(); }, 1200)) << "the preview";
    mode->getScanButton()->ScanBTAction();
    // (A program that ended on its own fails the test below, by what it saved and said.)
    ASSERT_TRUE(runUntil([&] { return app.isTerminated() || (!delegate->isTransferring() && !delegate->isScanning() && controlsBack() &&
                                      app.pendingModalResponders() == 0 && (visibleFilesIn(folder) > 0 || !texts.empty())); },
                         2400)) << "the scan's end";
    // A message said once the scan is over comes up on the way to the close.
    if (!app.isTerminated() && controller() && controller()->getMainWindow()) closeProgram();
  }
};

TEST_P(WorkingFileStepFails, EachStepInTurn) {
  const StepsRow& row = GetParam();
  const StepsRoad& road = row.road;
  {
    const fs::path probe = testenv::freshFolder("steps-probe");
    testenv::SmallDisk disk(probe, "size=1m");
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
  }
  // The simulated scanner is deterministic: two clean runs meet the same steps and save the same
  // pixels, so a picture of a run with a failure is compared with the clean run's. (Made once a
  // road for the rows of a process.)
  static std::map<std::string, Run> cleanRuns;
  const bool known = cleanRuns.count(road.what) > 0;
  const Run& clean = known ? cleanRuns.at(road.what) : cleanRuns[road.what] = runOnce(road, {});
  ASSERT_EQ(clean.pictures.visible.size(), std::size_t(road.sheets)) << clean.said;
  ASSERT_TRUE(clean.pictures.hidden.empty()) << clean.said;
  ASSERT_EQ(clean.status, Zorvik_AppDelegate::kExitSaved) << clean.said;
  ASSERT_EQ(clean.sheetsBegun, road.sheets);
  if (!known) {
    const Run again = runOnce(road, {});
    ASSERT_EQ(std::set<Step>(again.steps.begin(), again.steps.end()), std::set<Step>(clean.steps.begin(), clean.steps.end()));
    ASSERT_EQ(again.pictures.visible.size(), clean.pictures.visible.size());
    for (const auto& [name, pixels] : clean.pictures.visible) {
      ASSERT_TRUE(pixels.ok) << name << ": " << pixels.why;
      ASSERT_TRUE(again.pictures.visible.count(name)) << name;
      ASSERT_EQ(pixelDifference(again.pictures.visible.at(name), pixels), "") << name;
    }
  }
  std::vector<Step> steps = stepsToFail(clean.steps, road);
  // With the fallback full too, only a step in the run's temporary folder tells anything new.
  if (row.refusal == Refusal::ForGoodFallbackFull)
    std::erase_if(steps, [](const Step& step) { return step.where == Where::Save; });
  ASSERT_FALSE(steps.empty()) << "a row that fails no step";
  std::vector<std::string> failing;
  std::size_t runs = 0;
  for (const int fault : row.faults) {
    for (const Step& step : steps) {
      // Only a write can be taken in part.
      if (fault == kShortWrite && step.kind != Kind::Write) continue;
      ++runs;
      const Failure failure{step, fault, row.refusal};
      const std::string what = faultName(fault) + ", " + step.text();
      SCOPED_TRACE(what);
      const Run run = runOnce(road, failure);
      const std::vector<std::string> problems = outcomeProblems(clean, run, road, failure);
      if (problems.empty()) continue;
      failing.push_back(what + ": " + problems.front());
      std::string all;
      for (const std::string& problem : problems) all += "  - " + problem + "\n";
      ADD_FAILURE() << what << ", refused " << refusalName(row.refusal) << ":\n" << all << "said:\n" << run.said;
    }
  }
  if (!failing.empty()) {
    std::string summary;
    for (const std::string& line : failing) summary += "  " + line + "\n";
    ADD_FAILURE() << failing.size() << " of " << runs << " runs failed:\n" << summary;
  }
}

// Each suite is one ctest entry: they run side by side. Every step is failed on the one-sheet
// roads at 50 dpi; at 300 dpi and on the multi-sheet and window roads the long runs of like
// writes are thinned, and a multi-sheet road fails its second sheet's steps (the first and the
// last are the one-sheet roads' own); the window's page in a file, its page file's and working
// TIFF's (the rest are the window's one-sheet road's). A lasting refusal is tried with a full disk and a read-only
// one; a refusal once is a full disk's (another program freed a little), on the cheap 50 dpi
// roads a read-only one's too. On the 50 dpi roads, the feeder's and the window's, a failing disk,
// interrupted calls and short writes are tried too, once and for good.
constexpr std::initializer_list<int> kBoth{ENOSPC, EROFS};
constexpr std::initializer_list<int> kFull{ENOSPC};
// Every refusal a call meets, and a write taken in part: one rule takes them all.
constexpr std::initializer_list<int> kEvery{ENOSPC, EROFS, EIO, EINTR, kShortWrite};
// Beside a full disk: a failing one, and interrupted calls and short writes, which cost nothing.
constexpr std::initializer_list<int> kFullFailing{ENOSPC, EIO, EINTR, kShortWrite};

const StepsRoad kJpeg50{"a one-sheet JPEG request at 50 dpi", 1, 0, 50, false, false, Steps::Every};
const StepsRoad kTiff50{"a one-sheet TIFF request at 50 dpi", 1, 1, 50, false, false, Steps::Every};
const StepsRoad kJpeg300{"a one-sheet JPEG request at 300 dpi", 1, 0, 300, false, false, Steps::Representative};
const StepsRoad kTiff300{"a one-sheet TIFF request at 300 dpi", 1, 1, 300, false, false, Steps::Representative};
const StepsRoad kFeeder150{"a three-sheet JPEG feeder request at 150 dpi", 3, 0, 150, false, false, Steps::Representative};
const StepsRoad kJpeg50InAFile{"a one-sheet JPEG request at 50 dpi, the page handed over in a file", 1, 0, 50,
                               true, false, Steps::Every};
const StepsRoad kTiff50InAFile{"a one-sheet TIFF request at 50 dpi, the page handed over in a file", 1, 1, 50,
                               true, false, Steps::Every};
const StepsRoad kFeederInFiles{"a three-sheet JPEG feeder request at 50 dpi, each page handed over in a file", 3, 0, 50,
                               true, false, Steps::Representative};
const StepsRoad kWindow{"the window's one-sheet JPEG", 1, 0, 0, false, true, Steps::Representative};
const StepsRoad kWindowInAFile{"the window's one-sheet JPEG, the page handed over in a file", 1, 0, 0, true, true,
                               Steps::PageFile};

std::string rowName(const testing::TestParamInfo<StepsRow>& info) { return info.param.name; }

// A road's rows, one a refusal: once (with `onceFaults`), for good, and for good with the fallback
// full; each named `prefix` and its refusal.
struct RoadRows {
  const StepsRoad& road;
  std::initializer_list<int> onceFaults;
  const char* prefix = "";
  std::initializer_list<int> forGoodFaults = kBoth;
};
std::vector<StepsRow> everyRefusal(std::initializer_list<RoadRows> roads) {
  std::vector<StepsRow> rows;
  for (const RoadRows& r : roads) {
    rows.push_back(StepsRow{r.road, Refusal::Once, r.onceFaults, std::string(r.prefix) + "Once"});
    rows.push_back(StepsRow{r.road, Refusal::ForGood, r.forGoodFaults, std::string(r.prefix) + "ForGood"});
    rows.push_back(StepsRow{r.road, Refusal::ForGoodFallbackFull, kBoth, std::string(r.prefix) + "FallbackFull"});
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(RequestOneSheet, WorkingFileStepFails,
                         testing::ValuesIn(everyRefusal({{kJpeg50, kEvery, "Jpeg", kEvery}})), rowName);
// A TIFF request writes its picture straight into the save folder: no working file, so no row
// with the fallback full.
INSTANTIATE_TEST_SUITE_P(RequestTiff, WorkingFileStepFails,
                         testing::Values(StepsRow{kTiff50, Refusal::Once, kEvery, "Tiff50Once"},
                                         StepsRow{kTiff50, Refusal::ForGood, kEvery, "Tiff50ForGood"},
                                         StepsRow{kTiff300, Refusal::Once, kFull, "Tiff300Once"},
                                         StepsRow{kTiff300, Refusal::ForGood, kBoth, "Tiff300ForGood"}),
                         rowName);
INSTANTIATE_TEST_SUITE_P(RequestOneSheet300, WorkingFileStepFails, testing::ValuesIn(everyRefusal({{kJpeg300, kFull}})),
                         rowName);
INSTANTIATE_TEST_SUITE_P(RequestFeeder150, WorkingFileStepFails,
                         testing::ValuesIn(everyRefusal({{kFeeder150, kFullFailing, "", kEvery}})), rowName);
INSTANTIATE_TEST_SUITE_P(RequestOneSheetInAFile, WorkingFileStepFails,
                         testing::ValuesIn(everyRefusal({{kJpeg50InAFile, kBoth, "Jpeg"}, {kTiff50InAFile, kFull, "Tiff"}})),
                         rowName);
INSTANTIATE_TEST_SUITE_P(RequestFeederInFiles, WorkingFileStepFails,
                         testing::ValuesIn(everyRefusal({{kFeederInFiles, kFull}})), rowName);
INSTANTIATE_TEST_SUITE_P(WindowOneSheet, WorkingFileStepFails,
                         testing::ValuesIn(everyRefusal({{kWindow, kFullFailing, "", kEvery}})), rowName);
INSTANTIATE_TEST_SUITE_P(WindowOneSheetInAFile, WorkingFileStepFails,
                         testing::ValuesIn(everyRefusal({{kWindowInAFile, kFull}})), rowName);

}  // namespace
}  // namespace launchertest
