#include "link/virtual_cable.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>

VirtualCable::VirtualCable(Options options)
    : rendezvous_(std::move(options.directory), std::move(options.name)), pacer_(options.baud) {
  poller().Watch(lineClock_.descriptor(), EPOLLIN);
}

VirtualCable::~VirtualCable() { Close(); }

void VirtualCable::Open() {
  CableRendezvous::Place place = rendezvous_.Join();
  if (place.role == CableRendezvous::Role::Refused) {
    throw LinkError("Sanal kablo \"" + rendezvous_.name() +
                    "\" açılamadı: iki ucu da başka programlara bağlı.");
  }
  TakePlace(std::move(place));
  SetInitialPresence(peer_.valid());
}

void VirtualCable::TakePlace(CableRendezvous::Place place) {
  role_ = place.role;
  roleLock_ = std::move(place.roleLock);
  if (role_ == CableRendezvous::Role::Host) {
    listener_ = std::move(place.socket);
    poller().Watch(listener_.get(), EPOLLIN);
  } else if (role_ == CableRendezvous::Role::Guest) {
    peer_ = std::move(place.socket);
    poller().Watch(peer_.get(), EPOLLIN);
  }
}

void VirtualCable::Write(std::string_view packet) {
  if (!peer_.valid() || packet.empty()) return;  // nobody joined: the bytes are lost
  const std::int64_t arrival = pacer_.ArrivalOf(MonotonicNow(), packet.size());
  if (pacer_.characterNanos() == 0) {
    Send(std::string(packet));
    return;
  }
  if (inFlight_.empty()) lineClock_.ArmAt(arrival);
  inFlight_.push_back({arrival, std::string(packet)});
}

void VirtualCable::HandleReady(int fd, std::uint32_t events) {
  if (fd == lineClock_.descriptor()) {
    if (lineClock_.Acknowledge()) SendDue();
  } else if (listener_.valid() && fd == listener_.get()) {
    AcceptPeer();
  } else if (peer_.valid() && fd == peer_.get()) {
    if (events & EPOLLIN) ReadPeer();
    if (peer_.valid() && (events & (EPOLLHUP | EPOLLERR | EPOLLRDHUP))) LosePeer();
  }
}

void VirtualCable::AcceptPeer() {
  UniqueFd joined = CableRendezvous::AcceptSameUser(listener_.get());
  if (!joined.valid()) return;
  if (peer_.valid()) return;  // the guest's place is taken: a third end is turned away
  peer_ = std::move(joined);
  poller().Watch(peer_.get(), EPOLLIN);
  SetPresence(true);
}

void VirtualCable::ReadPeer() {
  std::array<char, 256> buffer{};
  std::string received;
  for (;;) {
    const ssize_t count = recv(peer_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (count > 0) {
      received.append(buffer.data(), static_cast<std::size_t>(count));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    const bool ended = count == 0 || errno != EAGAIN;  // the other end is gone
    Receive(received);
    if (ended) LosePeer();
    return;
  }
}

// The other end went away. A guest whose host is gone becomes the host, so that a later instance
// can join it. It never joins another host at once: a host that is still ending would take it in
// for a moment, and the peer would seem to come back before it is gone for good.
void VirtualCable::LosePeer() {
  ClosePeer();
  SetPresence(false);
  if (role_ != CableRendezvous::Role::Guest) return;
  LeavePlace();
  try {
    TakePlace(rendezvous_.Join(false));
  } catch (const LinkError&) {
    role_ = CableRendezvous::Role::Refused;  // stays alone, as an unplugged end would
  }
}

void VirtualCable::ClosePeer() {
  if (peer_.valid()) poller().Forget(peer_.get());
  peer_.Reset();
  inFlight_.clear();
  lineClock_.Disarm();
}

void VirtualCable::SendDue() {
  const std::int64_t now = MonotonicNow();
  while (!inFlight_.empty() && inFlight_.front().arrival <= now) {
    Send(inFlight_.front().bytes);
    inFlight_.pop_front();
  }
  if (!inFlight_.empty()) lineClock_.ArmAt(inFlight_.front().arrival);
}

void VirtualCable::Send(const std::string& bytes) {
  // A full receiver or a peer that is just leaving loses the bytes, as an overrun line would; the
  // leaving itself is seen on the connection.
  [[maybe_unused]] const ssize_t sent = send(peer_.get(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

void VirtualCable::LeavePlace() {
  if (listener_.valid()) {
    poller().Forget(listener_.get());
    rendezvous_.Unlink();
    listener_.Reset();
  }
  roleLock_.Reset();
  role_ = CableRendezvous::Role::Refused;
}

// The place is given up before the connection, so a guest that sees the connection end finds the
// host's place free.
void VirtualCable::Close() {
  LeavePlace();
  ClosePeer();
}
