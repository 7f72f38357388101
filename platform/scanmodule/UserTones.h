#pragma once

// Beside the path of a scan: the user tone tables the image stage (step 4) is given.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/Value.h"
#include "scanmodule/ToneTables.h"

namespace velmor {

// The user tone tables the user interface sends ahead of a scan or a crop correction, by number,
// and the tables built from them. The controller (ScanController.h) keeps them; a device
// source's page loop (DeviceSource.h) and the crop correction (CropCorrection.h) ask for the
// tables an area names and give them to the image stage.
class UserTones {
 public:
  // Ready tables ("Red", "Green", "Blue", the record form) or the tone setting to build them
  // from ("Spline" and "ToneParam", what the user interface sends); anything else keeps nothing.
  void set(const fnd::Dictionary& request);
  // The red, green and blue tables of `number` (65536 16-bit entries each), empty when none
  // has that number.
  std::vector<fnd::Data> tables(int number) const;
  // The tone setting of `number`; empty when none has that number.
  std::optional<UserToneSetting> setting(int number) const;
  // The tables of number `number` with `masterGamma` for the monitor gamma; null for number 0,
  // a number never sent, or tables that change nothing.
  std::shared_ptr<const ToneTables> toneFor(int number, double masterGamma, bool sixteenBit) const;

 private:
  mutable std::mutex mutex_;
  // Ready 16-bit tables, or the tone setting they are built from (a number holds one or the
  // other, the one sent last).
  std::map<int, std::vector<fnd::Data>> gamma_;
  std::map<int, UserToneSetting> toneSettings_;
};

}  // namespace velmor
