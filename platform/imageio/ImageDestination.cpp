#include "imageio/ImageDestination.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "foundation/RunTempFolder.h"
#include "imageio/AtomicFile.h"
#include "imageio/FailedWorkingFiles.h"
#include "imageio/CodecModule.h"

namespace imageio {

std::unique_ptr<ImageDestination> ImageDestination::createWithPath(const std::string& path, ImageType type,
                                                                   std::size_t count) {
  if (count != 1 || path.empty()) return nullptr;
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (!std::filesystem::is_directory(folder, ec)) return nullptr;
  return std::unique_ptr<ImageDestination>(new ImageDestination(path, type));
}

void ImageDestination::addImage(ImageRef image, const fnd::Dictionary& properties) {
  if (image_ || !image) return;
  image_ = std::move(image);
  properties_ = properties;
}

bool ImageDestination::finalize() {
  error_.clear();
  if (finalized_) {
    error_ = "already finalised";
    return false;
  }
  finalized_ = true;
  if (!image_) {
    error_ = "no image was added";
    return false;
  }
  const CodecModule* codecs = codecModule(&error_);
  if (!codecs) return false;
  placed_.clear();
  written_.reset();
  auto owned = std::make_unique<AtomicFile>(path_);
  AtomicFile& file = *owned;
  if (keepExisting_) file.setFreeNames(freeNames_);
  if (!file.open()) {
    error_ = file.errorMessage();
    return false;
  }
  bool ok;
  int readBack = -1;
  int failedWith = 0;
  WholeRows whole;
  if (type_ == ImageType::JPEG) {
    ok = codecs->writeJpeg(*image_, properties_, file.fd(), error_);
    if (!ok) failedWith = errno;
  } else {
    int fd = file.fd();
    file.releaseFd();
    // A working file of the run keeps a descriptor of its own while it is written: should the
    // writing fail (its disk filled, went read-only, its folder went), the bytes it took can still
    // be read back and written again elsewhere (FailedWorkingFiles).
    // Opened anew for reading through the descriptor itself, never the name: the one written
    // through is write-only, and a copy of it could not read anything back.
    if (fnd::RunTempFolder::holds(path_))
      readBack = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
    ok = codecs->writeTiff(*image_, properties_, fd, file.tempPath(), error_, &whole);
    if (!ok) failedWith = errno;
  }
  if (ok && defersCommit_) {
    written_ = std::move(owned);
  } else if (ok && !(keepExisting_ ? file.commitNew() : file.commit())) {
    error_ = file.errorMessage();
    failedWith = errno;
    ok = false;
  }
  if (!ok) FailedWorkingFiles::noteFailure(path_, failedWith);
  if (readBack >= 0) {
    if (ok) {
      ::close(readBack);
    } else {
      FailedWorkingFiles::keep(path_, readBack, failedWith, whole);
    }
  }
  if (ok && !written_) placed_ = file.placedPath();
  // The provider may hold large buffers or a decoder: let it go with the destination's work.
  image_.reset();
  return ok;
}

}  // namespace imageio
