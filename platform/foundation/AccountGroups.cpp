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

// The group and account databases are walked with positions the process shares.
std::mutex& walkMutex() {
  static std::mutex mutex;
  return mutex;
}

// Whether every account `group` lists by name is the user or the superuser (an unknown name may
// be anyone's); *userIn is set when the user is among them.
bool listsOnlyUser(const struct group& group, std::vector<char>& accountBuffer, bool* userIn) {
  for (char** member = group.gr_mem; member && *member; ++member) {
    struct passwd account {};
    struct passwd* named = nullptr;
    int rc = 0;
    while ((rc = ::getpwnam_r(*member, &account, accountBuffer.data(), accountBuffer.size(), &named)) == ERANGE &&
           accountBuffer.size() < kMostBuffer)
      accountBuffer.resize(accountBuffer.size() * 2);
    if (rc != 0 || !named || !userOrSuperuser(account.pw_uid)) return false;
    *userIn = *userIn || account.pw_uid == ::geteuid();
  }
  return true;
}

// Walks a database whose entries come one by one from `next` (getgrent_r, getpwent_r) into a
// buffer that grows when an entry does not fit, calling `each` for every entry until it answers
// false. False when the walk was cut short by an error (not its end): entries went unseen.
template <typename Entry, typename Next, typename Each>
bool walkWhole(std::vector<char>& buffer, Next next, Each each) {
  for (;;) {
    Entry entry {};
    Entry* got = nullptr;
    const int rc = next(&entry, buffer.data(), buffer.size(), &got);
    if (rc == ERANGE && buffer.size() < kMostBuffer) {
      // The same entry comes again into a larger buffer.
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || !got) return rc == 0 || rc == ENOENT;
    if (!each(entry)) return true;
  }
}

}  // namespace

bool AccountGroups::onlyUserIn(gid_t gid) {
  // The databases are walked with a position the process shares: one walk at a time.
  std::lock_guard guard(walkMutex());
  bool userIn = false;
  bool other = false;
  std::vector<char> accountBuffer(firstBuffer(_SC_GETPW_R_SIZE_MAX));

  // The entry a look-up finds (a directory that does not let itself be walked still answers
  // it), then every entry with that number: a number given twice (a local group and a
  // directory's sharing it, or two names for one group) is one group to the kernel, and the
  // members of each entry write with it.
  std::vector<char> groupBuffer(firstBuffer(_SC_GETGR_R_SIZE_MAX));
  struct group looked {};
  struct group* found = nullptr;
  int rc = 0;
  while ((rc = ::getgrgid_r(gid, &looked, groupBuffer.data(), groupBuffer.size(), &found)) == ERANGE &&
         groupBuffer.size() < kMostBuffer)
    groupBuffer.resize(groupBuffer.size() * 2);
  if (rc != 0 || !found || !listsOnlyUser(looked, accountBuffer, &userIn)) return false;
  ::setgrent();
  const bool groupsWhole = walkWhole<struct group>(groupBuffer, ::getgrent_r, [&](const struct group& group) {
    if (group.gr_gid != gid) return true;
    other = !listsOnlyUser(group, accountBuffer, &userIn);
    return !other;
  });
  ::endgrent();
  if (!groupsWhole || other) return false;

  // Every account whose primary group it is: the account database has no look-up by group, so
  // it is walked once, whole.
  ::setpwent();
  const bool accountsWhole = walkWhole<struct passwd>(accountBuffer, ::getpwent_r, [&](const struct passwd& account) {
    if (account.pw_gid != gid) return true;
    other = !userOrSuperuser(account.pw_uid);
    userIn = userIn || account.pw_uid == ::geteuid();
    return !other;
  });
  ::endpwent();
  return accountsWhole && !other && userIn;
}

}  // namespace fnd
