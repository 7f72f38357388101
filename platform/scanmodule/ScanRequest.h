#pragma once

// Step 1 of a scan: the controller reads a scan request into what the later steps use (the
// device source, the image stage, the hand-over).

#include <string>
#include <vector>

#include "foundation/Value.h"
#include "scanmodule/CorrectionSet.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/ShapeMask.h"
#include "scanmodule/ImageRenderer.h"
#include "scanrecord/ScanInfo.h"

namespace velmor {

// Where a page comes from.
enum class Source { Platen, Feeder, Film };

// One scan request of the user interface (the scan-settings dictionary: "ScanSetting" with
// "ColorMode", "Threshold", "NoCloseUI", "TemporaryPath", "ScanRect" in inches; "InputSource",
// "BitDepth", and "CropItem" with each crop's "Resolution", "Threshold" and "ScanRect" in
// pixels at that resolution, origin top left), turned into the areas to render.
//
// A request that leaves finding the documents to the scanner ("OnePass" 2, 4 or 6, as the
// multi-scan tab sends it) scans, from the platen, one area per document of the platen scene
// at the first crop's resolution (300 dpi without one).
struct ScanRequest {
  // The request as the user interface sent it: the progress window's detail reads it back.
  fnd::Dictionary settings;
  Source source = Source::Platen;
  int inputSource = 0;
  // Both sides of each feeder sheet: input source 2, or the multi-scan tab's two-sided feeder.
  bool twoSided = false;
  int imageSource = 0;
  int noCloseUI = 0;
  std::string temporaryPath;
  // Where a turn sets an image aside that is too large to hold in memory: the folder the caller
  // named ("TemporaryPath": the user's temporary folder, which the user interface keeps in the
  // settings folder unless the user chose another), else "temp" in the settings folder
  // (made when first needed). Never the system's temporary folder, which may itself be memory.
  std::string spillFolder;
  // Colour matching asked for ("ColorSetting" 1): the input and output profiles' paths, else empty.
  // Recommended ("ColorSetting" 0) is the scanner's own matching into sRGB: the simulated
  // scanner's colours are sRGB already and a SANE device's are taken as sRGB, so nothing is
  // converted; the corrections that come with it (automatic tone, sharpening) arrive as the
  // crops' own. None (2) leaves the device's colours, which its own profile names.
  std::string sourceProfile, targetProfile;
  // The scanner finds the documents itself.
  bool findsDocuments = false;
  // One area to scan: the device's part (in the platen's orientation), and the number of the
  // user tone table its crop names (0: none).
  struct Area : RenderSpec {
    int userGamma = 0;
    // The crop's rotation code and mirror, carried out by the image stage.
    int rotation = 0;
    bool mirror = false;
    // Output magnification in percent: the width and height above are the scaled size.
    double scale = 100.0;
    // Colour balance and saturation, -100 .. 100.
    int cyanRed = 0, magentaGreen = 0, yellowBlue = 0, saturation = 0;
    // A four-corner frame's outline over the output rows before the turn (white outside).
    ShapeMask mask;
    // The crop's corrections.
    CorrectionSet corrections;
  };
  // One area per crop to scan, in order; the feeder repeats the first for every page.
  std::vector<Area> areas;

  static ScanRequest fromDictionary(const fnd::Dictionary& request, const DeviceModel& model);
  // The corrections a crop of the scan-settings record asks for.
  static CorrectionSet correctionsOf(const CropSetting& crop);
};

}  // namespace velmor
