#pragma once

#include "launcher/save/ICMFILE_CLASS.h"

// The one implementation of ICMFILE_CLASS, over a POSIX file descriptor.
class CMFILE_CLASS final : public ICMFILE_CLASS {
 public:
  CMFILE_CLASS();
  ~CMFILE_CLASS() override;

  CMResult Open(const std::string* path, std::int32_t mode) override;
  CMResult OpenNew(const std::string* path, imageio::FreeNames names = {}) override;
  CMResult Close() override;
  const std::string& PlacedPath() const override { return m_placedPath; }
  __attribute__((format(printf, 3, 4))) CMResult WriteFormat(std::size_t bufferSize, const char* format,
                                                             ...) override;
  CMResult Tell(std::uint64_t* offset) override;
  CMResult Seek(std::int64_t offset, std::int32_t origin) override;
  CMResult Write(const void* bytes, std::size_t length) override;
  CMResult Read(void* buffer, std::size_t length, std::size_t* bytesRead = nullptr) override;
  CMResult GetSize(std::uint64_t* size) override;
  CMResult Discard() override;

 private:
  CMResult writeAll(const void* bytes, std::size_t length);
  CMResult open(const std::string* path, std::int32_t mode, bool keepExisting, imageio::FreeNames names);
  void noteFailed(int why) const;

  int m_fd = -1;
  int m_lockFd = -1;  // mode 0: holds the temporary file as a live writer's until Close
  std::string m_path;      // the file as named by the caller
  std::string m_tempPath;  // mode 0: where the bytes go until Close
  bool m_writeFailed = false;  // a failed write: Close discards the new contents
  int m_writeErrno = 0;        // why the first failed write failed
  bool m_keepExisting = false;  // OpenNew: Close never replaces a file at m_path
  imageio::FreeNames m_names;   // OpenNew: where a taken name sends the file
  std::string m_placedPath;     // where the last Close of an OpenNew put the file
};
