// The values of a request that decide its scan, on the shipped scanners: a resolution the scanner
// does not offer for the source, a value that is no number, colours asked for in two ways that
// disagree are refused with one message, nothing previewed, scanned or saved, and the run ending
// in failure.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ProgramRoadSupport.h"
#include "RequestRoadSupport.h"
#include "capture/Constants.h"
#include "foundation/Bundle.h"
#include "kit/Application.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTS500 = "Vantrel TS-500 Virtual";
constexpr const char* kTS800 = "Vantrel TS-800 Virtual";

std::string words(const char* key) { return fnd::Bundle::main().localizedString(key, "", "UserInterface"); }

class RequestValuesRoad : public RequestSourceRoad {
 protected:
  // Runs `request` on `scanner` and checks that it is refused before any scan with one message
  // holding each of `expected`.
  void expectRefused(const char* scanner, const fnd::Dictionary& request, const fs::path& folder,
                     const std::vector<std::string>& expected) {
    const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerAlone(scanner));
    collectEveryMessage(texts);
    watchRequests();
    launchWithRequest(request);
    kit::Application& app = kit::Application::shared();
    ASSERT_TRUE(runUntil([&] { return app.isTerminated(); }, 1200)) << "the program ended";
    ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
    for (const std::string& e : expected) EXPECT_NE(texts[0].find(e), std::string::npos) << e << " in: " << texts[0];
    EXPECT_EQ(texts[0].find("%"), std::string::npos) << "every place filled: " << texts[0];
    EXPECT_FALSE(asked_("Preview_Scan")) << "nothing previewed";
    EXPECT_FALSE(asked_("UILessMode_Scan")) << "nothing scanned";
    EXPECT_EQ(filesIn(folder), 0u);
    EXPECT_EQ(delegate->exitStatus(), 1);
    endCase();
  }
};

// Resolutions below the lowest any source scans at (0, -300, 1) and above the highest the
// scanner offers for the source (the platen's and the film holder's 4800 dpi, the feeder's 600),
// on both scanners: one message with the resolution asked, the source and what the scanner
// offers there. The scanner without a feeder says that it has none.
TEST_F(RequestValuesRoad, AResolutionTheScannerDoesNotOfferIsRefusedBeforeAnyScan) {
  const struct {
    long long inputSource;
    const char* sourceWords;
    int highest;
  } sources[] = {{0, "UILESS_SOURCE_PLATEN", 4800}, {4, "UILESS_SOURCE_FILM", 4800}, {1, "UILESS_SOURCE_FEEDER", 600}};
  for (const char* scanner : {kTS500, kTS800}) {
    for (const auto& source : sources) {
      for (const long long resolution : {0LL, -300LL, 1LL, source.highest + 1LL, 9600LL}) {
        SCOPED_TRACE(std::string(scanner) + ", source " + std::to_string(source.inputSource) + ", " +
                     std::to_string(resolution) + " dpi");
        const fs::path folder = testenv::freshFolder("request-resolution");
        const bool lacksFeeder = scanner == std::string(kTS800) && source.inputSource == 1;
        std::vector<std::string> expected{words(source.sourceWords), scanner};
        if (!lacksFeeder) {
          expected.push_back(" " + std::to_string(resolution) + " dpi");
          expected.push_back("25 to " + std::to_string(source.highest) + " dpi");
        }
        expectRefused(scanner, uiLessRequest(fnd::Value(source.inputSource), folder, fnd::Value(resolution)), folder,
                      expected);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// A change of the request that asks for colours in its scan settings' "ColorSetting" and its save
// settings' (with their profile, when one is named).
std::function<void(fnd::Dictionary&, fnd::Dictionary&)> colours(int scanSetting, int saveSetting,
                                                                 std::string profile = {}) {
  return [=](fnd::Dictionary& scan, fnd::Dictionary& save) {
    fnd::Dictionary setting = scan.dictionary("ScanSetting");
    setting.set("ColorSetting", scanSetting);
    scan.set("ScanSetting", setting);
    save.set("ColorSetting", saveSetting);
    if (!profile.empty()) save.set("OutputPf_FilePath", profile);
  };
}

// Values of another kind than a number, and colour matching asked for in one place and declined
// in the other: one message naming the value and what the scanner offers, or the two answers.
TEST_F(RequestValuesRoad, AValueNoScanCanTakeIsRefusedBeforeAnyScan) {
  const struct {
    const char* what;
    const char* scanner;
    std::function<void(fnd::Dictionary& scan, fnd::Dictionary& save)> change;
    std::vector<std::string> expected;
  } cases[] = {
      {"a source written as text", kTS500, [](fnd::Dictionary& scan, fnd::Dictionary&) { scan.set("InputSource", "4"); },
       {"“4”", "InputSource", words("UILESS_SOURCE_FILM"), words("UILESS_SOURCE_BOTH_SIDES"), kTS500}},
      {"a source written as text, no feeder", kTS800,
       [](fnd::Dictionary& scan, fnd::Dictionary&) { scan.set("InputSource", "feeder"); },
       {"“feeder”", "InputSource", words("UILESS_SOURCE_PLATEN"), words("UILESS_SOURCE_FILM"), kTS800}},
      {"a resolution written as text", kTS800,
       [](fnd::Dictionary& scan, fnd::Dictionary&) {
         scan.set("CropItem", fnd::Array{fnd::Dictionary{{"Resolution", "300"}}});
       },
       {"“300”", "Resolution", "25 to 4800 dpi"}},
      {"matching declined in the scan settings, asked in the save settings", kTS800,
       colours(0, 1, "/profiles/wide.icc"), {words("UILESS_COLOUR_NONE"), "/profiles/wide.icc"}},
      {"the scanner's colours in the scan settings, matching in the save settings", kTS500, colours(2, 1),
       {words("UILESS_COLOUR_OWN"), words("UILESS_COLOUR_MATCH")}},
      {"matching in the scan settings, declined in the save settings", kTS500, colours(1, 0),
       {words("UILESS_COLOUR_MATCH"), words("UILESS_COLOUR_NONE")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = testenv::freshFolder("request-value");
    fnd::Dictionary request = uiLessRequest(fnd::Value(0), folder);
    fnd::Dictionary scan = request.dictionary("ScanDic"), save = request.dictionary("SaveInfo");
    c.change(scan, save);
    request.set("ScanDic", scan);
    request.set("SaveInfo", save);
    expectRefused(c.scanner, request, folder, c.expected);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace launchertest

namespace launchertest {
namespace {

// A request file as a person writes it, with `source` and `resolution` as raw property-list
// elements, read as the program reads its --request file.
fnd::Dictionary writtenRequest(const fs::path& folder, const std::string& source, const std::string& resolution) {
  const fs::path file = folder.parent_path() / (folder.filename().string() + ".plist");
  std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      << "<key>UILessMode</key><integer>1</integer>"
                      << "<key>SaveInfo</key><dict><key>SaveFileName</key><string>value</string>"
                      << "<key>SaveFileFormat</key><integer>1</integer><key>SaveFilePath</key><string>"
                      << folder.string() << "</string></dict>"
                      << "<key>ScanDic</key><dict><key>ScanSetting</key><dict><key>ColorMode</key><integer>2</integer></dict>"
                      << "<key>InputSource</key>" << source << "<key>CropItem</key><array><dict><key>Resolution</key>"
                      << resolution << "</dict></array></dict></dict></plist>\n";
  const fnd::PropertyList::Result read =
      fnd::PropertyList::readFile(file.string(), fnd::PropertyList::Integers::KeepLarge);
  EXPECT_TRUE(read.ok()) << read.error;
  return read.ok() ? read.value->toDictionary() : fnd::Dictionary();
}

// Every value that decides the scan is a whole number: an integer of any size, or a real holding
// a whole number. Anything else is refused with one message quoting it as written; a whole number
// past 64 bits is the platen as a source and refused as a resolution, with the scanner's range.
TEST_F(RequestValuesRoad, EveryValueThatDecidesTheScanIsAWholeNumber) {
  const std::string two64 = "18446744073709551616", two64plus1 = "18446744073709551617";
  const std::string film = "<integer>4</integer>", dpi = "<integer>100</integer>";
  const struct {
    const char* what;
    std::string source, resolution;
    bool platen;  // scanned from the platen; else refused, the message holding `quoted`
    std::string quoted;
  } rows[] = {
      {"source <true/>", "<true/>", dpi, false, "<true/>"},
      {"source 2.9", "<real>2.9</real>", dpi, false, "2.9"},
      {"source 2^64", "<integer>" + two64 + "</integer>", dpi, true, ""},
      {"source 2^64+1", "<integer>" + two64plus1 + "</integer>", dpi, true, ""},
      {"source -2^64", "<integer>-" + two64 + "</integer>", dpi, true, ""},
      {"source 1e300", "<real>1e300</real>", dpi, true, ""},
      {"source 2^63", "<integer>9223372036854775808</integer>", dpi, true, ""},
      {"source 2^64-1", "<integer>18446744073709551615</integer>", dpi, true, ""},
      {"resolution <true/>", film, "<true/>", false, "<true/>"},
      {"resolution 24.9", film, "<real>24.9</real>", false, "24.9"},
      {"resolution NaN", film, "<real>NaN</real>", false, "nan"},
      {"resolution 1e300", film, "<real>1e300</real>", false, "1e+300"},
      {"resolution 2^63", film, "<integer>9223372036854775808</integer>", false, "9223372036854775808"},
      {"resolution 2^64-1", film, "<integer>18446744073709551615</integer>", false, "18446744073709551615"},
      {"resolution 2^64", film, "<integer>" + two64 + "</integer>", false, two64},
      {"resolution 2^64+1", film, "<integer>" + two64plus1 + "</integer>", false, two64plus1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const fs::path folder = testenv::freshFolder("request-whole-number");
    const fnd::Dictionary request = writtenRequest(folder, r.source, r.resolution);
    if (!r.platen) {
      // Quoted whole, never as another number (2^64 - 1 as -1).
      std::vector<std::string> expected{" " + r.quoted + " "};
      if (r.quoted == "<true/>" || r.quoted == "24.9" || r.quoted == "nan") expected = {r.quoted};
      if (r.resolution != dpi && r.quoted != "<true/>" && r.quoted != "24.9" && r.quoted != "nan")
        expected.push_back("25 to 4800 dpi");  // too high: the scanner's own range
      expectRefused(kTS500, request, folder, expected);
      if (HasFatalFailure()) return;
      continue;
    }
    const testenv::ScopedEnv devices(capture::kDeviceFileVariable, roadScannerAlone(kTS500));
    watchRequests();
    launchWithRequest(request);
    ASSERT_TRUE(scanTheOfferedFrames()) << "the documents on the platen are offered";
    kit::Application& app = kit::Application::shared();
    ASSERT_TRUE(runUntil([&] { return app.isTerminated() && !delegate->isTransferring(); }, 2400));
    EXPECT_EQ(sourcesSent(), (std::vector<long long>{0, 0})) << "previewed and scanned from the platen";
    EXPECT_GE(filesIn(folder), 1u);
    EXPECT_EQ(delegate->exitStatus(), 0);
    endCase();
  }
}

}  // namespace
}  // namespace launchertest

namespace launchertest {
namespace {

// An element of a request file and where it goes: "ScanSetting", "CropItem" (the one frame),
// "ScanDic", "SaveInfo".
struct Written {
  std::string place, key, element;
};

// The request of `writtenRequest` (the film holder, 100 dpi, TIFF files), with `extra` put in
// their places, read as the program reads its --request file.
fnd::Dictionary writtenRequestWith(const fs::path& folder, const std::vector<Written>& extra) {
  const auto at = [&](const char* place) {
    std::string text;
    for (const Written& w : extra)
      if (w.place == place) text += "<key>" + w.key + "</key>" + w.element;
    return text;
  };
  const fs::path file = folder.parent_path() / (folder.filename().string() + ".plist");
  std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      << "<key>UILessMode</key><integer>1</integer>"
                      << "<key>SaveInfo</key><dict><key>SaveFileName</key><string>value</string>"
                      << "<key>SaveFilePath</key><string>" << folder.string() << "</string>" << at("SaveInfo")
                      << (at("SaveInfo").find("<key>SaveFileFormat</key>") == std::string::npos
                              ? "<key>SaveFileFormat</key><integer>1</integer>"
                              : "")
                      << "</dict><key>ScanDic</key><dict><key>ScanSetting</key><dict>"
                      << "<key>ColorMode</key><integer>2</integer>" << at("ScanSetting") << "</dict>"
                      << "<key>InputSource</key><integer>4</integer>" << at("ScanDic")
                      << "<key>CropItem</key><array><dict><key>Resolution</key><integer>100</integer>"
                      << at("CropItem") << "</dict></array></dict></dict></plist>\n";
  const fnd::PropertyList::Result read =
      fnd::PropertyList::readFile(file.string(), fnd::PropertyList::Integers::KeepLarge);
  EXPECT_TRUE(read.ok()) << read.error;
  return read.ok() ? read.value->toDictionary() : fnd::Dictionary();
}

// Either "ColorSetting" past the 32 bits the scan holds it in, with the other at 0, 1 or 2 and a
// profile named to match into: refused before any scan, quoting it as written, where it was
// judged as one answer and scanned as another (4294967297 judged "no matching", scanned as 1).
TEST_F(RequestValuesRoad, AColourSettingPastThirtyTwoBitsIsRefusedAsWritten) {
  const std::string past[] = {"4294967297", "-4294967295", "9223372036854775808", "18446744073709551615",
                              "18446744073709551617"};
  for (const std::string& text : past) {
    for (const int other : {0, 1, 2}) {
      for (const bool inScan : {true, false}) {
        SCOPED_TRACE(text + (inScan ? " in the scan settings" : " in the save settings") + ", the other " +
                     std::to_string(other));
        const fs::path folder = testenv::freshFolder("request-colour-past");
        const std::string value = "<integer>" + text + "</integer>";
        const std::string otherValue = "<integer>" + std::to_string(other) + "</integer>";
        const fnd::Dictionary request = writtenRequestWith(
            folder, {{"ScanSetting", "ColorSetting", inScan ? value : otherValue},
                     {"SaveInfo", "ColorSetting", inScan ? otherValue : value},
                     {"SaveInfo", "OutputPf_FilePath", "<string>/profiles/wide.icc</string>"}});
        expectRefused(kTS500, request, folder,
                      {"gives " + text + " for", inScan ? "“ScanSetting ColorSetting”" : "“SaveInfo ColorSetting”",
                       words("UILESS_OFFER_COLOUR")});
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Every other number the request passes on, past 32 bits or past 64: refused before any scan,
// quoted as written with what its reader holds, where it was read as 0 (a JPEG quality past 64
// bits saved at the lowest) or cut to its low 32 bits.
TEST_F(RequestValuesRoad, EveryOtherNumberPastWhatItsReaderHoldsIsRefusedAsWritten) {
  const std::string big = "99999999999999999999";
  const struct {
    Written value;
    std::string key, text, holds;
  } rows[] = {
      {{"SaveInfo", "SaveCompression", "<integer>4294967296</integer>"}, "SaveInfo SaveCompression", "4294967296",
       "whole numbers from 0 to 4294967295"},
      {{"SaveInfo", "SaveCompression", "<integer>" + big + "</integer>"}, "SaveInfo SaveCompression", big,
       "whole numbers from 0 to 4294967295"},
      {{"SaveInfo", "SaveFileFormat", "<integer>4294967297</integer>"}, "SaveInfo SaveFileFormat", "4294967297",
       "whole numbers from 0 to 4294967295"},
      {{"SaveInfo", "SaveFileFormat", "<integer>18446744073709551617</integer>"}, "SaveInfo SaveFileFormat",
       "18446744073709551617", "whole numbers from 0 to 4294967295"},
      {{"ScanSetting", "WindowWidth", "<integer>4294967297</integer>"}, "ScanSetting WindowWidth", "4294967297",
       "whole numbers from -2147483648 to 2147483647"},
      {{"ScanDic", "BitDepth", "<integer>9223372036854775808</integer>"}, "BitDepth", "9223372036854775808",
       "whole numbers from -2147483648 to 2147483647"},
      {{"CropItem", "COMPRESSION", "<integer>" + big + "</integer>"}, "CropItem 1 COMPRESSION", big,
       "whole numbers from -2147483648 to 2147483647"},
      {{"CropItem", "ScanRect", "<dict><key>width</key><integer>18446744073709551617</integer></dict>"},
       "CropItem 1 ScanRect width", "18446744073709551617", words("UILESS_HOLDS_REAL")},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.key + " = " + r.text);
    const fs::path folder = testenv::freshFolder("request-number-past");
    expectRefused(kTS500, writtenRequestWith(folder, {r.value}), folder,
                  {"gives " + r.text + " for", "“" + r.key + "”", r.holds});
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace launchertest
