#pragma once

#include <functional>
#include <memory>
#include <string>

// One program per settings folder, as a desktop keeps one copy of an application: the first
// start holds a lock file in the folder and listens on a local socket named after the folder; a
// later start on the same folder finds the lock taken, asks the running program to come to the
// front and ends. Two programs on two settings folders never meet.
//
// The lock is Qt's QLockFile: it records the holder's process, so a lock left by a killed
// program is taken over at the next start. The socket lives in Linux's abstract namespace
// (nothing on disk to go stale) under a name made of the user and the folder's path.
class Zorvik_SingleProgram {
 public:
  enum class Outcome {
    Run,         // this start is the one program on the folder: go on
    HandedOver,  // a program already runs there and came to the front: end
    Refused,     // a program already runs there and this start cannot hand over: end, failed
  };
  // How long a later start waits for the running program to answer (it may be starting up).
  static constexpr int kAnswerMilliseconds = 10000;

  explicit Zorvik_SingleProgram(std::string settingsFolder);
  ~Zorvik_SingleProgram();
  Zorvik_SingleProgram(const Zorvik_SingleProgram&) = delete;
  Zorvik_SingleProgram& operator=(const Zorvik_SingleProgram&) = delete;

  // Claims the folder. withRequest: this start carries a request of its own, a separate job that
  // cannot be handed to a running program, so it is refused while one runs. onFront runs on the
  // main thread (while its run loop turns) each time a later start asks this program to come to
  // the front.
  Outcome claim(bool withRequest, std::function<void()> onFront);
  // Why a start was refused, for the user; empty otherwise.
  const std::string& message() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};
