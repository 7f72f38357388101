#pragma once

#include "scanrecord/TagPoint.h"

// The tone-curve presets' points on the 0..255 scale: the two ends of the straight curve, the
// inverted ends, and the inner points of overexposure, underexposure and high contrast.
inline constexpr TagPoint sDefaultBlackPoint{0, 0};
inline constexpr TagPoint sDefaultWhitePoint{255, 255};
inline constexpr TagPoint sNegaPosi0{0, 255};
inline constexpr TagPoint sNegaPosi1{255, 0};
inline constexpr TagPoint sOverExposed2{30, 103};
inline constexpr TagPoint sOverExposed3{100, 195};
inline constexpr TagPoint sUnderExposed{155, 131};
inline constexpr TagPoint sHighContrast2{75, 40};
inline constexpr TagPoint sHighContrast3{175, 225};
