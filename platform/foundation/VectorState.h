#pragma once

#include <optional>

namespace fnd {

// The upper halves of the processor's vector registers. Once code that uses the wide (256- and
// 512-bit) registers returns without clearing their upper halves, the thread's vector state stays
// "dirty": on many x86-64 processors every plain SSE instruction after it (the scalar floating
// point of code built for the baseline, `sin` and `exp` included) then pays a merge with the
// upper half, up to twenty times slower. A thread started from a dirty thread inherits the state.
// The toolkit's own wide code (its fills of a background) leaves it so; the program clears it
// where it takes control back: after the application object is made, at each pass of its run
// loop and at the start of each thread it starts.
class VectorState {
 public:
  VectorState() = delete;

  // Clears the upper halves for the calling thread (`vzeroupper`); nothing on a processor
  // without AVX or off x86-64. The caller's vector registers hold nothing it still needs.
  static void clearUpper();

  // Whether the calling thread's upper state is in use (dirty), as the processor reports it;
  // nothing when it cannot tell (no AVX, no state-in-use query, not x86-64). For measurements
  // and tests: its own call may already change what it reads on some processors.
  static std::optional<bool> upperDirty();
};

}  // namespace fnd
