// A SANE backend of our own, "standin", loaded by SANE's own loader like any backend: one small
// colour device whose cancel or close can be told to hang, for the device's waits on a backend
// that never answers. It is told what to do through files in the folder STANDIN_FOLDER names:
// "hang-cancel" or "hang-close" there makes that call wait until "release" appears; on entering
// and leaving a call it writes "<call>-entered" and "<call>-left", so a test sees where it is.
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 8, kHeight = 4, kBytesPerLine = kWidth * 3;

fs::path folder() {
  const char* f = std::getenv("STANDIN_FOLDER");
  return f ? fs::path(f) : fs::path();
}

void mark(const std::string& name) {
  if (!folder().empty()) std::ofstream(folder() / name) << "\n";
}

// Marks the call entered, waits while it is told to hang, marks it left.
void maybeHang(const std::string& call) {
  mark(call + "-entered");
  if (!folder().empty() && fs::exists(folder() / ("hang-" + call)))
    while (!fs::exists(folder() / "release")) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  mark(call + "-left");
}

SANE_Device device{"hang", "Nobody", "Hanging stand-in", "flatbed scanner"};
const SANE_Device* devices[] = {&device, nullptr};
SANE_Option_Descriptor count{SANE_NAME_NUM_OPTIONS, SANE_TITLE_NUM_OPTIONS, SANE_DESC_NUM_OPTIONS, SANE_TYPE_INT,
                             SANE_UNIT_NONE, sizeof(SANE_Word), SANE_CAP_SOFT_DETECT, SANE_CONSTRAINT_NONE, {nullptr}};
int handleToken = 0;
int rowsSent = 0;

}  // namespace

extern "C" {

SANE_Status sane_standin_init(SANE_Int* version, SANE_Auth_Callback) {
  if (version) *version = SANE_VERSION_CODE(1, 0, 0);
  return SANE_STATUS_GOOD;
}

void sane_standin_exit() {}

SANE_Status sane_standin_get_devices(const SANE_Device*** list, SANE_Bool) {
  *list = devices;
  return SANE_STATUS_GOOD;
}

SANE_Status sane_standin_open(SANE_String_Const name, SANE_Handle* handle) {
  if (name && *name && std::strcmp(name, "hang") != 0) return SANE_STATUS_INVAL;
  *handle = &handleToken;
  return SANE_STATUS_GOOD;
}

void sane_standin_close(SANE_Handle) { maybeHang("close"); }

const SANE_Option_Descriptor* sane_standin_get_option_descriptor(SANE_Handle, SANE_Int option) {
  return option == 0 ? &count : nullptr;
}

SANE_Status sane_standin_control_option(SANE_Handle, SANE_Int option, SANE_Action action, void* value, SANE_Int* info) {
  if (info) *info = 0;
  if (option != 0 || action != SANE_ACTION_GET_VALUE) return SANE_STATUS_INVAL;
  *static_cast<SANE_Word*>(value) = 1;
  return SANE_STATUS_GOOD;
}

SANE_Status sane_standin_get_parameters(SANE_Handle, SANE_Parameters* p) {
  p->format = SANE_FRAME_RGB;
  p->last_frame = SANE_TRUE;
  p->bytes_per_line = kBytesPerLine;
  p->pixels_per_line = kWidth;
  p->lines = kHeight;
  p->depth = 8;
  return SANE_STATUS_GOOD;
}

SANE_Status sane_standin_start(SANE_Handle) {
  rowsSent = 0;
  return SANE_STATUS_GOOD;
}

SANE_Status sane_standin_read(SANE_Handle, SANE_Byte* data, SANE_Int max, SANE_Int* length) {
  *length = 0;
  if (rowsSent >= kHeight) return SANE_STATUS_EOF;
  if (max < kBytesPerLine) return SANE_STATUS_INVAL;
  std::memset(data, 0x80 + rowsSent, kBytesPerLine);
  ++rowsSent;
  *length = kBytesPerLine;
  return SANE_STATUS_GOOD;
}

void sane_standin_cancel(SANE_Handle) { maybeHang("cancel"); }

SANE_Status sane_standin_set_io_mode(SANE_Handle, SANE_Bool) { return SANE_STATUS_UNSUPPORTED; }

SANE_Status sane_standin_get_select_fd(SANE_Handle, SANE_Int*) { return SANE_STATUS_UNSUPPORTED; }

}  // extern "C"
