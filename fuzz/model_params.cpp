// A model's parameter file from elsewhere (resources/models/PV<model>.xml): its scanner entry read
// into the scanner record, with the file itself standing for the initial settings, and the
// record asked what the program asks of it when it builds the window and the requests.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/PropertyList.h"
#include "ui/model/UIScannerInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto read = fnd::PropertyList::read(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read.ok() || !read.value->isDictionary()) return 0;
  const fnd::Dictionary& parameters = read.value->toDictionary();
  const fnd::Value* entry = parameters.find("ScannerInfo");
  Quirel_UIScannerInfo info(entry && entry->isDictionary() ? entry->toDictionary() : parameters);
  info.setInitSettingData(&parameters);
  volatile long long sum = info.platenPreviewResolution() + info.thresholdValue() + info.defaultAtStartUpPreview();
  sum = sum + info.isVer1500Later() + info.isMFP() + info.useRACS2() + info.closeSelect() + info.isPreviewDataMemFree();
  (void)sum;
  return 0;
}
