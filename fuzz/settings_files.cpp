// The user interface's settings files as the program meets them in its settings folder: each
// input is stored in turn under the name of each file it could be ("Favorite.xml",
// "OutputSize.xml", "Tone.xml", "Preference.xml", "InitSetting.xml") and read by the readers
// the start-up, the scan modes' menus and the settings dialogs use, then written back as a
// dialog's Save or the close writes it. Two things must hold whatever the bytes: a file that does not read keeps its
// bytes aside whole as "<name>.unreadable", and a second read and save of what was saved gives
// the same file (a Save never drifts or drops what the first one kept).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzFile.h"
#include "foundation/FileManager.h"
#include "foundation/PropertyList.h"
#include "ui/model/CropInfo.h"
#include "ui/model/FavoriteFile.h"
#include "ui/model/InitSettingFile.h"
#include "ui/model/OutputSizeFile.h"
#include "ui/model/PreferenceInfo.h"
#include "ui/model/SettingsDictionaryFile.h"
#include "ui/model/ThumbnailInfo.h"
#include "ui/model/ToneSetting.h"

namespace {

// A failed check is a finding: libFuzzer keeps the input.
void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "settings_files: %s\n", what);
  __builtin_trap();
}

const std::string& folder() {
  static const std::string path = [] {
    std::string p = fuzzfile::PathFor("settings");
    std::filesystem::create_directories(p);
    return p + "/";
  }();
  return path;
}

// The input alone under `name`: no earlier file, no earlier copy set aside.
std::string place(const char* name, std::string_view bytes) {
  const std::string path = folder() + name;
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::filesystem::remove(fnd::FileManager::unreadablePath(path), ec);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  return path;
}

std::optional<std::string> contentsOf(const std::string& path) { return fnd::FileManager::readFile(path); }

// After a save of an unreadable file its bytes are aside, whole.
void requireKeptAside(const std::string& path, bool unreadable, std::string_view input) {
  if (!unreadable) return;
  require(contentsOf(fnd::FileManager::unreadablePath(path)) == std::optional<std::string>(std::string(input)),
          "an unreadable file was not kept aside whole");
}

// Reads the saved file again, saves it again: the bytes stay the same.
template <typename ReadAndSave>
void requireStable(const std::string& path, ReadAndSave readAndSave) {
  const std::optional<std::string> first = contentsOf(path);
  if (!first) return;
  readAndSave();
  require(contentsOf(path) == first, "a second read and save changed the file");
}

// A list file read and saved as its dialog does: an unreadable one is kept aside, a saved one
// reads and saves to the same bytes. `readAndSave` answers (unreadable, saved).
template <typename ReadAndSave>
void requireSavedSoundly(const std::string& path, std::string_view input, ReadAndSave readAndSave) {
  const auto [unreadable, saved] = readAndSave();
  requireKeptAside(path, unreadable, input);
  if (saved) requireStable(path, readAndSave);
}

void favorites(std::string_view input) {
  const std::string path = place(Quirel_FavoriteFile::kFileName, input);
  auto readAndSave = [] {
    Quirel_FavoriteFile::Contents read = Quirel_FavoriteFile::read(folder());
    // Choosing a favourite applies its preference part.
    for (const auto& list : read.lists)
      for (const auto& entry : list) Quirel_PreferenceInfo().setDataFromFavorite(*entry);
    return std::make_pair(read.unreadable, Quirel_FavoriteFile::write(folder(), read.lists, read.others, read.unreadable));
  };
  requireSavedSoundly(path, input, readAndSave);
}

void outputSizes(std::string_view input) {
  const std::string path = place(Quirel_OutputSizeFile::kFileName, input);
  // The scan modes' menus.
  for (const Quirel_OutputSize& size : Quirel_OutputSizeFile::read(folder())) size.getDictionary();
  auto readAndSave = [] {
    const Quirel_OutputSizeFile::Contents read = Quirel_OutputSizeFile::readAll(folder());
    return std::make_pair(read.unreadable,
                          Quirel_OutputSizeFile::writeAll(folder(), read.sizes, read.others, read.unreadable));
  };
  requireSavedSoundly(path, input, readAndSave);
}

void toneSettings(std::string_view input) {
  const std::string path = place(Quirel_ToneSetting::kFileName, input);
  // The advanced mode's menu.
  for (const Quirel_ToneSetting& tone : Quirel_ToneSetting::readAll(folder())) tone.getDictionary();
  auto readAndSave = [] {
    const Quirel_ToneSetting::FileContents read = Quirel_ToneSetting::readFromFolder(folder());
    return std::make_pair(read.unreadable, Quirel_ToneSetting::writeToFolder(folder(), read.threshold, read.color,
                                                                             read.others, read.unreadable));
  };
  requireSavedSoundly(path, input, readAndSave);
}

void preferences(std::string_view input, bool readsAsDictionary) {
  const std::string path = place(Quirel_PreferenceInfo::kFileName, input);
  auto readAndSave = [] {
    // As the start-up reads it; a file that gives nothing gives the defaults.
    const Quirel_PreferenceInfo preference = Quirel_PreferenceInfo::readFile(folder() + Quirel_PreferenceInfo::kFileName)
                                                 .value_or(Quirel_PreferenceInfo());
    // The folders and the sound come back from their bookmarks.
    preference.getTempPathBookmarkURL();
    preference.getSavePathBookmarkURL();
    preference.getSoundPathBookmarkURL();
    return preference.writeToFolder(folder());
  };
  const bool saved = readAndSave();
  requireKeptAside(path, !readsAsDictionary, input);
  if (saved) requireStable(path, readAndSave);
}

// The records the modes restore from the last state, without their windows.
void restoreMode(const fnd::Dictionary& mode) {
  if (const fnd::Value* t = mode.find("Template"); t && t->isDictionary()) Quirel_CropInfo(t->toDictionary()).getDictionary();
  for (const char* key : {"CropList", "ThumbnailList"}) {
    const fnd::Value* list = mode.find(key);
    if (!list || !list->isArray()) continue;
    for (const fnd::Value& entry : list->toArray()) {
      if (!entry.isDictionary()) continue;
      if (key[0] == 'C') Quirel_CropInfo(entry.toDictionary()).getDictionary();
      else Quirel_ThumbnailInfo(entry.toDictionary(), SSizeDouble{1000, 1400}).getDictionary();
    }
  }
}

void initSetting(std::string_view input, bool readsAsDictionary) {
  const std::string path = place(Quirel_InitSettingFile::kFileName, input);
  fnd::Dictionary last;
  if (std::optional<fnd::Dictionary> stored = Quirel_InitSettingFile::read(path)) {
    // The start-up: the UI-less confirmations, whether to resume the preview, and the state
    // with its preview marks dropped when the last run never closed.
    Quirel_InitSettingFile::uiOffMessages(*stored);
    last = Quirel_InitSettingFile::hasPreview(*stored) ? Quirel_InitSettingFile::withoutStoredPreview(*stored) : *stored;
    for (const char* mode : {"StandardMode", "ExtendMode", "MultiScanMode"})
      if (const fnd::Value* entry = last.find(mode); entry && entry->isDictionary()) restoreMode(entry->toDictionary());
  }
  // The close writes the window's state; a file that gave nothing is kept aside first.
  last.set("Mode", 1);
  const bool saved = Quirel_SettingsDictionaryFile::write(path, last);
  requireKeptAside(path, !readsAsDictionary, input);
  require(saved, "the last state was not written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // An input goes to the files of its kind: a list to the three list files, a dictionary to
  // the two dictionary files. One that does not read goes to all five, whose readers take their
  // defaults and keep it aside; a file of the other kind meets that same path, so leaving it
  // out only saves time.
  const fnd::PropertyList::Result read = fnd::PropertyList::read(input);
  const bool list = read.ok() && read.value->isArray();
  const bool dictionary = read.ok() && read.value->isDictionary();
  if (!dictionary) {
    favorites(input);
    outputSizes(input);
    toneSettings(input);
  }
  if (!list) {
    preferences(input, dictionary);
    initSetting(input, dictionary);
  }
  return 0;
}
