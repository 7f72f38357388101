#pragma once
// A crop with every image correction off, so a scan's pixels are the device's own.

#include "ui/model/CropInfo.h"

namespace testcrops {

inline void withoutCorrections(Quirel_CropInfo& c) {
  c.setAutoTone(0);
  c.setUnsharpMask(0);
  c.setDescreen(0);
  c.setReduceDust(0);
  c.setReduceDustFAU(0);
  c.setRemoveDust(0);
  c.setFadingCorrect(0);
  c.setGrainCorrect(0);
  c.setBackLightCorrect(0);
  c.setBookCorrect(0);
  c.setAutoDocCorrect(0);
  c.setAutoPhotoCorrect(0);
}

}  // namespace testcrops
