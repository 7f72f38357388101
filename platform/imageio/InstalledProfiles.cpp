#include "imageio/InstalledProfiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "imageio/IccProfile.h"

namespace imageio {

namespace {

// What a file was found to be, kept while its size and change time stay: the list is asked for
// more than once, and a profile folder may hold large files.
struct Classified {
  std::uint64_t size = 0;
  std::int64_t changed = 0;
  std::optional<fnd::Dictionary> entry;  // nothing: not a profile
};

struct State {
  std::mutex mutex;
  std::vector<std::string> searchPath;
  std::string displayProfile;
  std::map<std::string, Classified> classified;
};

State& state() {
  static State s;
  return s;
}

// Bounds of a tag table and of a description no real profile comes near.
constexpr std::uint32_t kMaxTags = 1024;
constexpr std::uint32_t kMaxDescriptionBytes = 1u << 20;

std::uint32_t bigEndian32(const char* p) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(p);
  return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}
void putBe32(fnd::Data& d, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
}

// A profile entry from the file's header, its tag table and its description tag alone: the rest
// of a large profile is never read. Nothing when the file is not a whole profile.
std::optional<fnd::Dictionary> classify(const std::string& path) {
  std::uint64_t fileSize = 0;
  const std::optional<std::string> head = fnd::FileManager::readFileRange(path, 0, IccProfile::kHeaderSize + 4, &fileSize);
  IccProfile::Header header;
  if (!head || head->size() < IccProfile::kHeaderSize + 4 ||
      !IccProfile::parseHeader(reinterpret_cast<const std::uint8_t*>(head->data()), head->size(), header))
    return std::nullopt;
  // A profile cut short (its header names more bytes than the file has) is no profile.
  if (header.size < IccProfile::kHeaderSize + 4 || header.size > fileSize || header.size > IccProfile::kMaxBytes)
    return std::nullopt;
  const std::uint32_t tags = bigEndian32(head->data() + IccProfile::kHeaderSize);
  if (tags > kMaxTags || IccProfile::kHeaderSize + 4 + std::uint64_t(tags) * 12 > header.size) return std::nullopt;
  const std::optional<std::string> table =
      fnd::FileManager::readFileRange(path, IccProfile::kHeaderSize + 4, std::uint64_t(tags) * 12);
  if (!table || table->size() != std::size_t(tags) * 12) return std::nullopt;
  std::string description;
  for (std::uint32_t i = 0; i < tags; ++i) {
    const char* entry = table->data() + std::size_t(i) * 12;
    if (bigEndian32(entry) != iccSignature('d', 'e', 's', 'c')) continue;
    const std::uint32_t offset = bigEndian32(entry + 4), size = bigEndian32(entry + 8);
    if (size < 8 || size > kMaxDescriptionBytes || std::uint64_t(offset) + size > header.size) return std::nullopt;
    const std::optional<std::string> tag = fnd::FileManager::readFileRange(path, offset, size);
    if (!tag || tag->size() != size) return std::nullopt;
    // The header and the description alone, as a profile of one tag, for Little CMS to read.
    constexpr std::size_t kTagAt = IccProfile::kHeaderSize + 4 + 12;
    fnd::Data small(head->begin(), head->begin() + IccProfile::kHeaderSize);
    small.resize(kTagAt + ((size + 3) & ~3u), 0);
    putBe32(small, 0, std::uint32_t(small.size()));
    putBe32(small, IccProfile::kHeaderSize, 1);
    putBe32(small, IccProfile::kHeaderSize + 4, iccSignature('d', 'e', 's', 'c'));
    putBe32(small, IccProfile::kHeaderSize + 8, std::uint32_t(kTagAt));
    putBe32(small, IccProfile::kHeaderSize + 12, size);
    std::copy(tag->begin(), tag->end(), small.begin() + kTagAt);
    const std::unique_ptr<IccProfile> read = IccProfile::createWithData(small);
    if (!read) return std::nullopt;
    description = read->description();
    break;
  }
  fnd::Dictionary entry;
  entry.set(kColorSyncProfileHeader, fnd::Data(head->begin(), head->begin() + IccProfile::kHeaderSize));
  entry.set(kColorSyncProfileDescription, description);
  entry.set(kColorSyncProfileURL, path);
  return entry;
}

// The file's entry, read again only when the file changed since it was last classified.
std::optional<fnd::Dictionary> classifiedEntry(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  const std::int64_t changed = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  {
    std::lock_guard lock(state().mutex);
    auto it = state().classified.find(path);
    if (it != state().classified.end() && it->second.size == std::uint64_t(st.st_size) && it->second.changed == changed)
      return it->second.entry;
  }
  std::optional<fnd::Dictionary> entry = classify(path);
  std::lock_guard lock(state().mutex);
  state().classified[path] = Classified{std::uint64_t(st.st_size), changed, entry};
  return entry;
}

}  // namespace

std::vector<std::string> InstalledProfiles::defaultSearchPath() {
  std::string home = fnd::Paths::homeDir();
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  std::string userData = (dataHome && *dataHome) ? std::string(dataHome) : home + "/.local/share";
  return {userData + "/icc", home + "/.color/icc", "/usr/share/color/icc", "/usr/local/share/color/icc",
          "/var/lib/color/icc"};
}

std::vector<std::string> InstalledProfiles::searchPath() {
  std::lock_guard lock(state().mutex);
  return state().searchPath.empty() ? defaultSearchPath() : state().searchPath;
}

void InstalledProfiles::setSearchPath(std::vector<std::string> folders) {
  std::lock_guard lock(state().mutex);
  state().searchPath = std::move(folders);
}

std::string InstalledProfiles::displayProfilePath() {
  std::lock_guard lock(state().mutex);
  return state().displayProfile;
}

void InstalledProfiles::setDisplayProfilePath(std::string path) {
  std::lock_guard lock(state().mutex);
  state().displayProfile = std::move(path);
}

bool InstalledProfiles::iterate(const std::function<bool(const fnd::Dictionary&)>& callback) {
  namespace fs = std::filesystem;
  for (const std::string& folder : searchPath()) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    std::vector<fs::path> files;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) continue;
    for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      std::error_code fileEc;
      if (it->is_regular_file(fileEc)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::optional<fnd::Dictionary> entry = classifiedEntry(file.string());
      if (entry && !callback(*entry)) return true;
    }
  }
  return true;
}

}  // namespace imageio
