#include "foundation/AccountGroups.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

namespace fnd {

namespace {

// Entries longer than this are not read: a group that long is no private group.
constexpr std::size_t kMostBuffer = std::size_t{1} << 22;

std::size_t firstBuffer(int which) {
  const long size = ::sysconf(which);
  return size > 0 ? static_cast<std::size_t>(size) : 16384;
}

bool userOrSuperuser(uid_t uid) { return uid == ::geteuid() || uid == 0; }

// The account database is walked with a position the process shares: one walk at a time.
std::mutex& walkMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

bool AccountGroups::onlyUserIn(gid_t gid) {
  std::vector<char> groupBuffer(firstBuffer(_SC_GETGR_R_SIZE_MAX));
  struct group group {};
  struct group* found = nullptr;
  int rc = 0;
  while ((rc = ::getgrgid_r(gid, &group, groupBuffer.data(), groupBuffer.size(), &found)) == ERANGE &&
         groupBuffer.size() < kMostBuffer)
    groupBuffer.resize(groupBuffer.size() * 2);
  if (rc != 0 || !found) return false;

  bool userIn = false;
  std::vector<char> accountBuffer(firstBuffer(_SC_GETPW_R_SIZE_MAX));
  // Every account the group lists by name: an unknown name may be anyone's.
  for (char** member = group.gr_mem; member && *member; ++member) {
    struct passwd account {};
    struct passwd* named = nullptr;
    while ((rc = ::getpwnam_r(*member, &account, accountBuffer.data(), accountBuffer.size(), &named)) == ERANGE &&
           accountBuffer.size() < kMostBuffer)
      accountBuffer.resize(accountBuffer.size() * 2);
    if (rc != 0 || !named || !userOrSuperuser(account.pw_uid)) return false;
    userIn = userIn || account.pw_uid == ::geteuid();
  }

  // Every account whose primary group it is: the account database has no look-up by group, so
  // it is walked once, whole.
  std::lock_guard guard(walkMutex());
  ::setpwent();
  bool other = false;
  for (;;) {
    struct passwd account {};
    struct passwd* next = nullptr;
    rc = ::getpwent_r(&account, accountBuffer.data(), accountBuffer.size(), &next);
    if (rc == ERANGE && accountBuffer.size() < kMostBuffer) {
      // The same entry comes again into a larger buffer.
      accountBuffer.resize(accountBuffer.size() * 2);
      continue;
    }
    if (rc != 0 || !next) {
      // A walk cut short by an error (not its end) leaves accounts unseen: none can be ruled out.
      other = rc != 0 && rc != ENOENT;
      break;
    }
    if (account.pw_gid != gid) continue;
    if (!userOrSuperuser(account.pw_uid)) {
      other = true;
      break;
    }
    userIn = userIn || account.pw_uid == ::geteuid();
  }
  ::endpwent();
  return !other && userIn;
}

}  // namespace fnd
