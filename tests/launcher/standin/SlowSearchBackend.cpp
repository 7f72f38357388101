// A SANE backend of our own, "slowsearch", loaded by SANE's own loader like any backend: its
// device search takes seconds (a network backend asking the network), its exit too, and it finds
// no device. Like the libraries such a backend uses, it keeps state that its library's destructor
// takes down at the process's exit: a search still going on when that has happened stops the
// process with an abort, as a real library's would crash, so that an end which runs the
// destructors beside a search shows. SLOWSEARCH_SECONDS sets the search's length (4 s unless
// told), SLOWSEARCH_EXIT_SECONDS the exit's (2 s).
#include <sane/sane.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

double seconds(const char* variable, double otherwise) {
  const char* asked = std::getenv(variable);
  return asked && *asked ? std::atof(asked) : otherwise;
}

// The library's state, taken down by its destructor at the process's exit.
struct LibraryState {
  std::atomic<bool> up{true};
  ~LibraryState() { up = false; }
};
LibraryState gState;

// Sleeps in short steps, looking at the library's state after each.
void takeTime(double length) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(length);
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!gState.up) std::abort();
  }
}

const SANE_Device* gNone[] = {nullptr};

}  // namespace

extern "C" {

SANE_Status sane_slowsearch_init(SANE_Int* version, SANE_Auth_Callback) {
  if (version) *version = SANE_VERSION_CODE(1, 0, 0);
  return SANE_STATUS_GOOD;
}

void sane_slowsearch_exit() { takeTime(seconds("SLOWSEARCH_EXIT_SECONDS", 2)); }

SANE_Status sane_slowsearch_get_devices(const SANE_Device*** list, SANE_Bool) {
  takeTime(seconds("SLOWSEARCH_SECONDS", 4));
  *list = gNone;
  return SANE_STATUS_GOOD;
}

SANE_Status sane_slowsearch_open(SANE_String_Const, SANE_Handle*) { return SANE_STATUS_INVAL; }
void sane_slowsearch_close(SANE_Handle) {}
const SANE_Option_Descriptor* sane_slowsearch_get_option_descriptor(SANE_Handle, SANE_Int) { return nullptr; }
SANE_Status sane_slowsearch_control_option(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*) {
  return SANE_STATUS_INVAL;
}
SANE_Status sane_slowsearch_get_parameters(SANE_Handle, SANE_Parameters*) { return SANE_STATUS_INVAL; }
SANE_Status sane_slowsearch_start(SANE_Handle) { return SANE_STATUS_INVAL; }
SANE_Status sane_slowsearch_read(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*) { return SANE_STATUS_INVAL; }
void sane_slowsearch_cancel(SANE_Handle) {}
SANE_Status sane_slowsearch_set_io_mode(SANE_Handle, SANE_Bool) { return SANE_STATUS_UNSUPPORTED; }
SANE_Status sane_slowsearch_get_select_fd(SANE_Handle, SANE_Int*) { return SANE_STATUS_UNSUPPORTED; }

}  // extern "C"
