#pragma once

#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace testenv {

// The system's account databases with entries of the test's own added: copies of /etc/passwd and
// /etc/group, extended, are mounted over the real ones in a mount namespace of this test process
// alone (its calling thread, and the threads and processes it starts afterwards), so the names
// the program looks up through the system's name services answer with them. Nothing of the
// machine's databases changes, whatever becomes of the test, and tests running beside it never
// see its accounts. Needs the superuser; made() is false, with why(), where it cannot be done.
class OwnAccountDatabase {
 public:
  explicit OwnAccountDatabase(const std::filesystem::path& folder) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    if (::geteuid() != 0) {
      why_ = "not the superuser";
      return;
    }
    for (const char* name : {"passwd", "group"}) {
      std::ifstream in(std::string("/etc/") + name);
      std::stringstream whole;
      whole << in.rdbuf();
      (std::string(name) == "passwd" ? passwd_ : group_) = whole.str();
    }
    for (const std::string* text : {&passwd_, &group_}) {
      std::istringstream lines(*text);
      for (std::string line; std::getline(lines, line);) {
        // name:password:number:...
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second != std::string::npos) taken_.insert(std::strtoul(line.c_str() + second + 1, nullptr, 10));
      }
    }
    // A mount namespace of this thread's own, private, so that nothing mounted here reaches the
    // machine's.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why_ = std::string("no mount namespace of the test's own: ") + std::strerror(errno);
      return;
    }
    made_ = true;
  }
  ~OwnAccountDatabase() {
    for (const char* name : {"/etc/group", "/etc/passwd"})
      if (mounted_) ::umount2(name, MNT_DETACH);
  }
  OwnAccountDatabase(const OwnAccountDatabase&) = delete;
  OwnAccountDatabase& operator=(const OwnAccountDatabase&) = delete;

  bool made() const { return made_; }
  const std::string& why() const { return why_; }

  // A number no account and no group has: for an account and its group, or a group alone.
  unsigned freeNumber() {
    unsigned n = 61000;
    while (taken_.count(n)) ++n;
    taken_.insert(n);
    return n;
  }
  // An account with its primary group's number (no home, no shell).
  void addAccount(const std::string& name, unsigned uid, unsigned gid) {
    passwd_ += name + ":x:" + std::to_string(uid) + ":" + std::to_string(gid) + "::/nonexistent:/usr/sbin/nologin\n";
  }
  // A group entry listing these accounts by name; the same number may be given to several.
  void addGroup(const std::string& name, unsigned gid, const std::vector<std::string>& members) {
    group_ += name + ":x:" + std::to_string(gid) + ":";
    for (std::size_t i = 0; i < members.size(); ++i) group_ += (i ? "," : "") + members[i];
    group_ += "\n";
  }
  // Puts the databases with what was added in place of the system's; false, with why(), when
  // they cannot be.
  bool install() {
    if (!made_) return false;
    for (const auto& [name, text] : {std::pair{"passwd", &passwd_}, std::pair{"group", &group_}}) {
      const std::filesystem::path copy = folder_ / name;
      std::ofstream(copy) << *text;
      ::chmod(copy.c_str(), 0644);
      const std::string real = std::string("/etc/") + name;
      if (::mount(copy.c_str(), real.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        why_ = "cannot mount over " + real + ": " + std::strerror(errno);
        return false;
      }
      mounted_ = true;
    }
    return true;
  }

  // This user's account name.
  static std::string userName() {
    const struct passwd* me = ::getpwuid(::geteuid());
    return me ? me->pw_name : std::string();
  }

 private:
  std::filesystem::path folder_;
  std::string passwd_, group_;
  std::set<unsigned long> taken_;
  bool made_ = false;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace testenv
