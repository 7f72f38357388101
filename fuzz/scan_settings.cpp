// Scan settings from elsewhere (or damaged) as both sides of the scan-settings codec meet them:
// the dictionary read into the record, checked and written back as the user interface sends it,
// and read by the scan module into its request for the simulated scanner.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "foundation/PropertyList.h"
#include "scanmodule/DeviceModel.h"
#include "scanmodule/ScanRequest.h"
#include "scanrecord/ScanDic/ScanDic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto read = fnd::PropertyList::read(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read.ok() || !read.value->isDictionary()) return 0;
  const fnd::Dictionary& request = read.value->toDictionary();
  ScanInfo info;
  std::memset(&info, 0, sizeof info);
  UIM_GetDictionary_ScanInfo(&request, &info);
  UIM_Check_ScanInfo(&info);
  UIM_CreateDictionary_ScanInfoDT(&info, 1, 1);
  UIM_Clear_ScanInfo(&info);
  static const velmor::DeviceModel model;
  velmor::ScanRequest::fromDictionary(request, model);
  return 0;
}
