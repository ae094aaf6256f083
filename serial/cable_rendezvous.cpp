#include "serial/cable_rendezvous.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ports/serial_link.h"
#include "posix/errno_reason.h"
#include "serial/link_error_text.h"

namespace {

constexpr std::size_t kLongestName = 64;

bool IsValidName(const std::string& name) {
  return !name.empty() && name.size() <= kLongestName && name.front() != '.' &&
         name.find('/') == std::string::npos;
}

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

bool FromSameUser(int socket) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == geteuid();
}

}  // namespace

CableRendezvous::CableRendezvous(std::string directory, std::string name)
    : directory_(std::move(directory)), name_(std::move(name)), socketPath_(directory_ + "/" + name_ + ".cable") {}

std::string CableRendezvous::DefaultDirectory() {
  return (std::filesystem::temp_directory_path() / ("seriaktar-" + std::to_string(geteuid()))).string();
}

CableRendezvous::Place CableRendezvous::Join(bool mayBeGuest) const {
  if (!IsValidName(name_)) {
    throw LinkError(EINVAL, "Sanal kablo adı geçersiz: \"" + name_ + "\" (boş olmamalı, \"/\" içermemeli, \".\" ile " +
                    "başlamamalı, en çok " + std::to_string(kLongestName) + " karakter olmalı).");
  }
  MakePrivateDirectory();
  const UniqueFd meeting = Lock(".lock", true);  // one end at a time takes its place
  if (!meeting.valid()) Fail(directory_, errno);
  Place place;
  if (UniqueFd host = TakePlace(".host"); host.valid()) {
    place.role = Role::Host;
    place.roleLock = std::move(host);
    place.socket = Listen();
  } else if (UniqueFd guest = mayBeGuest ? TakePlace(".guest") : UniqueFd(); guest.valid()) {
    place.role = Role::Guest;
    place.roleLock = std::move(guest);
    place.socket = Connect();
  }
  return place;
}

void CableRendezvous::Unlink() const {
  const UniqueFd meeting = Lock(".lock", true);  // best effort: the next host replaces a stale name
  unlink(socketPath_.c_str());
}

UniqueFd CableRendezvous::AcceptSameUser(int listener) {
  UniqueFd peer(accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (peer.valid() && !FromSameUser(peer.get())) peer.Reset();
  return peer;
}

// Only this user may meet here: a folder owned by someone else, or open to others, is refused
// rather than repaired, since someone may have planted it.
void CableRendezvous::MakePrivateDirectory() const {
  if (mkdir(directory_.c_str(), 0700) != 0 && errno != EEXIST) Fail(directory_, errno);
  struct stat info {};
  if (lstat(directory_.c_str(), &info) != 0) Fail(directory_, errno);
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
    Fail(directory_, EACCES, "klasör yalnızca bu kullanıcıya açık olmalı (sahibi siz, izinleri 0700)");
  }
}

// The lock on NAME + suffix, or an invalid descriptor when another end holds it and `wait` is false
// (errno EWOULDBLOCK), or when the lock file cannot be opened (errno says why).
UniqueFd CableRendezvous::Lock(const std::string& suffix, bool wait) const {
  const std::string path = directory_ + "/" + name_ + suffix;
  UniqueFd file(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  while (file.valid() && flock(file.get(), LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
    if (errno != EINTR) file.Reset();
  }
  return file;
}

// Another end holding the lock leaves the place to it; any other failure ends the join.
UniqueFd CableRendezvous::TakePlace(const std::string& suffix) const {
  UniqueFd place = Lock(suffix, false);
  const int error = errno;  // before the path is put together, which may allocate
  if (!place.valid() && error != EWOULDBLOCK) Fail(directory_ + "/" + name_ + suffix, error);
  return place;
}

UniqueFd CableRendezvous::Listen() const {
  UniqueFd listener(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!listener.valid()) Fail(socketPath_, errno);
  unlink(socketPath_.c_str());  // left by a host that is gone: its place was free
  const sockaddr_un address = AddressOf(socketPath_);
  if (bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener.get(), 4) != 0) {
    Fail(socketPath_, errno);
  }
  return listener;
}

UniqueFd CableRendezvous::Connect() const {
  UniqueFd connection(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!connection.valid()) Fail(socketPath_, errno);
  const sockaddr_un address = AddressOf(socketPath_);
  if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    Fail(socketPath_, errno);
  }
  if (!FromSameUser(connection.get())) Fail(socketPath_, EACCES, "karşı uç başka bir kullanıcının programı");
  return connection;
}

void CableRendezvous::Fail(const std::string& where, int error) const {
  Fail(where, error, ErrnoReason(error, ReasonSubject::Device));
}

void CableRendezvous::Fail(const std::string& where, int error, const std::string& reason) const {
  throw LinkError(error, "Sanal kablo \"" + name_ + "\" açılamadı: " + where + ": " + reason + ".");
}
