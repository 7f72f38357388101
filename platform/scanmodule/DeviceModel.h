#pragma once

// Step 3 of a scan: what the device source knows of the device, from its device definition.

#include <optional>
#include <string>

#include "foundation/Value.h"

namespace capture {
struct DeviceDefinition;
}

namespace velmor {

// The simulated scanner's model parameters and behaviour, read from a device definition
// ("Model" and "Behaviour" dictionaries; missing keys take the defaults below).
struct DeviceModel {
  enum class Delivery { Line, File, Memory };

  // "Model"
  std::string name = "Vantrel TS-800 Virtual";
  std::string modelWord = "TS800";  // "ModelWord"
  bool network = false;             // the device's transport is TCP/IP
  double platenWidth = 8.5;         // "PlatenWidth", inches
  double platenHeight = 11.7;       // "PlatenHeight", inches
  int opticalResolution = 4800;     // "OpticalResolution", dpi
  int maximumResolution = 4800;     // "MaximumResolution", dpi
  int modelYear = 2014;             // "ModelYear"
  int deviceFunction = 1;           // "DeviceFunction"
  int feederPages = 0;              // "FeederPages": pages loaded in the feeder; 0 = no feeder
  bool feederTwoSided = false;      // "FeederTwoSided": the feeder turns the pages (two-sided)
  double feederWidth = 8.5;         // "FeederWidth", inches
  double feederHeight = 11.0;       // "FeederHeight", inches
  int filmFrames = 0;               // "FilmFrames": frames in the film holder (at most
                                    // Scene::kMaxFilmFrames); 0 = no film unit
  // "Scene": what lies on the platen (Scene::Layout): "Defects" lays documents that need
  // correcting on it (dust and a hair, a faded, a backlit and a halftone photo, a book page with
  // a dark gutter) and makes the film grainy; "TurnedPhotos", "Empty" and "WhiteDocument" are
  // for finding documents; anything else, or none, the tidy scene.
  std::string scene;
  // A SANE device: its SANE name (empty for the simulated scanner), and whether it has a feeder
  // and whether that feeder turns the pages. Its area, resolutions and feeder come from its
  // option descriptors (SaneDevice), not a file.
  std::string saneName;
  bool saneFeeder = false;
  bool saneDuplex = false;

  // "Behaviour"
  double lineDelay = 0;             // "LineDelay": seconds per row; 0 delivers at once
  Delivery delivery = Delivery::Line;  // "PageDelivery": "Line", "File" or "Memory"
  int cancelInterval = 15;          // "CancelInterval": ticks of 1/60 s between cancel checks
  // "TurnMemory": the most bytes a turn holds in memory (0: every turn goes to the temporary
  // folder); absent, the machine's own budget.
  std::optional<std::size_t> turnMemory;
  // Injected faults.
  bool refuseInitialSetting = false;  // "RefuseInitialSetting"
  bool coverOpen = false;             // "CoverOpen": every scan and preview fails at its start
  int coverOpenAtPage = 0;            // "CoverOpenAtPage": opened before page N (from 2) of a scan; 0 never
  bool noPaper = false;               // "NoPaper": the feeder is empty
  int jamAtPage = 0;                  // "JamAtPage": feeding page N (from 1) jams; 0 never
  int connectionLostAtLine = 0;       // "ConnectionLostAtLine": only N lines of a page arrive; 0 never
  int connectionLostAtPage = 1;       // "ConnectionLostAtPage": the page that loses them (from 1); a
                                      // preview is a first page
  // Answers and extra reports.
  int funcStatus = 0;                 // "FuncStatus": answer of the device-setting requests
  bool manualCalibrationError = false;  // "ManualCalibrationError": calibration reports 1206
  int scannerTestStatus = 0;          // "ScannerTestStatus": the self test fails with it; 0 passes
  bool imageInfoDummy = false;        // "ImageInfoDummy": the first page is reported as a placeholder
  bool updateReadPushButton = false;  // "UpdateReadPushButton": posted when a document starts
  int modalQuestion = 0;              // "ModalQuestion": message number asked when a document starts
  int modalQuestionPage = 0;          // "ModalQuestionPage": asked once that page (from 1) is reported instead
  double slowOpen = 0;                // "SlowOpen": seconds the device takes to answer a scan start
  bool cancelHangs = false;           // "CancelHangs": a cancel never returns (a library hung in a call)
  bool progressDetails = false;       // "ProgressDetails": information, time and message posts

  // What a device file may ask for, one limit per kind; larger values are cut to them, so that
  // no count or size read from the file decides alone how much memory or time a scan takes.
  static constexpr int kMaxFeederPages = 1000;
  static constexpr int kMaxResolution = 19200;   // dpi
  static constexpr double kMaxAreaInches = 60;   // a side of the platen or of a feeder page
  static constexpr double kMaxDelaySeconds = 5;  // a row's delay, the scan start's delay

  static DeviceModel fromDefinition(const capture::DeviceDefinition& definition);
  // The model word of every SANE device: its user-interface parameters offer what SANE has.
  static constexpr const char* kSaneModelWord = "SANE";
  // A SANE device's model from what its option descriptors say (SaneDevice::Description).
  void describeSane(double widthInches, double heightInches, int maxResolution, bool feeder, bool duplex);

  // The device behind a device dictionary: the device object under "ICScannerDevice"; else
  // the definition named "DeviceName" in the device definition file; else its first device;
  // else the defaults.
  static DeviceModel resolve(const fnd::Dictionary& dictionary);

  // Capabilities as the data source and the user interface read them: "OpticalResolution",
  // "MaximumResolution", "Flatbed" and, with the units, "ADF" with "SupportMethod" and
  // "AvailableADF", "TPU_RGB" with "AvailableFAU" and "Sleeve135" (areas "X", "Y", "W", "H"
  // in pixels at the optical resolution).
  fnd::Dictionary capabilities() const;
};

}  // namespace velmor
