#pragma once

#include <optional>
#include <string>

// Why settings cannot be kept, as the user hears it: the message, where (a folder or a file) and
// the system's reason. A settings folder that takes no files is the cause before any one file in
// it, so the user is sent to the folder, not to a file that is only a symptom.
struct Quirel_SettingsNotKept {
  // "The settings cannot be kept in the folder “%s” (%s)…".
  static constexpr int kFolderMessage = 1619;
  // "The settings cannot be kept in the file “%s” (%s)…": one file's own place is at fault (a
  // folder standing in it, say).
  static constexpr int kFileMessage = 1622;

  // Posted on the default notification centre by whoever tells the user that settings are not
  // kept (the driver's window, the launcher): the others say nothing more of it in this run.
  static constexpr const char* kToldNotification = "Quirel_SettingsNotKeptTold";

  int message = kFolderMessage;
  std::string where;
  std::string reason;
  // What would let the folder keep them, as fits the reason (a folder's message only).
  std::string advice;

  // The folder (made first when missing) when it cannot take files, told with `message`;
  // nothing when it takes them.
  static std::optional<Quirel_SettingsNotKept> ofFolder(const std::string& folder, int message = kFolderMessage);
  // A settings file whose write failed with `error` (what failed, ending in ": " and the
  // system's reason): its folder when that takes no files, else the file with its own reason.
  static Quirel_SettingsNotKept ofFile(const std::string& file, const std::string& error);
  // What would let the settings folder keep them, for a reason in the system's words: room on its
  // disk, the right to write, the folder made again, or (a path too long, a file system that cannot
  // hold the files) another settings folder through XDG_CONFIG_HOME, which the program reads for it.
  static std::string adviceFor(const std::string& reason);
};
