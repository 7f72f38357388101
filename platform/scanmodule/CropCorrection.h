#pragma once

// Beside the path of a scan: a crop's look on screen, made from the kept preview.

#include <memory>
#include <mutex>

#include "foundation/Value.h"
#include "scanmodule/CropBase.h"
#include "scanmodule/PreviewKeeper.h"
#include "scanmodule/RowWorkers.h"
#include "scanmodule/ScanState.h"
#include "scanmodule/UserTones.h"
#include "scanrecord/ScanInfo.h"

namespace velmor {

// A crop's look on screen before it is scanned, as the controller (ScanController.h) answers
// the user interface's crop correction: cut from the kept preview (PreviewKeeper.h), with the
// scan's corrections and colour matching, the user's tone (UserTones.h) and balance, the way the
// image stage (ImageStage.h) makes a scanned page. The result goes back in the request's cells.
class CropCorrection {
 public:
  CropCorrection(const ScanState& state, const PreviewKeeper& previews, const UserTones& tones)
      : state_(state), previews_(previews), tones_(tones) {}

  // Fills the four result cells of the request's first crop (see SMController.h).
  void correct(const fnd::Dictionary& request);

  // The area a per-crop request asks for, in preview pixels from the top left: for a
  // four-corner frame ("CropShape" format 4) the box around the corners, else its "ScanRect".
  // The dictionary form is read with the crop reader first.
  struct CropArea {
    double x = 0, y = 0, width = 0, height = 0;
  };
  static CropArea cropAreaOf(const CropSetting& crop);
  static CropArea cropAreaOf(const fnd::Dictionary& crop);
  static constexpr int kCornerShape = 4;
  // The gamma of the data the module hands out: on screen the tone tables use the monitor gamma
  // relative to it, and a saved file none.
  static constexpr double kDataGamma = 2.2;

 private:
  const ScanState& state_;
  const PreviewKeeper& previews_;
  const UserTones& tones_;
  // The last correction's pixels before the tone, for the next slider step.
  CropBase cropBase_;
  // The threads a correction shares its rows among, started with the first one.
  std::mutex workersMutex_;
  std::unique_ptr<RowWorkers> workers_;
};

}  // namespace velmor
