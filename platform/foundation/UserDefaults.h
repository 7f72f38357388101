#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace fnd {

// Per-user defaults kept in a property list. The standard defaults live in
// Paths::configDir() + "/trivolan.plist". Reads answer the stored value, else the registered
// default, else null (and coerce like Value: a missing key reads 0, false or empty).
//
// The file is read on first use; a missing or unparsable file counts as empty. Changes stay in
// memory until synchronize() writes them atomically. Another program may use the same file:
// synchronize reads it again and lays only this object's own changes over what it holds now, so
// neither undoes the other's; a file that is gone or cannot be read is written again from what
// this object knows. An unparsable file is kept aside (FileManager::keepUnreadable) when it is
// replaced, so that what it held can still be recovered, and that is posted
// (kSetAsideNotification); anything else in the file's place that is no folder (a FIFO, a
// device) is no one's settings and is replaced.
// A write that fails is reported on the default notification centre (kWriteFailedNotification),
// so that whoever may show it tells the user; this layer only says that it failed, and why.
// All members are safe to call from any thread.
class UserDefaults {
 public:
  static constexpr const char* kFileName = "trivolan.plist";
  // Posted by synchronize() each time the file could not be written: on the calling thread,
  // outside the object's lock, with the defaults object as the sender and the user information
  // "Path" (the file) and "Error" (what failed, ending in the system's reason).
  static constexpr const char* kWriteFailedNotification = "fnd.UserDefaultsWriteFailed";
  // Posted by synchronize() when it kept an unparsable file aside before writing: on the calling
  // thread, outside the object's lock, with the user information "Path" (the file) and "Aside"
  // (the name it was kept under).
  static constexpr const char* kSetAsideNotification = "fnd.UserDefaultsSetAside";

  // The program's defaults; the file's place is fixed on the first call.
  static UserDefaults& standard();

  // Defaults kept in the given file.
  explicit UserDefaults(std::string path);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  const std::string& path() const { return path_; }

  Value object(std::string_view key) const;
  std::string string(std::string_view key) const { return object(key).toString(); }
  long long integer(std::string_view key) const { return object(key).toInteger(); }
  int intValue(std::string_view key) const { return object(key).toInt(); }
  double real(std::string_view key) const { return object(key).toReal(); }
  bool boolean(std::string_view key) const { return object(key).toBool(); }
  Data data(std::string_view key) const { return object(key).toData(); }
  Date date(std::string_view key) const { return object(key).toDate(); }
  Array array(std::string_view key) const { return object(key).toArray(); }
  Dictionary dictionary(std::string_view key) const { return object(key).toDictionary(); }

  // Stores a value; a null value removes the key. A value a property list cannot hold (object
  // handles, raw addresses, rectangles, anywhere inside it) is refused and nothing changes.
  bool set(std::string_view key, Value value);
  void remove(std::string_view key);

  // Defaults answered for keys that hold no stored value; merged over earlier registrations.
  // They are never written to the file.
  void registerDefaults(const Dictionary& defaults);

  // The registered defaults overlaid with the stored values.
  Dictionary dictionaryRepresentation() const;

  // Writes the changes made since the last successful write over what the file holds now,
  // creating the folder (owner-only) when needed and first keeping an unparsable file aside;
  // the stored values then are what was written. On failure the file on disk stays as it was,
  // the changes stay pending (a later write that succeeds carries them all) and the failure is
  // posted.
  bool synchronize(std::string* error = nullptr);

 private:
  void loadLocked() const;
  bool synchronizeLocked(std::string* error, std::string* aside);

  const std::string path_;
  mutable std::mutex mutex_;
  mutable bool loaded_ = false;
  mutable Dictionary stored_;
  // This object's changes not yet written: a value, or nothing for a removed key.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;
  Dictionary registered_;
  bool dirty_ = false;
};

}  // namespace fnd
