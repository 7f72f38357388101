/*
 * Finds out why settings cannot be written and packs it with the place and some advice. ofFile
 * asks ofFolder first and blames the file only when the folder takes files.
 */
#include "ui/base/SettingsNotKept.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"

std::optional<Quirel_SettingsNotKept> Quirel_SettingsNotKept::ofFolder(const std::string& folder, int message) {
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  std::optional<std::string> reason =
      made ? std::optional<std::string>(made.message()) : fnd::FileManager::whyFolderTakesNoFiles(folder);
  if (!reason) return std::nullopt;
  // Taken before the reason is moved into the result on the next line.
  std::string advice = adviceFor(*reason);
  return Quirel_SettingsNotKept{message, folder, std::move(*reason), std::move(advice)};
}

std::string Quirel_SettingsNotKept::adviceFor(const std::string& reason) {
  return fnd::Bundle::main().localizedString(
      std::string("IDS_SETTINGS_ADVICE_") + fnd::FileManager::causeOf(fnd::FileManager::errorOf(reason)), "",
      "UserInterface");
}

Quirel_SettingsNotKept Quirel_SettingsNotKept::ofFile(const std::string& file, const std::string& error) {
  const std::string folder = std::filesystem::path(file).parent_path().string() + "/";
  if (std::optional<Quirel_SettingsNotKept> inFolder = ofFolder(folder)) return *inFolder;
  // The folder takes files: the file's own place is at fault, a folder standing there, say.
  std::error_code ec;
  // The last ": " counts, so "a: b: No space" yields "No space"; an error without one is used
  // whole.
  const std::size_t colon = error.rfind(": ");
  // The status is that of the entry itself, so a link to a folder does not count as a folder; the
  // error code keeps a failed query from throwing.
  const std::string reason = std::filesystem::is_directory(std::filesystem::symlink_status(file, ec)) ? std::string(std::strerror(EISDIR))
                             : colon == std::string::npos         ? error
                                                                  : error.substr(colon + 2);
  return Quirel_SettingsNotKept{kFileMessage, file, reason, {}};
}
