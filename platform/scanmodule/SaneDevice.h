#pragma once

// Step 3 of a scan, a SANE device's side: the open device its device source (SaneSource.h) drives.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/SaneSession.h"
#include "scanmodule/ImageRenderer.h"
#include "scanmodule/ScanRequest.h"

namespace velmor {

// One open SANE device: opened with the SANE session held, closed when it goes. Its options are
// set by name (mode, depth, resolution, the scan area, source); a page is started, read and
// cancelled here. Use from one thread at a time, except cancel(), which any thread may call.
//
// A backend need not be safe to call from two threads at once, so cancel() only asks: the thread
// that reads ends the page itself (sane_cancel) before its next read. Where the backend offers a
// descriptor that says when data waits, a read waits on it beside a descriptor of our own that
// cancel() wakes (and reads without blocking where the backend allows), so even a page that
// stalls ends at once.
// A start or a read that the device leaves unanswered for kAnswerTimeout is cancelled and
// answers errors::kConnectionLost, so no wait on the device lasts for ever (a blocking call is
// cancelled by the watch thread: SANE allows that call from anywhere, and the device has gone
// silent by then). A page's cancel and the device's close run on a thread of their own, waited
// for as long: a backend hung there is left behind on that thread (said on the error output), the
// page answers errors::kConnectionLost, and the device is never called again, so that neither a
// scan's end nor the device's close waits on it for ever.
class SaneDevice {
 public:
  // What the device's option descriptors say it can do.
  struct Description {
    double widthInches = 0, heightInches = 0;  // the scan area's largest size
    int minResolution = 0, maxResolution = 0;  // dpi
    bool feeder = false, film = false;          // sources besides the flatbed
    bool duplex = false;                        // a feeder source that scans both sides
    bool colour = false, grey = false, lineArt = false;
    bool sixteenBit = false;
  };
  // One page as SANE reports it after its start.
  struct Page {
    ColourMode mode = ColourMode::Colour;
    int bitsPerSample = 8;
    int width = 0;           // pixels per line
    int height = -1;         // lines; -1 while unknown (the device finds the end)
    int bytesPerLine = 0;
    bool threePass = false;  // colour comes as a red, a green and a blue frame
    bool lastFrame = true;
    int frame = 0;           // of a three-pass page: 0 red, 1 green, 2 blue
  };

  // The device with SANE's name; null with a device error number (errorForStatus) in `error`.
  static std::unique_ptr<SaneDevice> open(const std::string& name, int& error);
  // What the last open of `name` described, while the SANE session it was opened in lasts (a
  // new session may find another device under that name): a look at the device without opening
  // it again, which would find it busy while the scan controller holds it.
  static std::optional<Description> remembered(const std::string& name);
  // How many times this process opened `name`, for the program's own checks.
  static int openCount(const std::string& name);
  ~SaneDevice();
  SaneDevice(const SaneDevice&) = delete;
  SaneDevice& operator=(const SaneDevice&) = delete;

  const Description& description() const { return description_; }

  // Sets the options for the next scan of `area` (its pixels at its resolution) from `source`,
  // both sides of each feeder page when `duplex` asks and the device can. Options the device
  // lacks are left as they are.
  void configure(const RenderSpec& area, Source source, bool duplex = false);
  // The option's current text (the source chosen, the mode), empty when the device has none.
  std::string stringOption(const char* name) const;
  // The entry of a device's source list for `source`: for the feeder its two-sided entry when
  // `duplex`, else a one-sided one; empty when the list has none.
  static std::string chooseSource(const std::vector<std::string>& sources, Source source, bool duplex);
  // Starts a page (0) or answers its device error number. kNoDocuments: the feeder is empty.
  int start();
  // The started page's (or frame's) parameters; false when SANE could not give them.
  bool page(Page& out);
  // Up to `size` bytes of the page. 0 with `length` bytes read (0 at the end of the frame:
  // `ended`); else the device error number.
  int read(std::uint8_t* data, std::size_t size, std::size_t& length, bool& ended);
  // Asks from any thread that the page end: the read in progress, or the next start or read,
  // answers kCancelled, until clearCancel().
  void cancel();
  // A new document or preview: a cancel asked before it no longer counts.
  void clearCancel();
  // Ends the document once its last page is read (or when it stops early).
  void finish();
  // Room for the bytes of a page read and not yet taken, kept from page to page (for the thread
  // that reads).
  std::vector<std::uint8_t>& readBuffer() { return readBuffer_; }

  // The device error numbers SANE's statuses map to. 0: none (good, end of file).
  static int errorForStatus(int status);
  static constexpr int kNoDocuments = -1;  // the feeder is empty: not an error after the first page
  static constexpr int kCancelled = -2;
  // Longest wait for the device's answer to a start, a read, a cancel or a close, seconds.
  static constexpr double kAnswerTimeout = 60.0;
  // The wait the devices opened from now on use instead (tests shorten it); answerTimeout() the
  // one in force.
  static void setAnswerTimeout(double seconds);
  static double answerTimeout();
  // Whether a cancel or a close was left unanswered: the device is no longer called.
  bool leftBehind() const { return stuck_; }

 private:
  SaneDevice() = default;
  int option(const char* name) const;
  bool setNumber(const char* name, double value);
  bool setString(const char* name, const std::string& value);
  std::vector<std::string> strings(const char* name) const;
  // One axis of the area: `length` pixels from pixel `from` at `resolution`, asked as
  // `exactLength` from `exactFrom` before the rounding to whole pixels (exactLength 0: unknown).
  void placeAxis(const char* nearName, const char* farName, int from, int length, double exactFrom,
                 double exactLength, int resolution);
  static bool isFeederSource(const std::string& name);
  static bool isFilmSource(const std::string& name);
  void describe();
  // Runs a call to the device under the watch; the status it answered, or the time-out's.
  template <class Call>
  int watched(Call call);
  void watch();
  // Ends the started page on the reading thread after a cancel or a silence.
  int endPage(int answer);
  // sane_cancel, waited for at most the answer's limit; false when it did not answer.
  bool cancelPage();
  // Runs `call` on a thread of its own and waits for it at most the answer's limit; when it does
  // not end by then it is left behind and the device marked as such (`what` names it on the
  // error output). `call` must not reach the device object, which may be gone when it ends.
  bool leaveBehindAfter(const char* what, std::function<void()> call);

  // A call on a thread of its own: whether it has returned, and what that thread does next once
  // it has (the device's close, when the device was given up while the call still ran).
  struct LeftCall {
    std::mutex mutex;
    std::condition_variable changed;
    bool over = false;
    std::function<void()> then;
  };
  std::shared_ptr<LeftCall> leftCall_;  // the call left behind, once one was
  // Waits on the backend's descriptor until data waits, or until the read is worth asking anyway
  // (see kAskAfterSilenceMs): 0, kCancelled or kConnectionLost (the device was silent until
  // `deadline`).
  int awaitData(std::chrono::steady_clock::time_point deadline);
  // The descriptor says when data waits, not always when a frame has ended: after this much
  // quiet the device is read anyway, so the end of a frame read to its end is found. A read
  // that does not block costs nothing; one that blocks waits as without a descriptor.
  static constexpr int kAskAfterSilenceMs = 200;
  static constexpr int kAskBlockingAfterSilenceMs = 1000;

  std::shared_ptr<capture::SaneSession> session_;
  void* handle_ = nullptr;
  Description description_;
  std::atomic<bool> started_{false};
  std::atomic<bool> cancelAsked_{false};
  std::atomic<bool> stuck_{false};  // a cancel or a close never answered: no more calls
  std::vector<std::uint8_t> readBuffer_;
  int wake_ = -1;              // an event descriptor cancel() signals
  bool nonBlocking_ = false;   // the started page is read without blocking
  int selectFd_ = -1;          // the backend's descriptor that says when data waits, or -1

  // The watch over calls that wait for the device.
  std::mutex watchMutex_;
  std::condition_variable watchChanged_;
  bool waiting_ = false;
  bool timedOut_ = false;
  bool watchStop_ = false;
  std::chrono::steady_clock::time_point deadline_;
  std::thread watchdog_;
};

}  // namespace velmor
