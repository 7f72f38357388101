#include "scanmodule/SaneDevice.h"

#include <poll.h>
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "foundation/VectorState.h"
#include "scanmodule/ScanReports.h"

namespace velmor {

namespace {

SANE_Handle handleOf(void* h) { return static_cast<SANE_Handle>(h); }

// The descriptions of the devices opened, each with the session it was opened in.
struct Remembered {
  std::weak_ptr<capture::SaneSession> session;
  SaneDevice::Description description;
};
struct Memory {
  std::mutex mutex;
  std::map<std::string, Remembered> described;
  std::map<std::string, int> opens;
};
Memory& memory() {
  static Memory m;
  return m;
}

std::atomic<double>& answerLimit() {
  static std::atomic<double> limit{SaneDevice::kAnswerTimeout};
  return limit;
}

std::chrono::steady_clock::duration answerSpan(double s) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The device's value of a number option in its own unit (mm or pixels) or as is.
double toDevice(const SANE_Option_Descriptor& d, double inches, int resolution) {
  if (d.unit == SANE_UNIT_MM) return inches * 25.4;
  if (d.unit == SANE_UNIT_PIXEL) return inches * resolution;
  return inches;
}

}  // namespace

int SaneDevice::errorForStatus(int status) {
  switch (static_cast<SANE_Status>(status)) {
    case SANE_STATUS_GOOD:
    case SANE_STATUS_EOF:
      return 0;
    case SANE_STATUS_CANCELLED:
      return kCancelled;
    case SANE_STATUS_NO_DOCS:
      return kNoDocuments;
    case SANE_STATUS_JAMMED:
      return errors::kPaperJam;
    case SANE_STATUS_COVER_OPEN:
      return errors::kCoverOpen;
    case SANE_STATUS_IO_ERROR:
      return errors::kConnectionLost;
    case SANE_STATUS_NO_MEM:
      return errors::kNoMemory;
    case SANE_STATUS_DEVICE_BUSY:
      return errors::kDeviceBusy;
    case SANE_STATUS_ACCESS_DENIED:
      return errors::kAccessDenied;
    default:
      return errors::kDeviceError;
  }
}

void SaneDevice::setAnswerTimeout(double seconds) { answerLimit() = seconds; }

double SaneDevice::answerTimeout() { return answerLimit().load(); }

std::unique_ptr<SaneDevice> SaneDevice::open(const std::string& name, int& error) {
  error = 0;
  std::unique_ptr<SaneDevice> device(new SaneDevice);
  device->session_ = capture::SaneSession::acquire();
  if (!device->session_) {
    error = errors::kConnectionLost;
    return nullptr;
  }
  SANE_Handle handle = nullptr;
  SANE_Status status;
  {
    const capture::SaneSession::Hold lock = device->session_->hold(answerTimeout());
    if (!lock.owns_lock()) {
      error = errors::kConnectionLost;
      return nullptr;
    }
    status = sane_open(name.c_str(), &handle);
  }
  {
    std::lock_guard lock(memory().mutex);
    ++memory().opens[name];
  }
  if (status != SANE_STATUS_GOOD || !handle) {
    error = errorForStatus(status);
    if (error <= 0) error = errors::kConnectionLost;
    return nullptr;
  }
  device->handle_ = handle;
  device->wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  device->describe();
  {
    std::lock_guard lock(memory().mutex);
    memory().described[name] = Remembered{device->session_, device->description_};
  }
  device->watchdog_ = std::thread([d = device.get()] {
    // Threads inherit the starter's upper vector state: see fnd::VectorState.
    fnd::VectorState::clearUpper();
    d->watch();
  });
  return device;
}

std::optional<SaneDevice::Description> SaneDevice::remembered(const std::string& name) {
  std::lock_guard lock(memory().mutex);
  auto it = memory().described.find(name);
  if (it == memory().described.end() || it->second.session.expired()) return std::nullopt;
  return it->second.description;
}

int SaneDevice::openCount(const std::string& name) {
  std::lock_guard lock(memory().mutex);
  auto it = memory().opens.find(name);
  return it == memory().opens.end() ? 0 : it->second;
}

void SaneDevice::watch() {
  std::unique_lock lock(watchMutex_);
  while (!watchStop_) {
    if (waiting_ && std::chrono::steady_clock::now() >= deadline_) {
      // The device stopped answering: the call in progress answers cancelled at once.
      timedOut_ = true;
      waiting_ = false;
      lock.unlock();
      cancelPage();
      lock.lock();
      continue;
    }
    if (waiting_) {
      watchChanged_.wait_until(lock, deadline_);
    } else {
      watchChanged_.wait(lock);
    }
  }
}

template <class Call>
int SaneDevice::watched(Call call) {
  {
    std::lock_guard lock(watchMutex_);
    waiting_ = true;
    timedOut_ = false;
    deadline_ = std::chrono::steady_clock::now() + answerSpan(answerTimeout());
  }
  watchChanged_.notify_all();
  const int status = call();
  std::lock_guard lock(watchMutex_);
  waiting_ = false;
  return timedOut_ ? -1 : status;
}

SaneDevice::~SaneDevice() {
  if (!handle_) return;
  {
    std::lock_guard lock(watchMutex_);
    watchStop_ = true;
  }
  watchChanged_.notify_all();
  if (watchdog_.joinable()) watchdog_.join();
  if (started_) cancelPage();
  if (wake_ >= 0) ::close(wake_);
  // The close holds the session, as SANE asks; the thread left behind keeps both.
  auto close = [handle = handle_, session = session_] {
    const capture::SaneSession::Hold lock = session->hold(capture::SaneSession::kHoldTimeout);
    if (lock.owns_lock()) sane_close(handleOf(handle));
  };
  if (stuck_ && leftCall_) {
    std::lock_guard lock(leftCall_->mutex);
    if (!leftCall_->over) {
      // A call still runs in the backend: a close beside it is not safe, so the thread that
      // waits in it closes the device if it ever returns.
      leftCall_->then = std::move(close);
      std::fprintf(stderr, "The scanner is left open until it answers its cancel\n");
      return;
    }
  }
  leaveBehindAfter("its close", std::move(close));
}

bool SaneDevice::cancelPage() {
  if (stuck_) return false;
  // The session is kept by the thread, so SANE is not ended under a cancel left behind.
  return leaveBehindAfter("a cancel", [handle = handle_, session = session_] { sane_cancel(handleOf(handle)); });
}

bool SaneDevice::leaveBehindAfter(const char* what, std::function<void()> call) {
  auto done = std::make_shared<LeftCall>();
  std::thread([done, call = std::move(call)]() mutable {
    fnd::VectorState::clearUpper();  // inherited from the starter: see fnd::VectorState
    call();
    // What the call holds (the session) goes before the waiter hears of the end: the session
    // must be over once the device's close has returned, or the next open would find it again.
    call = nullptr;
    std::function<void()> then;
    {
      std::lock_guard lock(done->mutex);
      done->over = true;
      then = std::move(done->then);
      done->changed.notify_all();
    }
    if (then) then();
  }).detach();
  const double limit = answerTimeout();
  std::unique_lock lock(done->mutex);
  if (done->changed.wait_for(lock, answerSpan(limit), [&] { return done->over; })) return true;
  leftCall_ = done;
  stuck_ = true;
  std::fprintf(stderr, "The scanner did not answer %s within %g s: it is left behind and not called again\n", what,
               limit);
  return false;
}

int SaneDevice::option(const char* name) const {
  if (stuck_) return -1;  // a call left behind still runs in the backend
  SANE_Int count = 0;
  if (sane_control_option(handleOf(handle_), 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return -1;
  for (SANE_Int i = 1; i < count; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), i);
    if (d && d->name && std::strcmp(d->name, name) == 0) return SANE_OPTION_IS_ACTIVE(d->cap) ? i : -1;
  }
  return -1;
}

bool SaneDevice::setNumber(const char* name, double value) {
  const int i = option(name);
  if (i < 0) return false;
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), i);
  if (!d || !SANE_OPTION_IS_SETTABLE(d->cap) || d->size != sizeof(SANE_Word)) return false;
  SANE_Word word;
  if (d->type == SANE_TYPE_FIXED) {
    word = SANE_FIX(value);
  } else if (d->type == SANE_TYPE_INT) {
    word = static_cast<SANE_Word>(std::lround(value));
  } else {
    return false;
  }
  if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range)
    word = std::clamp(word, d->constraint.range->min, d->constraint.range->max);
  return sane_control_option(handleOf(handle_), i, SANE_ACTION_SET_VALUE, &word, nullptr) == SANE_STATUS_GOOD;
}

bool SaneDevice::setString(const char* name, const std::string& value) {
  const int i = option(name);
  if (i < 0) return false;
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), i);
  if (!d || !SANE_OPTION_IS_SETTABLE(d->cap) || d->type != SANE_TYPE_STRING || d->size <= 0) return false;
  std::vector<char> buffer(static_cast<std::size_t>(d->size), '\0');
  std::memcpy(buffer.data(), value.data(), std::min(value.size(), buffer.size() - 1));
  return sane_control_option(handleOf(handle_), i, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) == SANE_STATUS_GOOD;
}

std::vector<std::string> SaneDevice::strings(const char* name) const {
  std::vector<std::string> list;
  const int i = option(name);
  if (i < 0) return list;
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), i);
  if (!d || d->constraint_type != SANE_CONSTRAINT_STRING_LIST || !d->constraint.string_list) return list;
  for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) list.emplace_back(*s);
  return list;
}

void SaneDevice::describe() {
  Description& out = description_;
  for (const std::string& mode : strings(SANE_NAME_SCAN_MODE)) {
    out.colour = out.colour || mode == SANE_VALUE_SCAN_MODE_COLOR;
    out.grey = out.grey || mode == SANE_VALUE_SCAN_MODE_GRAY;
    out.lineArt = out.lineArt || mode == SANE_VALUE_SCAN_MODE_LINEART;
  }
  if (const int i = option(SANE_NAME_BIT_DEPTH); i >= 0) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), i);
    if (d && d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
      for (SANE_Int k = 1; k <= d->constraint.word_list[0]; ++k) {
        out.sixteenBit = out.sixteenBit || d->constraint.word_list[k] == 16;
        // Grey at one bit is line art.
        out.lineArt = out.lineArt || (out.grey && d->constraint.word_list[k] == 1);
      }
    }
  }
  for (const std::string& source : strings(SANE_NAME_SCAN_SOURCE)) {
    out.feeder = out.feeder || isFeederSource(source);
    out.duplex = out.duplex || (isFeederSource(source) && (contains(source, "Duplex") || contains(source, "duplex")));
    out.film = out.film || isFilmSource(source);
  }
  // The largest area: the geometry ranges' maxima, in inches.
  auto extent = [&](const char* name) {
    const int i = option(name);
    if (i < 0) return 0.0;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), i);
    if (!d || d->constraint_type != SANE_CONSTRAINT_RANGE || !d->constraint.range) return 0.0;
    const double max = d->type == SANE_TYPE_FIXED ? SANE_UNFIX(d->constraint.range->max) : d->constraint.range->max;
    return d->unit == SANE_UNIT_MM ? max / 25.4 : max;  // pixels: taken as is until a resolution is known
  };
  out.widthInches = extent(SANE_NAME_SCAN_BR_X);
  out.heightInches = extent(SANE_NAME_SCAN_BR_Y);
  if (const int i = option(SANE_NAME_SCAN_RESOLUTION); i >= 0) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), i);
    auto value = [&](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? static_cast<int>(SANE_UNFIX(w)) : w; };
    if (d && d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
      out.minResolution = value(d->constraint.range->min);
      out.maxResolution = value(d->constraint.range->max);
    } else if (d && d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
      for (SANE_Int k = 1; k <= d->constraint.word_list[0]; ++k) {
        const int r = value(d->constraint.word_list[k]);
        out.minResolution = out.minResolution == 0 ? r : std::min(out.minResolution, r);
        out.maxResolution = std::max(out.maxResolution, r);
      }
    }
  }
}

bool SaneDevice::isFeederSource(const std::string& name) { return contains(name, "ADF") || contains(name, "Feeder"); }

bool SaneDevice::isFilmSource(const std::string& name) {
  return contains(name, "Transparency") || contains(name, "Film") || contains(name, "Negative");
}

std::string SaneDevice::chooseSource(const std::vector<std::string>& sources, Source source, bool duplex) {
  // A feeder's sides are sources of their own on many devices ("ADF Front", "ADF Back", "ADF
  // Duplex"): both sides only when asked for, one side otherwise, any feeder source at worst.
  const auto twoSided = [](const std::string& s) { return contains(s, "Duplex") || contains(s, "duplex"); };
  const auto backOnly = [](const std::string& s) { return contains(s, "Back") || contains(s, "back"); };
  std::string fallback;
  for (const std::string& s : sources) {
    if (source == Source::Film) {
      if (isFilmSource(s)) return s;
      continue;
    }
    if (source == Source::Platen) {
      if (!isFeederSource(s) && !isFilmSource(s)) return s;
      continue;
    }
    if (!isFeederSource(s) && !twoSided(s)) continue;
    if (duplex ? twoSided(s) : !twoSided(s) && !backOnly(s)) return s;
    if (fallback.empty() && (duplex || !twoSided(s))) fallback = s;
  }
  return fallback;
}

std::string SaneDevice::stringOption(const char* name) const {
  const int i = option(name);
  if (i < 0) return {};
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), i);
  if (!d || d->type != SANE_TYPE_STRING || d->size <= 0) return {};
  std::vector<char> buffer(static_cast<std::size_t>(d->size) + 1, '\0');
  if (sane_control_option(handleOf(handle_), i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
    return {};
  return std::string(buffer.data());
}

void SaneDevice::placeAxis(const char* nearName, const char* farName, int from, int length, double exactFrom,
                           double exactLength, int resolution) {
  const int nearOption = option(nearName), farOption = option(farName);
  if (nearOption < 0 || farOption < 0) return;
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(handle_), nearOption);
  if (!d) return;
  const bool stepped = d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range && d->constraint.range->quant > 1;
  const SANE_Range* range = d->constraint_type == SANE_CONSTRAINT_RANGE ? d->constraint.range : nullptr;
  const auto setWord = [&](int index, SANE_Word word) {
    if (range) word = std::clamp(word, range->min, range->max);
    sane_control_option(handleOf(handle_), index, SANE_ACTION_SET_VALUE, &word, nullptr);
  };
  // An area asked with part pixels (a size typed in millimetres or inches): its corners are
  // placed from the lengths asked, as any program that sets a corner and a size places them,
  // not from the whole pixels they were rounded to, which can be a pixel over or a device step
  // under. (Values a hair from whole pixels are whole: the lengths went through conversions.)
  const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
  const bool partPixels = exactLength > 0 && !(whole(exactFrom) && whole(exactLength));
  const double res = std::max(1, resolution);
  if (d->type != SANE_TYPE_FIXED || d->unit == SANE_UNIT_PIXEL || stepped) {
    if (partPixels && d->type == SANE_TYPE_FIXED && d->unit != SANE_UNIT_PIXEL) {
      // The near corner where asked, the far one the length past wherever the device put the
      // near one: the device rounds each to its steps, and the size it reads is its own count
      // between the two, as for any program that sets a corner and then a size.
      const double stepsPerPixel = toDevice(*d, 1.0 / res, resolution) * 65536.0;
      const auto asked = static_cast<SANE_Word>(std::lround(exactFrom * stepsPerPixel));
      setWord(nearOption, asked);
      SANE_Word taken = asked;
      if (sane_control_option(handleOf(handle_), nearOption, SANE_ACTION_GET_VALUE, &taken, nullptr) != SANE_STATUS_GOOD)
        taken = asked;
      setWord(farOption, taken + static_cast<SANE_Word>(std::lround(exactLength * stepsPerPixel)));
      return;
    }
    // Whole pixels, or a device that rounds the corners to steps of its own: the pixels' edges,
    // the same values a user would type for an area of whole millimetres or inches.
    for (const auto& [name, pixels] : {std::pair{nearName, from}, std::pair{farName, from + length}}) {
      setNumber(name, d->unit == SANE_UNIT_MM ? static_cast<double>(pixels) * 254.0 / (res * 10.0)
                                              : toDevice(*d, pixels / res, resolution));
    }
    return;
  }
  // A length in millimetres or inches: the corners go at pixel centres, the near one at the
  // first pixel's, the far one at the centre of the pixel after the last (and a step of the
  // device's number past it), so that a device which counts the pixels between the corners, or
  // the pixel edges up to each, rounding down, gets exactly `length`; the far corner's value
  // cut short by the fixed-point step would otherwise lose the last pixel. With part pixels
  // the length is the whole pixels inside it, the count such a device makes of the length
  // asked, and a near corner between pixels goes where asked.
  const double stepsPerPixel = toDevice(*d, 1.0 / res, resolution) * 65536.0;
  const int count = partPixels ? std::max(1, static_cast<int>(std::floor(exactLength + 1e-6))) : length;
  SANE_Word nearWord = static_cast<SANE_Word>(
      std::lround((partPixels && !whole(exactFrom) ? exactFrom : from + 0.5) * stepsPerPixel));
  const SANE_Word span = static_cast<SANE_Word>(std::ceil(count * stepsPerPixel)) + 1;
  SANE_Word farWord = nearWord + span;
  if (range) {
    // Up against the device's far edge both corners move back together.
    const SANE_Range& r = *range;
    if (farWord > r.max) {
      farWord = r.max;
      nearWord = std::max(r.min, farWord - span);
    }
    if (nearWord < r.min) {
      nearWord = r.min;
      farWord = std::min(r.max, nearWord + span);
    }
  }
  setWord(nearOption, nearWord);
  setWord(farOption, farWord);
}

void SaneDevice::configure(const RenderSpec& area, Source source, bool duplex) {
  // The source first: it may change the area's ranges.
  if (const std::string chosen = chooseSource(strings(SANE_NAME_SCAN_SOURCE), source, duplex); !chosen.empty())
    setString(SANE_NAME_SCAN_SOURCE, chosen);
  // Mode, then depth: the mode may change which depths there are.
  const bool blackWhite = area.mode == ColourMode::BlackWhite || area.bitsPerSample == 1;
  const std::vector<std::string> modes = strings(SANE_NAME_SCAN_MODE);
  const bool lineArtMode = blackWhite &&
                           std::find(modes.begin(), modes.end(), SANE_VALUE_SCAN_MODE_LINEART) != modes.end() &&
                           setString(SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_LINEART);
  if (!lineArtMode)
    setString(SANE_NAME_SCAN_MODE, area.mode == ColourMode::Colour ? SANE_VALUE_SCAN_MODE_COLOR : SANE_VALUE_SCAN_MODE_GRAY);
  setNumber(SANE_NAME_BIT_DEPTH, blackWhite ? 1 : area.bitsPerSample == 16 ? 16 : 8);
  setNumber(SANE_NAME_SCAN_RESOLUTION, area.resolution);
  placeAxis(SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_BR_X, area.x, area.width, area.exactX, area.exactWidth,
            area.resolution);
  placeAxis(SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_Y, area.y, area.height, area.exactY, area.exactHeight,
            area.resolution);
}

int SaneDevice::start() {
  // Counted as started before the call, so that finish() ends a start that failed, as SANE asks.
  started_ = true;
  nonBlocking_ = false;
  selectFd_ = -1;
  if (stuck_) return errors::kConnectionLost;
  if (cancelAsked_) return kCancelled;
  const int status = watched([&] { return static_cast<int>(sane_start(handleOf(handle_))); });
  if (status < 0) return errors::kConnectionLost;
  if (status != SANE_STATUS_GOOD) return errorForStatus(status);
  // A cancel asked while the device started: the page ends here, on the thread that started it.
  if (cancelAsked_) return endPage(kCancelled);
  // Where the backend has a descriptor that says when data waits, the reads wait on it beside
  // our own, so a cancel or a silence ends a page that stalls; the reads then never block
  // where the backend allows it.
  SANE_Int fd = -1;
  if (sane_get_select_fd(handleOf(handle_), &fd) == SANE_STATUS_GOOD && fd >= 0) {
    selectFd_ = fd;
    nonBlocking_ = sane_set_io_mode(handleOf(handle_), SANE_TRUE) == SANE_STATUS_GOOD;
  }
  return 0;
}

bool SaneDevice::page(Page& out) {
  if (stuck_) return false;
  SANE_Parameters p;
  if (sane_get_parameters(handleOf(handle_), &p) != SANE_STATUS_GOOD) return false;
  out = Page{};
  out.width = p.pixels_per_line;
  out.height = p.lines;
  out.bytesPerLine = p.bytes_per_line;
  out.bitsPerSample = p.depth;
  out.lastFrame = p.last_frame != SANE_FALSE;
  out.threePass = p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE;
  if (out.threePass) out.frame = p.format - SANE_FRAME_RED;
  if (!out.threePass && p.format != SANE_FRAME_RGB && p.format != SANE_FRAME_GRAY) return false;  // no pixels
  out.mode = p.format == SANE_FRAME_RGB || out.threePass ? ColourMode::Colour
             : p.depth == 1                                ? ColourMode::BlackWhite
                                                           : ColourMode::Grey;
  return out.width > 0 && out.bytesPerLine > 0 && (p.depth == 1 || p.depth == 8 || p.depth == 16);
}

int SaneDevice::read(std::uint8_t* data, std::size_t size, std::size_t& length, bool& ended) {
  length = 0;
  ended = false;
  if (stuck_) return errors::kConnectionLost;
  if (cancelAsked_) return endPage(kCancelled);
  SANE_Int got = 0;
  const SANE_Int max = static_cast<SANE_Int>(std::min<std::size_t>(size, 1u << 30));
  int answer;
  if (selectFd_ < 0) {
    answer = watched([&] { return static_cast<int>(sane_read(handleOf(handle_), data, max, &got)); });
    if (answer < 0) return errors::kConnectionLost;
  } else {
    // The silence is counted from this call: each read that brings data starts it afresh.
    const auto deadline = std::chrono::steady_clock::now() + answerSpan(answerTimeout());
    for (;;) {
      if (const int e = awaitData(deadline); e != 0) return endPage(e);
      got = 0;
      answer = nonBlocking_ ? static_cast<int>(sane_read(handleOf(handle_), data, max, &got))
                            : watched([&] { return static_cast<int>(sane_read(handleOf(handle_), data, max, &got)); });
      if (answer < 0) return errors::kConnectionLost;
      if (answer != SANE_STATUS_GOOD || got > 0) break;
    }
  }
  const auto status = static_cast<SANE_Status>(answer);
  if (status == SANE_STATUS_EOF) {
    ended = true;
    return 0;
  }
  length = got > 0 ? static_cast<std::size_t>(got) : 0;
  return errorForStatus(status);
}

int SaneDevice::awaitData(std::chrono::steady_clock::time_point deadline) {
  const auto askAnyway = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(nonBlocking_ ? kAskAfterSilenceMs : kAskBlockingAfterSilenceMs);
  for (;;) {
    if (cancelAsked_) return kCancelled;
    const auto now = std::chrono::steady_clock::now();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    if (left.count() <= 0) return errors::kConnectionLost;
    if (now >= askAnyway) return 0;
    const auto untilAsk = std::chrono::duration_cast<std::chrono::milliseconds>(askAnyway - now).count() + 1;
    pollfd fds[2] = {{selectFd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    const int ready = ::poll(fds, wake_ >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left.count(), untilAsk)));
    if (cancelAsked_) return kCancelled;
    if (ready > 0 && (fds[0].revents & POLLNVAL)) {
      // The backend closed its descriptor (some do once a frame is read to its end): poll would
      // answer at once, again and again, and the number may soon name another file. The rest
      // of the page is read as from a backend without one.
      selectFd_ = -1;
      if (nonBlocking_) nonBlocking_ = sane_set_io_mode(handleOf(handle_), SANE_FALSE) != SANE_STATUS_GOOD;
      return 0;
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return 0;
  }
}

int SaneDevice::endPage(int answer) {
  const bool answered = cancelPage();
  nonBlocking_ = false;
  selectFd_ = -1;
  return answered ? answer : errors::kConnectionLost;
}

void SaneDevice::cancel() {
  cancelAsked_ = true;
  if (wake_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
  }
}

void SaneDevice::clearCancel() {
  cancelAsked_ = false;
  if (wake_ >= 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
  }
}

void SaneDevice::finish() {
  // Between the pages of a feeder the next start follows without it; after the last page it
  // ends the document.
  if (started_.exchange(false)) cancelPage();
  nonBlocking_ = false;
  selectFd_ = -1;
}

}  // namespace velmor
