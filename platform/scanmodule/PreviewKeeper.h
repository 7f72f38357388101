#pragma once

// Beside the path of a scan: the preview, read through the device source (step 3).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "scanmodule/ScanReporter.h"
#include "scanmodule/ScanState.h"

namespace velmor {

// The preview's way through the module: a device source (DeviceSource.h) reads a low-resolution
// picture of the whole area and sends it here block by block as it is read; at its end the
// documents on it are found (DocumentFinder.h) and reported, and the picture is kept for the
// backup and resume, the crop correction (CropCorrection.h), the automatic crop and a SANE
// device's quick look before a scan.
class PreviewKeeper {
 public:
  // A preview as kept.
  struct Preview {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 8-bit RGB rows, top first
    // The documents on it: x, y (top left), width, height in preview pixels.
    std::vector<std::array<int, 4>> documents;
  };

  PreviewKeeper(ScanState& state, const ScanReporter& reporter) : state_(state), reporter_(reporter) {}

  // The last preview, shared rather than copied: never changed once kept.
  std::shared_ptr<const Preview> kept() const;
  // The pixels of the preview before the kept one, when nothing held them any more: the next
  // preview is read into them rather than into memory touched for the first time.
  std::vector<std::uint8_t> takeSpare();

  // Posts a preview's size, its data in blocks, and the call to draw it (for a resume, on the
  // caller's thread). False when a cancel or the stop ended it early.
  bool send(const Preview& preview);
  // The same for a preview being read (the module's thread): each block's rows (first, count)
  // are made by `fill` just before the block is posted, so the user interface takes one block
  // while the next is read. The call to draw it is left to end(), which posts it just before the
  // preview's end: the user interface then takes the picture and the end in one turn and draws
  // the picture once, corrected, instead of drawing it as it came while the documents are found
  // and again a moment later.
  bool sendAsRead(const Preview& preview, const std::function<void(int, int)>& fill);
  // Posts the call to draw that sendAsRead() left owing, at once (once only): a source about to
  // report an error shows the picture first, as it was read, behind the error's message.
  void drawOwed();
  // The end of a preview, whichever device read it: the documents (or film frames) found on its
  // pixels, the preview kept when it was read whole, the call to draw a picture read whole and
  // the end reported.
  void end(Preview preview, bool cancelled, bool failed, bool film, int inputSource);

  // The requests on the kept preview: writing it to a folder, reading it back (and sending it),
  // and the document under a frame.
  void backup(const fnd::Notification& note);
  // The resume answers one of report::kResumed, kResumeUnreadable, kResumeNothingKept.
  void resume(const fnd::Notification& note);
  void autoCrop(const fnd::Dictionary& request);

  // Name of the file a backup writes in its folder.
  static constexpr const char* kBackupFileName = "PreviewBackup.sm";

 private:
  void keep(Preview preview);
  bool sendBlocks(const Preview& preview, const std::function<void(int, int)>& fill);

  ScanState& state_;
  const ScanReporter& reporter_;
  mutable std::mutex mutex_;
  std::shared_ptr<const Preview> preview_ = std::make_shared<Preview>();
  std::vector<std::uint8_t> spareRgb_;
  // A picture read whole whose call to draw it end() still owes (the reading thread's only).
  bool drawOwed_ = false;
};

}  // namespace velmor
