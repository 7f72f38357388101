#include "scanmodule/ColourMatch.h"

#include <lcms2.h>

#include <filesystem>

namespace velmor {

namespace {

// A profile is read only from a plain file (a link to one is fine): a pipe would hold the scan
// waiting for a writer, and a device would be read without end.
cmsHPROFILE openProfile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  return cmsOpenProfileFromFile(path.c_str(), "r");
}

}  // namespace

std::unique_ptr<ColourMatch> ColourMatch::open(const std::string& sourceProfile, const std::string& targetProfile,
                                               int bitsPerSample) {
  if (sourceProfile.empty() || targetProfile.empty()) return nullptr;
  cmsHPROFILE in = openProfile(sourceProfile);
  cmsHPROFILE out = in ? openProfile(targetProfile) : nullptr;
  // Only profiles that pixels can be in: a device link, abstract or named-colour profile names
  // no space to match from or into.
  const auto describesPixels = [](cmsHPROFILE p) {
    const cmsProfileClassSignature c = cmsGetDeviceClass(p);
    const cmsColorSpaceSignature pcs = cmsGetPCS(p);
    return (c == cmsSigInputClass || c == cmsSigDisplayClass || c == cmsSigOutputClass ||
            c == cmsSigColorSpaceClass) &&
           (pcs == cmsSigXYZData || pcs == cmsSigLabData) && cmsGetColorSpace(p) == cmsSigRgbData;
  };
  cmsHTRANSFORM transform = nullptr;
  if (in && out && describesPixels(in) && describesPixels(out)) {
    const cmsUInt32Number format = bitsPerSample == 16 ? TYPE_RGB_16 : TYPE_RGB_8;
    // No one-pixel cache: the image stage shares one transform among its threads.
    transform = cmsCreateTransform(in, format, out, format, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
  }
  if (out) cmsCloseProfile(out);
  if (in) cmsCloseProfile(in);
  if (!transform) return nullptr;
  std::unique_ptr<ColourMatch> match(new ColourMatch());
  match->transform_ = transform;
  return match;
}

ColourMatch::~ColourMatch() {
  if (transform_) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
}

void ColourMatch::apply(std::uint8_t* row, int width) const {
  if (width > 0) cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), row, row, static_cast<cmsUInt32Number>(width));
}

}  // namespace velmor
