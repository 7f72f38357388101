#pragma once

#include <functional>
#include <memory>
#include <string>

// One program per settings folder, as a desktop keeps one copy of an application: the first
// start holds a lock on a file of the folder and listens on a local socket; a later start on the
// same folder finds the lock taken, asks the running program to come to the front and ends. Two
// programs on two settings folders never meet.
//
// The lock is the kernel's (flock) on a plain file, held for the program's life: any end of the
// program, a kill or a crash included, releases it at once, and nothing written in the file is
// trusted. The socket lies in a folder only the user can enter (the user's runtime folder, else a
// private folder of the settings folder); a peer of another user is closed unread, and a peer's
// message is one short line within a deadline, with only a few peers served at once.
class Zorvik_SingleProgram {
 public:
  enum class Outcome {
    Run,         // this start is the one program on the folder: go on
    HandedOver,  // a program already runs there and came to the front: end
    Refused,     // a program already runs there and this start cannot hand over, or the folder
                 // cannot be locked: end, failed, after telling the user (message())
  };
  // How long a later start waits for the running program to answer (it may be starting up).
  static constexpr int kAnswerMilliseconds = 10000;
  // What the running program accepts of a peer: one message this long at most, within this time,
  // from this many peers at once.
  static constexpr int kMessageBytes = 256;
  static constexpr int kPeerMilliseconds = 2000;
  static constexpr int kPeersAtOnce = 4;
  static constexpr const char* kLockName = ".trivolan.lock";

  explicit Zorvik_SingleProgram(std::string settingsFolder);
  ~Zorvik_SingleProgram();
  Zorvik_SingleProgram(const Zorvik_SingleProgram&) = delete;
  Zorvik_SingleProgram& operator=(const Zorvik_SingleProgram&) = delete;

  // Claims the folder. withRequest: this start carries a request of its own, a separate job that
  // cannot be handed to a running program, so it is refused while one runs. onFront runs on the
  // main thread (while its run loop turns) each time a later start asks this program to come to
  // the front.
  Outcome claim(bool withRequest, std::function<void()> onFront);
  // Why a start was refused, in sentences for the user (the folder and what to do); empty
  // otherwise.
  const std::string& message() const;
  // Gives the folder up, as the end of the program does: the socket and the lock go. Safe twice.
  void release();
  // The same for an ending on another thread than the main one (a watchdog's, while the main
  // thread is held): the socket's file and the lock's file are removed through what the claim
  // kept (the socket's folder, the socket's and the lock's identities), touching no toolkit
  // object; the lock itself goes with the process, which ends next. Only what is still ours goes;
  // after it, or after release(), the other does nothing. Any thread, at the same time as release().
  void removeFromAnyThread();
  // Where the program listens for later starts; empty when it does not.
  const std::string& socketPath() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};
