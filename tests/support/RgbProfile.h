#pragma once
// Colour profiles for tests and benchmarks: an RGB profile of a given gamma written to a file, so
// colour matching has a source and a target whose difference is known.

#include <lcms2.h>

#include <string>

namespace testprofiles {

inline constexpr cmsCIExyYTRIPLE kSrgbPrimaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};

// Writes an RGB profile with a D65 white, `primaries` and one gamma for every channel to `path`;
// answers `path`.
inline std::string writeRgbProfile(const std::string& path, double gamma,
                                   const cmsCIExyYTRIPLE& primaries = kSrgbPrimaries) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsSaveProfileToFile(p, path.c_str());
  cmsCloseProfile(p);
  cmsFreeToneCurve(curve);
  return path;
}

// Writes an RGB to RGB device link (sRGB to itself) to `path`: a profile file that names no
// space pixels can be in; answers `path`.
inline std::string writeDeviceLink(const std::string& path) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  cmsHPROFILE link = cmsTransform2DeviceLink(t, 4.3, 0);
  cmsSaveProfileToFile(link, path.c_str());
  cmsCloseProfile(link);
  cmsDeleteTransform(t);
  cmsCloseProfile(srgb);
  return path;
}

}  // namespace testprofiles
