// Writes the scanners' own colour profiles into resources/Color Profiles/ (run it again only when
// they are to change; the files are kept in the source tree):
//   c++ -std=c++20 scripts/make-scanner-profiles.cpp -llcms2 -o /tmp/make-profiles
//   /tmp/make-profiles "resources/Color Profiles"
//
// The simulated scanner renders its scenes in sRGB numbers, so its profile is sRGB's primaries,
// white and tone curve, as a scanner (input) profile in its own name, one for each of its sources.
// A SANE device says nothing of its colours: it is taken as sRGB until the user picks another.
#include <lcms2.h>

#include <cstdio>
#include <string>

namespace {

bool write(const std::string& folder, const char* file, const char* description) {
  cmsHPROFILE p = cmsCreate_sRGBProfile();
  if (!p) return false;
  // Version 2: the preferences list only version 2 profiles.
  cmsSetProfileVersion(p, 2.1);
  cmsSetDeviceClass(p, cmsSigInputClass);
  cmsMLU* text = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(text, "en", "US", description);
  cmsWriteTag(p, cmsSigProfileDescriptionTag, text);
  cmsMLU* copyright = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(copyright, "en", "US", "No copyright, use freely");
  cmsWriteTag(p, cmsSigCopyrightTag, copyright);
  const std::string path = folder + "/" + file;
  const bool ok = cmsSaveProfileToFile(p, path.c_str()) != 0;
  cmsMLUfree(text);
  cmsMLUfree(copyright);
  cmsCloseProfile(p);
  if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok = write(folder, "TS-800 Virtual Reflective.icc", "TS-800 Virtual Reflective") &&
                  write(folder, "TS-800 Virtual Negative Film.icc", "TS-800 Virtual Negative Film") &&
                  write(folder, "TS-800 Virtual Positive Film.icc", "TS-800 Virtual Positive Film") &&
                  write(folder, "TS-500 Virtual Reflective.icc", "TS-500 Virtual Reflective") &&
                  write(folder, "TS-500 Virtual Negative Film.icc", "TS-500 Virtual Negative Film") &&
                  write(folder, "TS-500 Virtual Positive Film.icc", "TS-500 Virtual Positive Film") &&
                  write(folder, "SANE Scanner sRGB.icc", "SANE Scanner sRGB");
  return ok ? 0 : 1;
}
