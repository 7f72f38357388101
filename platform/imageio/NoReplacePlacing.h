#pragma once

#include <string>

#include "foundation/NoReplaceRename.h"
#include "imageio/FreeNames.h"

namespace imageio {

// The file system's move that never replaces a name, as every other road of the program has it.
using fnd::placeWithoutReplacing;

// Puts the whole new file `fromName` (in the folder held by dirFd, whose path `to` names) on `to`
// by placeWithoutReplacing: a name found taken goes to the next one `names` gives, in the same
// folder; when none is left the file is kept beside under a visible name of its own ("<stem of
// to>.trivolan-<serial><extension of to>", the serial that of its own name when it has one). A
// file put elsewhere than `to` is told to names.placed. A name the folder refuses for another
// cause (no room, read-only: placing->refused) is tried once more, then the file is kept aside
// as above. Where it went in *placing. False with errno when it could not be put anywhere: it is
// then still at `fromName` (placing->keptAside, placing->placed that path, told too), written
// whole and never to be removed.
bool placeNewFileAt(int dirFd, const std::string& fromName, const std::string& to, const FreeNames& names,
                    Placing* placing);
// Keeps the whole file `fromName` beside `to` under a visible name of its own, as placeNewFileAt
// does when no name is left, without trying `to` or any other picture's name (a file the caller
// will not put on one). Where it went in *placing (keptAside set); false with errno when even
// that is refused: it is then still at `fromName`.
bool keepAsideAt(int dirFd, const std::string& fromName, const std::string& to, Placing* placing);

}  // namespace imageio
