#pragma once

// Another program measured as the system accounts for it: started with its own arguments and
// changes to the environment, waited for (bounded) through wait4(), whose account of the ended
// child gives its peak resident size (ru_maxrss: the most it ever held, its threads and libraries
// with it) and its processor time (user and system, every thread). Nothing in the program is
// changed, and no sampling can miss a short peak.

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"

extern char** environ;

namespace benchsupport {

struct ChildAccount {
  bool ended = false;     // it ended by itself within the time allowed
  int exitStatus = -1;    // its exit status; -1 when a signal ended it or it was killed
  double wallSeconds = 0;
  double processorSeconds = 0;  // user and system, every thread
  double peakMiB = 0;           // the largest resident size it reached
};

// Starts program with arguments, its environment this process's with settings ("NAME=value",
// each replacing any of that name), its output and error output into log; -1 when it did not
// start. The kernel counts the memory the child starts from (this process's, until its exec) in
// the child's peak: this process's own peak is first brought down to its present size, which
// *floorMiB (when given) receives, the least the child's peak can read.
inline pid_t startChild(const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& settings, const std::string& log,
                        double* floorMiB = nullptr) {
  resetPeakMemory();
  if (floorMiB) *floorMiB = peakMemoryMiB();
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& s) {
      return entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
    });
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for pid (started at `started`) to end, calling meanwhile about every 20 ms while it runs;
// past limitSeconds, or once meanwhile answers false, it is killed (ended false). Its account from
// wait4().
inline ChildAccount awaitChild(pid_t pid, std::chrono::steady_clock::time_point started, double limitSeconds,
                               const std::function<bool()>& meanwhile = {}) {
  ChildAccount account;
  const auto deadline = started + std::chrono::duration<double>(limitSeconds);
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t got = ::wait4(pid, &status, WNOHANG, &usage);
    if (got == pid) {
      account.ended = true;
      break;
    }
    if (got < 0) return account;
    if (std::chrono::steady_clock::now() >= deadline || (meanwhile && !meanwhile())) {
      ::kill(pid, SIGKILL);  // only our own child
      ::wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  account.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (account.ended && WIFEXITED(status)) account.exitStatus = WEXITSTATUS(status);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  account.processorSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  account.peakMiB = double(usage.ru_maxrss) / 1024.0;  // KiB on Linux
  return account;
}

}  // namespace benchsupport
