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

namespace {

bool IsValidName(const std::string& name) {
  return !name.empty() && name.size() <= CableRendezvous::kLongestName && name.front() != '.' &&
         name.find('/') == std::string::npos;
}

Failure SystemFailure(std::string where, int error) {
  return {.kind = Failure::Kind::System, .errorNumber = error, .subject = std::move(where), .detail = ""};
}

Failure Refusal(std::string where, int error, std::string_view rule) {
  return {
      .kind = Failure::Kind::Refused, .errorNumber = error, .subject = std::move(where), .detail = std::string(rule)};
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

Result<CableRendezvous::Place> CableRendezvous::Join(bool mayBeGuest) const {
  if (!IsValidName(name_)) return Refusal(name_, EINVAL, kNameRule);
  if (Result<void> made = MakePrivateDirectory(); !made) return made.failure();
  const UniqueFd meeting = Lock(".lock", true);  // one end at a time takes its place
  if (!meeting.valid()) return SystemFailure(directory_, errno);
  Result<UniqueFd> host = TakePlace(".host");
  if (!host) return host.failure();
  if (host->valid()) return PlaceOf(Role::Host, std::move(*host), Listen());
  if (!mayBeGuest) return Place{};
  Result<UniqueFd> guest = TakePlace(".guest");
  if (!guest) return guest.failure();
  if (guest->valid()) return PlaceOf(Role::Guest, std::move(*guest), Connect());
  return Place{};
}

Result<CableRendezvous::Place> CableRendezvous::PlaceOf(Role role, UniqueFd roleLock, Result<UniqueFd> socket) {
  if (!socket) return socket.failure();
  return Place{.role = role, .roleLock = std::move(roleLock), .socket = std::move(*socket)};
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
Result<void> CableRendezvous::MakePrivateDirectory() const {
  if (mkdir(directory_.c_str(), 0700) != 0 && errno != EEXIST) return SystemFailure(directory_, errno);
  struct stat info {};
  if (lstat(directory_.c_str(), &info) != 0) return SystemFailure(directory_, errno);
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
    return Refusal(directory_, EACCES, kPrivateFolderRule);
  }
  return {};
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
Result<UniqueFd> CableRendezvous::TakePlace(const std::string& suffix) const {
  UniqueFd place = Lock(suffix, false);
  const int error = errno;  // before the path is put together, which may allocate
  if (!place.valid() && error != EWOULDBLOCK) return SystemFailure(directory_ + "/" + name_ + suffix, error);
  return place;
}

Result<UniqueFd> CableRendezvous::Listen() const {
  UniqueFd listener(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!listener.valid()) return SystemFailure(socketPath_, errno);
  unlink(socketPath_.c_str());  // left by a host that is gone: its place was free
  const sockaddr_un address = AddressOf(socketPath_);
  if (bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener.get(), 4) != 0) {
    return SystemFailure(socketPath_, errno);
  }
  return listener;
}

Result<UniqueFd> CableRendezvous::Connect() const {
  UniqueFd connection(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!connection.valid()) return SystemFailure(socketPath_, errno);
  const sockaddr_un address = AddressOf(socketPath_);
  if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return SystemFailure(socketPath_, errno);
  }
  if (!FromSameUser(connection.get())) return Refusal(socketPath_, EACCES, kSameUserRule);
  return connection;
}
