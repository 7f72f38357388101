#pragma once

// The visible names a picture not put on its own name is kept under, outside the run's working
// folder: "NAME.not-saved.EXT", then "NAME.not-saved-2.EXT", ... (the picture's own name, the kind
// of the file kept).

#include <string>

#include "imageio/FreeNames.h"

// How many such names are tried before none is left.
inline constexpr int kKeptPictureNames = 100;

// The name of the attempt'th try (from 1) for `target`, with the extension of `kindOf` in lower case.
std::string SM_KeptPictureName(const std::string& target, const std::string& kindOf, int attempt);

// The names after a taken one in `folder` for a new file kept for `target` (its kind: `kindOf`):
// the next of SM_KeptPictureName that is free; none once kKeptPictureNames were tried. No `placed`.
imageio::FreeNames SM_KeptPictureFreeNames(const std::string& target, const std::string& kindOf,
                                           const std::string& folder);
