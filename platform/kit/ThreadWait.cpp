#include "kit/ThreadWait.h"

#include <dirent.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace kit {

namespace {

// The system call a thread is in and its arguments; false when it runs, or cannot be read.
struct ThreadCall {
  long number = -1;
  unsigned long args[6] = {};
};
bool threadCallOf(pid_t tid, ThreadCall& call) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  std::string first;
  if (!(in >> first) || first == "running" || first == "-1") return false;
  call.number = std::strtol(first.c_str(), nullptr, 10);
  for (unsigned long& arg : call.args) {
    std::string word;
    if (!(in >> word)) return false;
    arg = std::strtoul(word.c_str(), nullptr, 16);
  }
  return true;
}

// Bytes of this process's memory at `address`, read so that an address no longer mapped fails
// rather than faults.
bool readOwnMemory(unsigned long address, void* into, std::size_t size) {
  iovec local{into, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == ssize_t(size);
}

// A path the call was given, from this process's memory.
std::string pathInOwnMemory(unsigned long address) {
  std::string path;
  char chunk[64];
  while (path.size() < PATH_MAX) {
    if (!readOwnMemory(address + path.size(), chunk, sizeof chunk)) {
      // The last page may end inside the chunk: byte by byte then.
      char c = 0;
      if (!readOwnMemory(address + path.size(), &c, 1) || c == '\0') break;
      path += c;
      continue;
    }
    const std::string part(chunk, sizeof chunk);
    const std::size_t end = part.find('\0');
    path += part.substr(0, end);
    if (end != std::string::npos) break;
  }
  return path;
}

// What a descriptor of this process is: a file's path, or the kind of thing it is.
std::string descriptorTold(long fd) {
  char target[PATH_MAX];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  if (n <= 0) return "descriptor " + std::to_string(fd);
  const std::string named(target, std::size_t(n));
  if (named.rfind("socket:", 0) == 0) return "a connection";
  if (named.rfind("pipe:", 0) == 0) return "a pipe";
  if (named.rfind("anon_inode:", 0) == 0) return "an event of the program's own";
  return named;
}

// The descriptors a poll waits on, told one after the other.
std::string polledTold(unsigned long address, unsigned long count) {
  std::vector<pollfd> fds(std::min<unsigned long>(count, 16));
  if (fds.empty() || !readOwnMemory(address, fds.data(), fds.size() * sizeof(pollfd))) return "a descriptor";
  std::string told;
  for (const pollfd& p : fds) {
    if (p.fd < 0) continue;
    const std::string one = descriptorTold(p.fd);
    if (told.find(one) != std::string::npos) continue;
    told += (told.empty() ? "" : ", ") + one;
  }
  return told.empty() ? "a descriptor" : told;
}

bool isFutexCall(long number) { return number == SYS_futex; }

// The wait of one call in words; empty for one this cannot tell.
std::string callTold(const ThreadCall& call) {
  const unsigned long* a = call.args;
  switch (call.number) {
    case SYS_read:
    case SYS_readv:
    case SYS_pread64:
    case SYS_preadv:
      return "reading " + descriptorTold(long(a[0]));
    case SYS_write:
    case SYS_writev:
    case SYS_pwrite64:
    case SYS_fsync:
    case SYS_fdatasync:
      return "writing " + descriptorTold(long(a[0]));
    case SYS_openat:
    case SYS_newfstatat:
    case SYS_statx:
    case SYS_faccessat:
    case SYS_readlinkat:
      return "opening " + pathInOwnMemory(a[1]);
#ifdef SYS_open
    case SYS_open:
    case SYS_stat:
    case SYS_lstat:
    case SYS_access:
    case SYS_readlink:
      return "opening " + pathInOwnMemory(a[0]);
#endif
    case SYS_getdents64:
      return "reading the folder " + descriptorTold(long(a[0]));
    case SYS_connect:
      return "a connection being made";
    case SYS_recvfrom:
    case SYS_recvmsg:
    case SYS_sendto:
    case SYS_sendmsg:
      return "a connection";
#ifdef SYS_poll
    case SYS_poll:
#endif
    case SYS_ppoll:
      return polledTold(a[0], a[1]);
    case SYS_wait4:
    case SYS_waitid:
      return "another program to end";
    case SYS_nanosleep:
    case SYS_clock_nanosleep:
      return "a pause of its own";
    default:
      return {};
  }
}

}  // namespace

std::string whatThreadWaitsOn(pid_t tid) {
  ThreadCall call;
  if (!threadCallOf(tid, call)) return {};
  if (!isFutexCall(call.number)) return callTold(call);
  // Held by another thread of the process: the first one found in a wait that can be told.
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return {};
  // A thread that reads, opens or waits for a program comes before one that polls or pauses (the
  // toolkit keeps threads that poll their connections all the time).
  std::string found, polling;
  const pid_t self = pid_t(::syscall(SYS_gettid));
  while (const dirent* entry = ::readdir(tasks)) {
    const pid_t other = pid_t(std::strtol(entry->d_name, nullptr, 10));
    if (other <= 0 || other == tid || other == self) continue;
    ThreadCall theirs;
    if (!threadCallOf(other, theirs) || isFutexCall(theirs.number)) continue;
    // Polls and pauses of their own are what threads that serve do between their work.
    const bool polls = theirs.number == SYS_ppoll || theirs.number == SYS_nanosleep ||
                       theirs.number == SYS_clock_nanosleep
#ifdef SYS_poll
                       || theirs.number == SYS_poll
#endif
        ;
    const std::string wait = callTold(theirs);
    if (wait.empty()) continue;
    if (!polls) {
      found = wait;
      break;
    }
    if (polling.empty()) polling = wait;
  }
  ::closedir(tasks);
  return found.empty() ? polling : found;
}

}  // namespace kit
