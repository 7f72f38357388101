#include "launcher/SingleProgram.h"

#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kLockName = ".trivolan.lock";
// What a later start says and what the running program answers, a line each.
constexpr const char* kFrontLine = "front\n";
constexpr const char* kDoneLine = "ok\n";

}  // namespace

struct Zorvik_SingleProgram::Impl {
  std::string folder;
  std::unique_ptr<QLockFile> lock;
  std::unique_ptr<QLocalServer> server;
  std::function<void()> onFront;
  std::string message;

  // The socket's name: the user and the folder's real path (links resolved), so that every
  // spelling of one folder meets and two users never do.
  QString socketName() const {
    const QString path = QFileInfo(QString::fromStdString(folder)).canonicalFilePath();
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("trivolan-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest));
  }

  void listen() {
    server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!server->listen(socketName())) {
      // Later starts will not find us and say so; this one runs all the same.
      std::fprintf(stderr, "trivolan: later starts cannot reach this program: %s\n",
                   server->errorString().toLocal8Bit().constData());
      return;
    }
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [this] {
      while (QLocalSocket* peer = server->nextPendingConnection()) {
        QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
          while (peer->canReadLine()) {
            if (peer->readLine() != kFrontLine) continue;
            if (onFront) onFront();
            peer->write(kDoneLine);
            peer->flush();
          }
        });
      }
    });
  }

  // Asks the holder of the lock to come to the front: true once it answered.
  bool askFront(int waitMs) const {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(socketName());
    if (!socket.waitForConnected(waitMs)) return false;
    socket.write(kFrontLine);
    if (!socket.waitForBytesWritten(waitMs)) return false;
    while (socket.waitForReadyRead(waitMs))
      if (socket.canReadLine()) return socket.readLine() == kDoneLine;
    return false;
  }
};

Zorvik_SingleProgram::Zorvik_SingleProgram(std::string settingsFolder) : d_(std::make_unique<Impl>()) {
  d_->folder = std::move(settingsFolder);
}

Zorvik_SingleProgram::~Zorvik_SingleProgram() {
  // The socket goes before the lock: a start that takes the lock next can listen at once.
  d_->server.reset();
  d_->lock.reset();
}

const std::string& Zorvik_SingleProgram::message() const { return d_->message; }

Zorvik_SingleProgram::Outcome Zorvik_SingleProgram::claim(bool withRequest, std::function<void()> onFront) {
  d_->onFront = std::move(onFront);
  QDir().mkpath(QString::fromStdString(d_->folder));
  d_->lock = std::make_unique<QLockFile>(QString::fromStdString(d_->folder + "/" + kLockName));
  // A lock is stale only when its process is gone, never by its age: a program may run for days.
  d_->lock->setStaleLockTime(0);
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    if (d_->lock->tryLock(0)) {
      d_->listen();
      return Outcome::Run;
    }
    // A folder we cannot write to holds no lock of anyone: the settings will tell their own story.
    if (d_->lock->error() != QLockFile::LockFailedError) return Outcome::Run;
    if (withRequest) {
      d_->message = "trivolan: a trivolan program is already running with the settings in " + d_->folder +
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
  d_->message = "trivolan: the trivolan program running with the settings in " + d_->folder +
                " did not answer; it was left as it is.";
  return Outcome::Refused;
}
