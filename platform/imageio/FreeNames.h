#pragma once

#include <functional>
#include <string>

namespace imageio {

// Where a new file went when the name it was to take was found taken as it was put in place.
struct Placing {
  std::string wanted;  // the name it was to take
  std::string placed;  // where it is now
  // No other free name could be had: it is kept beside under a visible name of its own (placed),
  // or, where even that rename is refused, under its temporary name.
  bool keptAside = false;
  // Found by a sweep of the folder: written whole by an earlier run that ended before it was put
  // in place (wanted: the hidden name it was found under).
  bool found = false;
  // Found so, marked whole, but its bytes do not show it whole (cut short, emptied by a lost disk
  // write): kept under a visible name that says it may be incomplete (placed), never on a
  // picture's name. One never marked whose bytes show it whole is kept aside (keptAside), whole.
  bool incomplete = false;
  // Found so, but its bytes could not be judged within the sweep's bound: left as it is under its
  // working name (placed), for the next save's sweep to judge.
  bool notChecked = false;
  // Found so, but the name it was found under held another file by the time it was placed: that
  // file is not vouched for, and was put back under that name (placed: where it is now).
  bool replaced = false;
  // Kept aside because the folder refused the name itself (no room for it, read-only, gone), not
  // because it was taken: the errno of that refusal, which a second try met too.
  int refused = 0;
};

// The caller's rule for naming a new file, which this layer never knows. `next` is asked, on the
// thread that puts the file in place (an ending's too), for the name to try after `taken`, in the
// same folder; empty when no other can be had (no `next`: none). `placed` is told where the file
// went when it did not take its own name. Both may be called from any thread.
struct FreeNames {
  std::function<std::string(const std::string& taken)> next;
  std::function<void(const Placing& placing)> placed;
};

}  // namespace imageio
