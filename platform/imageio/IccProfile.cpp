#include "imageio/IccProfile.h"

#include <optional>

#include "foundation/FileManager.h"
#include "imageio/CodecModule.h"

namespace imageio {

namespace {

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

}  // namespace

bool IccProfile::parseHeader(const std::uint8_t* bytes, std::size_t size, Header& out) {
  if (!bytes || size < kHeaderSize) return false;
  if (be32(bytes + 36) != iccSignature('a', 'c', 's', 'p')) return false;
  out.size = be32(bytes);
  out.version = be32(bytes + 8);
  out.deviceClass = be32(bytes + 12);
  out.colorSpace = be32(bytes + 16);
  out.connectionSpace = be32(bytes + 20);
  return true;
}

std::unique_ptr<IccProfile> IccProfile::createWithData(const fnd::Data& data) {
  std::unique_ptr<IccProfile> profile(new IccProfile);
  if (!parseHeader(data.data(), data.size(), profile->header_)) return nullptr;
  const CodecModule* codecs = codecModule();
  if (!codecs || !codecs->readProfile(data, profile->description_)) return nullptr;
  profile->data_ = data;
  return profile;
}

std::unique_ptr<IccProfile> IccProfile::createWithPath(const std::string& path) {
  // Only a regular file of a profile's size is read: a FIFO or a device never blocks the caller.
  std::optional<std::string> bytes = fnd::FileManager::readFile(path, nullptr, kMaxBytes);
  if (!bytes || bytes->size() < kHeaderSize) return nullptr;
  auto profile = createWithData(fnd::Data(bytes->begin(), bytes->end()));
  if (profile) profile->path_ = path;
  return profile;
}

}  // namespace imageio
