// Calls on a picture's files that a file system that stopped answering holds: a row block's write
// or the file's end, in the save folder or in the temporary folder, and the rescue's read back of a
// working file's rows, waited for up to the flush bound since the save last moved, then given up.
// The held call is left to the system; the picture is named lost with its folder and that cause.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/Bundle.h"
#include "foundation/RunLoop.h"
#include "foundation/VectorState.h"
#include "imageio/AtomicFile.h"
#include "launcher/AppDelegate.h"
#include "launcher/SaveWorkWatch.h"

namespace {

namespace fs = std::filesystem;

std::string folderKey(const std::string& folder) {
  std::string key = fs::path(folder).lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

}  // namespace

bool Zorvik_AppDelegate::leaveHeldWriter(const std::string& writing) {
  // A picture put on its name meanwhile (its flush held, placed for its writer) is saved: its
  // writer, back, keeps that placing.
  if (writing.empty() || imageio::placedWhole(writing)) return false;
  if (!mSaveModule.LeaveHeldWriter()) return false;
  const std::string folder = folderKey(fs::path(writing).parent_path().string());
  if (!heldCauseIn(folder)) mHeldFolders.push_back(folder);
  return true;
}

std::optional<std::string> Zorvik_AppDelegate::heldCauseIn(const std::string& folder) const {
  const std::string key = folderKey(folder);
  for (const std::string& held : mHeldFolders)
    if (held == key) return heldCauseText();
  return std::nullopt;
}

std::optional<fnd::FileCalls::Read> Zorvik_AppDelegate::readBackWithinTheBound(int fd, std::uint8_t* out,
                                                                               std::size_t size, std::uint64_t at,
                                                                               int* error, const std::string& file) {
  // The read's own: a read left held must find its descriptor and buffer whenever it comes back.
  struct Reading {
    int fd = -1;
    std::vector<std::uint8_t> bytes;
    fnd::FileCalls::Read read = fnd::FileCalls::Read::Failed;
    int error = 0;
    std::atomic<bool> done{false};
    ~Reading() {
      if (fd >= 0) ::close(fd);
    }
  };
  auto reading = std::make_shared<Reading>();
  reading->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (reading->fd < 0) {
    if (error) *error = errno;
    return fnd::FileCalls::Read::Failed;
  }
  reading->bytes.resize(size);
  try {
    std::thread([reading, at, file] {
      // Threads inherit the starter's upper vector state: see fnd::VectorState.
      fnd::VectorState::clearUpper();
      reading->read = fnd::FileCalls::readAt(reading->fd, reading->bytes.data(), reading->bytes.size(), at,
                                             &reading->error, file);
      reading->done = true;
      fnd::RunLoop::main().wakeUp();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: read here, waited for as long as it takes.
    return fnd::FileCalls::readAt(fd, out, size, at, error, file);
  }
  Zorvik_SaveWorkWatch work(mSaveModule);
  if (work.waitWhileSaveMoves([&] { return reading->done.load(); }, [] { waitMainThreadForEvent(kPollSeconds); }) ==
      Zorvik_SaveWorkWatch::Wait::Stalled) {
    const std::string folder = folderKey(fs::path(file).parent_path().string());
    if (!heldCauseIn(folder)) mHeldFolders.push_back(folder);
    return std::nullopt;
  }
  std::copy(reading->bytes.begin(), reading->bytes.end(), out);
  if (error) *error = reading->error;
  return reading->read;
}

std::string Zorvik_AppDelegate::heldCauseText() {
  return fnd::Bundle::main().localizedString("PVTO_CAUSE_STOPPED_ANSWERING", "it stopped answering", "PictavoTrivo");
}
