/*
 * Builds the model of a device out of its definition's loosely typed dictionaries, and describes
 * that model back as a capabilities dictionary. resolve picks a definition and hands it to
 * fromDefinition, which starts from the header's defaults and bounds the sizes, counts and delays
 * it reads. For a SANE device, describeSane then replaces area, resolutions and feeder, so it has
 * to run before capabilities is asked. Lengths stay in inches inside the model and become pixels
 * only in capabilities.
 */
#include "scanmodule/DeviceModel.h"

#include <algorithm>
#include <cmath>

#include "capture/DeviceDefinition.h"
#include "capture/ScannerDevice.h"
#include "scanmodule/Scene.h"

namespace velmor {

namespace {

// The unit is the caller's: capabilities passes pixels, so a platen 8.5 inches wide at 4800 dpi
// comes in as a W of 40800.
fnd::Dictionary area(double x, double y, double w, double h) {
  return fnd::Dictionary{{"X", x}, {"Y", y}, {"W", w}, {"H", h}};
}

// The callers test for > 0 first, which also turns away NaN, so only the upper limit is left to
// apply: 100 inches becomes 60.
double inches(double value) { return std::min(value, DeviceModel::kMaxAreaInches); }

// A delay that is no number counts as none.
double seconds(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, DeviceModel::kMaxDelaySeconds) : 0.0; }

}  // namespace

DeviceModel DeviceModel::fromDefinition(const capture::DeviceDefinition& definition) {
  DeviceModel m;
  m.name = definition.name;
  m.network = definition.transport == capture::TransportType::TCPIP;
  const fnd::Dictionary& model = definition.model;
  const fnd::Dictionary& b = definition.behaviour;
  if (model.contains("ModelWord")) m.modelWord = model.string("ModelWord");
  if (model.real("PlatenWidth") > 0) m.platenWidth = inches(model.real("PlatenWidth"));
  if (model.real("PlatenHeight") > 0) m.platenHeight = inches(model.real("PlatenHeight"));
  // Anything not above zero leaves the default in place; 40000 is cut to 19200.
  if (model.intValue("OpticalResolution") > 0)
    m.opticalResolution = std::min(model.intValue("OpticalResolution"), kMaxResolution);
  if (model.intValue("MaximumResolution") > 0)
    m.maximumResolution = std::min(model.intValue("MaximumResolution"), kMaxResolution);
  if (model.intValue("ModelYear") > 0) m.modelYear = model.intValue("ModelYear");
  // Tested by presence, not by sign, so that a function of 0 in the file is kept.
  if (model.contains("DeviceFunction")) m.deviceFunction = model.intValue("DeviceFunction");
  // A negative count ends as 0, which means no feeder; 5000 ends as 1000.
  m.feederPages = std::clamp(model.intValue("FeederPages"), 0, kMaxFeederPages);
  m.feederTwoSided = model.boolean("FeederTwoSided");
  if (model.real("FeederWidth") > 0) m.feederWidth = inches(model.real("FeederWidth"));
  if (model.real("FeederHeight") > 0) m.feederHeight = inches(model.real("FeederHeight"));
  m.filmFrames = std::clamp(model.intValue("FilmFrames"), 0, Scene::kMaxFilmFrames);
  m.scene = model.string("Scene");

  m.saneName = definition.saneName;
  // Has to follow the reading of "ModelWord", since a SANE device's word replaces whatever the
  // definition says.
  if (!m.saneName.empty()) {
    m.modelWord = kSaneModelWord;
    m.network = definition.transport == capture::TransportType::TCPIP;
  }

  // A delay of 8 becomes 5 and a negative one 0; an infinite one also becomes 0, not the limit.
  m.lineDelay = seconds(b.real("LineDelay"));
  const std::string delivery = b.string("PageDelivery");
  // The match is exact, so "file" or an unknown word delivers by line.
  m.delivery = delivery == "File" ? Delivery::File : delivery == "Memory" ? Delivery::Memory : Delivery::Line;
  // Set only when the key is there, because 0 has a meaning of its own. The negative is cut before
  // the cast: -1 would otherwise turn into the largest size there is.
  if (b.contains("TurnMemory")) m.turnMemory = static_cast<std::size_t>(std::max(0LL, b.integer("TurnMemory")));
  if (b.contains("CancelInterval")) m.cancelInterval = std::max(0, b.intValue("CancelInterval"));
  m.refuseInitialSetting = b.boolean("RefuseInitialSetting");
  m.coverOpen = b.boolean("CoverOpen");
  m.noPaper = b.boolean("NoPaper");
  m.jamAtPage = std::max(0, b.intValue("JamAtPage"));
  m.coverOpenAtPage = std::max(0, b.intValue("CoverOpenAtPage"));
  m.connectionLostAtLine = std::max(0, b.intValue("ConnectionLostAtLine"));
  // Pages count from 1 and the default is 1, so a 0 here does not switch the fault off;
  // ConnectionLostAtLine does that.
  if (b.intValue("ConnectionLostAtPage") > 0) m.connectionLostAtPage = b.intValue("ConnectionLostAtPage");
  m.funcStatus = b.intValue("FuncStatus");
  m.manualCalibrationError = b.boolean("ManualCalibrationError");
  m.scannerTestStatus = b.intValue("ScannerTestStatus");
  m.imageInfoDummy = b.boolean("ImageInfoDummy");
  m.updateReadPushButton = b.boolean("UpdateReadPushButton");
  m.modalQuestion = std::max(0, b.intValue("ModalQuestion"));
  m.modalQuestionPage = std::max(0, b.intValue("ModalQuestionPage"));
  m.slowOpen = seconds(b.real("SlowOpen"));
  m.cancelHangs = b.boolean("CancelHangs");
  m.progressDetails = b.boolean("ProgressDetails");
  return m;
}

// A name that matches no definition ends at the first device just as an empty name does, so the
// caller cannot tell from the result that its device was not found. Of two definitions with the
// same name the first wins.
DeviceModel DeviceModel::resolve(const fnd::Dictionary& dictionary) {
  if (auto device = dictionary.get("ICScannerDevice").toObject<capture::ScannerDevice>()) {
    return fromDefinition(device->definition());
  }
  const auto list = capture::DeviceDefinition::loadFile(capture::DeviceDefinition::defaultFile());
  const std::string wanted = dictionary.string("DeviceName");
  for (const auto& def : list) {
    if (!wanted.empty() && def.name == wanted) return fromDefinition(def);
  }
  if (!list.empty()) return fromDefinition(list.front());
  return DeviceModel{};
}

// A size or resolution that is not positive keeps what the model had.
void DeviceModel::describeSane(double widthInches, double heightInches, int maxResolution, bool feeder, bool duplex) {
  if (widthInches > 0) platenWidth = inches(widthInches);
  if (heightInches > 0) platenHeight = inches(heightInches);
  if (maxResolution > 0) opticalResolution = maximumResolution = std::min(maxResolution, kMaxResolution);
  saneFeeder = feeder;
  // Two-sided without a feeder means nothing, so it is dropped.
  saneDuplex = feeder && duplex;
  if (feeder) {
    // Copied after the platen's own sides are set and cut, so the feeder gets the same limits.
    feederWidth = platenWidth;
    feederHeight = platenHeight;
  }
  // With no frames, capabilities leaves the film unit out.
  filmFrames = 0;
}

fnd::Dictionary DeviceModel::capabilities() const {
  const double opt = opticalResolution;
  fnd::Dictionary caps;
  caps.set("OpticalResolution", opticalResolution);
  caps.set("MaximumResolution", maximumResolution);
  fnd::Dictionary flatbed = area(0, 0, platenWidth * opt, platenHeight * opt);
  flatbed.set("PreviewResX", 75);
  caps.set("Flatbed", flatbed);
  // noPaper counts as well: the feeder is there but empty, and has to be offered for a scan to run
  // into that fault.
  if (feederPages > 0 || noPaper || saneFeeder) {
    caps.set("ADF", area(0, 0, feederWidth * opt, feederHeight * opt));
    // 7: the feeder turns the pages too; 3: one side only.
    const bool twoSided = saneName.empty() ? feederTwoSided : saneDuplex;
    caps.set("SupportMethod", twoSided ? 7 : 3);
    caps.set("AvailableADF", 1);
  }
  if (filmFrames > 0) {
    // The strip's measures are scaled like the platen's, so the holder's area and its frames lie
    // on one pixel grid.
    const Scene strip = Scene::filmStrip(filmFrames);
    caps.set("TPU_RGB", area(0, 0, strip.width() * opt, strip.height() * opt));
    caps.set("AvailableFAU", 1);
    fnd::Array frames;
    for (const auto& d : strip.documents()) frames.emplace_back(area(d.x * opt, d.y * opt, d.width * opt, d.height * opt));
    caps.set("Sleeve135", frames);
  }
  return caps;
}

}  // namespace velmor
