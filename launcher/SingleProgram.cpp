#include "launcher/SingleProgram.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// What a later start says and what the running program answers, a line each.
constexpr const char* kFrontLine = "front\n";
constexpr const char* kDoneLine = "ok\n";
// The socket's folder inside the settings folder, when the user has no runtime folder.
constexpr const char* kSocketFolder = ".trivolan-socket";

bool sameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A folder only this user can enter: a real folder (no link), the user's, closed to the others.
bool privateFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

// Opens a folder only this user can enter, never through a link in its last step, as a descriptor
// that names the folder and gives no access of its own (O_PATH): -1 when it is not such a folder.
// Checked on the descriptor, so what is checked is the folder the socket then lands in.
int openPrivateFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0)
    return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// The address of the socket `name` in the folder open as `folderFd`. A socket's address holds at
// most 107 bytes, which a deep folder's path does not fit in: the address goes through the process's
// own view of the descriptor (/proc/self/fd/N/name), short whatever the folder's path. Where that
// view is missing, the folder's path itself when it fits; else empty.
std::string socketAddress(int folderFd, const std::string& folder, const std::string& name) {
  struct stat held {}, seen {};
  if (::fstat(folderFd, &held) != 0) return {};
  const std::string viaFd = "/proc/self/fd/" + std::to_string(folderFd);
  if (::stat(viaFd.c_str(), &seen) == 0 && sameEntry(held, seen)) return viaFd + "/" + name;
  const std::string direct = folder + "/" + name;
  if (direct.size() < sizeof(sockaddr_un::sun_path) && ::stat(folder.c_str(), &seen) == 0 && sameEntry(held, seen))
    return direct;
  return {};
}

// The user of the process at the other end of a local socket; -1 when it cannot be told.
long peerUser(int fd) {
  struct ucred cred {};
  socklen_t length = sizeof cred;
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return -1;
  return static_cast<long>(cred.uid);
}

// Unlinks the sockets in the folder open as folderFd; with inFolders, empties the hidden folders
// in it of their sockets and removes them once empty. Nothing else is touched.
void removeSockets(int folderFd, bool inFolders) {
  const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!dir) {
    if (fd >= 0) ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat st {};
    if (name == "." || name == ".." || ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISSOCK(st.st_mode)) {
      ::unlinkat(fd, name.c_str(), 0);
    } else if (inFolders && S_ISDIR(st.st_mode) && name[0] == '.') {
      const int inner = ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (inner < 0) continue;
      removeSockets(inner, false);
      ::close(inner);
      ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
  }
  ::closedir(dir);
}

// What stands in the lock's place and is no lock (a folder, a link, a pipe, a socket) is taken
// away; a folder with something in it is left and refused. Answers false with why.
bool clearLockPlace(const std::string& path, std::string* why) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
  // A link goes, never what it points to.
  if (S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) == 0 : ::unlink(path.c_str()) == 0) return true;
  if (errno == ENOENT) return true;
  *why = std::string(S_ISDIR(st.st_mode) ? "a folder named " : "an entry named ") + Zorvik_SingleProgram::kLockName +
         " is in its place and cannot be removed (" + std::strerror(errno) + ")";
  return false;
}

}  // namespace

struct Zorvik_SingleProgram::Impl {
  std::string folder;
  int lockFd = -1;
  std::unique_ptr<QLocalServer> server;
  int placeFd = -1;  // the socket's folder, while the server listens
  std::string socketPath;
  std::function<void()> onFront;
  std::string message;
  int peers = 0;
  // What an ending on another thread removes: kept from the claim to the process's end, never
  // closed, so that no other thread's close can give its number to something else.
  int endingFolderFd = -1;
  std::string endingName;
  dev_t socketDevice = 0;
  ino_t socketInode = 0;
  bool socketInOwnFolder = false;
  std::atomic<bool> given{false};
  // The settings folder that held the lock when it was taken: the lock and the socket's own
  // folder go through it, never through a path another account may have moved meanwhile.
  int lockFolderFd = -1;

  std::string lockPath() const { return folder + "/" + kLockName; }

  // The socket's own folder (with `socketFolder`) and the lock's file go, the lock's file only
  // while its name in the held folder still holds the file this program locked.
  void removeThroughLockFolder(bool socketFolder) const {
    if (lockFolderFd < 0) return;
    if (socketFolder) ::unlinkat(lockFolderFd, kSocketFolder, AT_REMOVEDIR);
    struct stat held {}, named {};
    if (lockFd >= 0 && ::fstat(lockFd, &held) == 0 &&
        ::fstatat(lockFolderFd, kLockName, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameEntry(held, named))
      ::unlinkat(lockFolderFd, kLockName, 0);
  }

  // A socket's place: its folder and its name there.
  struct Place {
    std::string folder, name;
    bool operator==(const Place&) const = default;
    std::string path() const { return folder + "/" + name; }
  };

  // Where the program on this folder listens: in the user's runtime folder under a name made of
  // the folder's real path (links resolved, so every spelling of one folder meets), else (or
  // inRuntime false) in a private folder of the settings folder. No folder when there is no such
  // place (make: the settings folder's own is made, or closed again when someone opened it).
  Place socketPlace(bool make, bool inRuntime = true) const {
    std::error_code ec;
    const std::string real = fs::weakly_canonical(folder, ec).string();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (inRuntime && runtime && privateFolder(runtime)) {
      const QByteArray digest =
          QCryptographicHash::hash(QByteArray::fromStdString(ec ? folder : real), QCryptographicHash::Sha256)
              .toHex()
              .left(32);
      return {runtime, "trivolan-" + digest.toStdString()};
    }
    const std::string inside = folder + "/" + kSocketFolder;
    if (make && ::mkdir(inside.c_str(), 0700) != 0 && errno != EEXIST) return {};
    if (!privateFolder(inside)) {
      // Ours but opened to others by someone: closed again; anything else is no place of ours.
      struct stat st {};
      if (!make || ::lstat(inside.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
          ::chmod(inside.c_str(), 0700) != 0)
        return {};
    }
    return {inside, "front"};
  }

  // The lock file opened and locked: 1 held, 0 another program holds it, -1 it cannot be had
  // (why and error set). Never follows a link nor waits on a pipe.
  int takeLock(std::string* why, int* error) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      if (!clearLockPlace(lockPath(), why)) return -1;
      const int fd = ::open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
      if (fd < 0) {
        // Something was put in the lock's place since it was looked at: cleared again.
        if (errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == EEXIST) continue;
        *error = errno;
        *why = std::strerror(errno);
        return -1;
      }
      struct stat held {};
      if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
        ::close(fd);
        continue;
      }
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *error = errno;
        ::close(fd);
        if (*error == EWOULDBLOCK) return 0;
        *why = std::strerror(*error);
        return -1;
      }
      // Still the file of that name (not one taken away in between): ours for the program's life.
      struct stat named {};
      if (::lstat(lockPath().c_str(), &named) == 0 && sameEntry(held, named)) {
        lockFd = fd;
        // The folder held as it is now; one moved since the check above holds the lock no more,
        // and its file is then left where it went rather than removed by name.
        lockFolderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        return 1;
      }
      ::close(fd);
    }
    *why = "it keeps changing";
    return -1;
  }

  void listen() {
    const Place place = socketPlace(true);
    // The folder stays open while the server listens: the server's address goes through it.
    placeFd = place.folder.empty() ? -1 : openPrivateFolder(place.folder);
    const std::string address = placeFd < 0 ? std::string() : socketAddress(placeFd, place.folder, place.name);
    if (!address.empty()) {
      socketPath = place.path();
      server = std::make_unique<QLocalServer>();
      server->setSocketOptions(QLocalServer::UserAccessOption);
      // A socket left by a program that was killed: we hold the lock, so nobody listens there. In
      // the settings folder's own socket folder, a start killed while it listened can also leave
      // the hidden folder its socket is made in before it is moved into place: those go too,
      // or the folder would stay after our end.
      if (place.folder == folder + "/" + kSocketFolder)
        removeSockets(placeFd, true);
      else
        ::unlinkat(placeFd, place.name.c_str(), 0);
    }
    if (address.empty() || !server->listen(QString::fromStdString(address))) {
      // Later starts will not find us and say so; this one runs all the same.
      std::fprintf(stderr, "trivolan: later starts cannot reach this program: %s\n",
                   address.empty() ? "no private folder for its socket"
                                   : server->errorString().toLocal8Bit().constData());
      closePlace();
      return;
    }
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [this] {
      while (QLocalSocket* peer = server->nextPendingConnection()) serve(peer);
    });
    struct stat made {};
    if (::fstatat(placeFd, place.name.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(made.st_mode)) {
      endingFolderFd = ::fcntl(placeFd, F_DUPFD_CLOEXEC, 0);
      endingName = place.name;
      socketDevice = made.st_dev;
      socketInode = made.st_ino;
      socketInOwnFolder = place.folder == folder + "/" + kSocketFolder;
    }
  }

  // The server first (it takes its socket away through the folder's descriptor), then the folder.
  void closePlace() {
    if (server) server->close();
    server.reset();
    if (placeFd >= 0) ::close(placeFd);
    placeFd = -1;
    socketPath.clear();
  }

  // One peer: another user's is closed before a byte is read; beyond the few served at once the
  // rest are closed too. A served peer has its deadline and its few bytes, then it is closed.
  void serve(QLocalSocket* peer) {
    if (peers >= kPeersAtOnce || peerUser(static_cast<int>(peer->socketDescriptor())) != static_cast<long>(::geteuid())) {
      peer->abort();
      peer->deleteLater();
      return;
    }
    ++peers;
    QObject::connect(peer, &QObject::destroyed, server.get(), [this] { --peers; });
    peer->setReadBufferSize(kMessageBytes);
    auto drop = [peer] {
      peer->abort();
      peer->deleteLater();
    };
    QTimer::singleShot(kPeerMilliseconds, peer, drop);
    QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    struct Heard {
      QByteArray bytes;
      bool answered = false;
    };
    auto heard = std::make_shared<Heard>();
    QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer, heard, drop] {
      if (heard->answered) return drop();
      heard->bytes.append(peer->read(kMessageBytes - heard->bytes.size()));
      const qsizetype end = heard->bytes.indexOf('\n');
      if (end < 0) {
        if (heard->bytes.size() >= kMessageBytes) drop();
        return;
      }
      if (heard->bytes.left(end + 1) != kFrontLine) return drop();
      heard->answered = true;
      if (onFront) onFront();
      peer->write(kDoneLine);
      peer->disconnectFromServer();
    });
  }

  // Asks the holder of the lock to come to the front: true once it answered. A holder started in
  // a session without the runtime folder listens in the settings folder: asked there too.
  bool askFront(int waitMs) const {
    for (const bool inRuntime : {true, false}) {
      const Place place = socketPlace(false, inRuntime);
      if (!place.folder.empty() && askFrontAt(place, waitMs)) return true;
      if (place == socketPlace(false, false)) break;
    }
    return false;
  }

  bool askFrontAt(const Place& place, int waitMs) const {
    const int folderFd = openPrivateFolder(place.folder);
    if (folderFd < 0) return false;
    const std::string address = socketAddress(folderFd, place.folder, place.name);
    const bool answered = !address.empty() && askFrontThrough(address, waitMs);
    ::close(folderFd);
    return answered;
  }

  static bool askFrontThrough(const std::string& address, int waitMs) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(address));
    if (!socket.waitForConnected(waitMs)) return false;
    // Only the user's own program is told anything.
    if (peerUser(static_cast<int>(socket.socketDescriptor())) != static_cast<long>(::geteuid())) return false;
    socket.write(kFrontLine);
    if (!socket.waitForBytesWritten(waitMs)) return false;
    while (socket.bytesAvailable() < 3 && socket.waitForReadyRead(waitMs)) {
    }
    return socket.read(3) == kDoneLine;
  }
};

Zorvik_SingleProgram::Zorvik_SingleProgram(std::string settingsFolder) : d_(std::make_unique<Impl>()) {
  d_->folder = std::move(settingsFolder);
  while (d_->folder.size() > 1 && d_->folder.back() == '/') d_->folder.pop_back();
}

Zorvik_SingleProgram::~Zorvik_SingleProgram() { release(); }

void Zorvik_SingleProgram::removeFromAnyThread() {
  if (d_->given.exchange(true)) return;
  struct stat st {};
  if (d_->endingFolderFd >= 0 &&
      ::fstatat(d_->endingFolderFd, d_->endingName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      st.st_dev == d_->socketDevice && st.st_ino == d_->socketInode) {
    ::unlinkat(d_->endingFolderFd, d_->endingName.c_str(), 0);
    d_->removeThroughLockFolder(d_->socketInOwnFolder);
    return;
  }
  d_->removeThroughLockFolder(false);
}

void Zorvik_SingleProgram::release() {
  // Once another thread's ending has begun removing, its folder's descriptor is its own.
  const bool given = d_->given.exchange(true);
  if (!given && d_->endingFolderFd >= 0) {
    ::close(d_->endingFolderFd);
    d_->endingFolderFd = -1;
  }
  // The socket goes before the lock: a start that takes the lock next can listen at once. Nothing
  // stays behind: the socket's own folder goes, and the lock's file while it is still held (a
  // start that opened it meanwhile finds it gone once it holds it, and makes it again).
  bool socketFolder = false;
  if (d_->server) {
    socketFolder = d_->socketPath.rfind(d_->folder + "/" + kSocketFolder + "/", 0) == 0;
    d_->closePlace();
  }
  if (d_->lockFd >= 0) {
    if (!given) d_->removeThroughLockFolder(socketFolder);
    ::close(d_->lockFd);
    d_->lockFd = -1;
  }
  if (!given && d_->lockFolderFd >= 0) {
    ::close(d_->lockFolderFd);
    d_->lockFolderFd = -1;
  }
}

const std::string& Zorvik_SingleProgram::message() const { return d_->message; }

const std::string& Zorvik_SingleProgram::socketPath() const { return d_->socketPath; }

Zorvik_SingleProgram::Outcome Zorvik_SingleProgram::claim(bool withRequest, std::function<void()> onFront) {
  d_->onFront = std::move(onFront);
  std::error_code ignored;
  fs::create_directories(d_->folder, ignored);
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    std::string why;
    int error = 0;
    const int taken = d_->takeLock(&why, &error);
    if (taken > 0) {
      d_->listen();
      return Outcome::Run;
    }
    if (taken < 0) {
      // A folder we cannot write to holds no lock of anyone: the settings will tell their own
      // story. Anything else in the lock's way stops the start, with what to do about it.
      if (error == EACCES || error == EROFS || error == ENOENT || error == EPERM) return Outcome::Run;
      d_->message = "Trivolan cannot lock its settings folder " + d_->folder + ": " + why +
                    ". Remove " + d_->lockPath() + " and start Trivolan again.";
      return Outcome::Refused;
    }
    if (withRequest) {
      d_->message = "A Trivolan program is already running with the settings in " + d_->folder +
                    "; the request was not run. Close that program and run the request again.";
      return Outcome::Refused;
    }
    // The holder may still be starting (locked, not yet listening), or ending (the lock is free
    // in a moment): ask again in short steps until it answers, the lock comes free or time is up.
    const int left = kAnswerMilliseconds - static_cast<int>(clock.elapsed());
    if (left <= 0) break;
    if (d_->askFront(std::min(left, 1000))) return Outcome::HandedOver;
    QThread::msleep(100);
  }
  d_->message = "A Trivolan program is running with the settings in " + d_->folder +
                " but does not answer; it was left as it is. Close that program (or end it, if it does not "
                "close) and start Trivolan again.";
  return Outcome::Refused;
}
