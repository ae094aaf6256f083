#include "serial/virtual_cable.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "serial/serial_texts.h"

VirtualCable::VirtualCable(Options options)
    : rendezvous_(std::move(options.directory), std::move(options.name)), pacer_(options.baud) {
  poller().Watch(lineClock_.descriptor(), EPOLLIN);
}

VirtualCable::~VirtualCable() { Close(); }

Result<void> VirtualCable::Open() {
  Result<CableRendezvous::Place> place = rendezvous_.Join();
  if (!place) return place.failure();
  if (place->role == CableRendezvous::Role::Refused) {
    return Failure{.kind = Failure::Kind::Busy, .errorNumber = EBUSY, .subject = rendezvous_.name(), .detail = ""};
  }
  TakePlace(std::move(*place));
  SetInitialPresence(peer_.valid());
  return {};
}

std::string VirtualCable::FailureText(const Failure& failure) const {
  return CableFailureText(rendezvous_.name(), failure);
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

// Each write leaves at once, stamped with the moment its last character reaches the other end, and
// the reading end holds it until then. So only the reader wakes at that moment, as on a real line,
// where the UART times the bytes and the writing program sleeps.
std::size_t VirtualCable::Unsent() const { return pacer_.Unsent(MonotonicNow()); }

void VirtualCable::Write(std::string_view packet) {
  if (!peer_.valid() || packet.empty()) return;  // nobody joined: the bytes are lost
  const std::int64_t arrival = pacer_.ArrivalOf(MonotonicNow(), packet.size());
  std::string message(sizeof arrival, '\0');
  std::memcpy(message.data(), &arrival, sizeof arrival);
  message += packet;
  Send(std::move(message));
}

Result<void> VirtualCable::SetLineRate(int baud) {
  pacer_.SetBaud(baud);
  return {};
}

void VirtualCable::HandleReady(int fd, std::uint32_t events) {
  if (fd == lineClock_.descriptor()) {
    if (lineClock_.Acknowledge()) Receive(TakeDue());
  } else if (listener_.valid() && fd == listener_.get()) {
    AcceptPeer();
  } else if (peer_.valid() && fd == peer_.get()) {
    const bool ended = (events & EPOLLIN) && !ReadPeer();
    Receive(TakeDue());
    if (ended || (peer_.valid() && (events & (EPOLLHUP | EPOLLERR | EPOLLRDHUP)))) LosePeer();
    if (peer_.valid() && (events & EPOLLOUT)) {
      SendWaiting();
      if (waiting_.empty()) poller().Change(peer_.get(), EPOLLIN);
    }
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

void VirtualCable::TakeArrived() {
  const bool ended = peer_.valid() && !ReadPeer();
  Keep(TakeDue());
  if (ended) LosePeer();
}

// One message at a time, a stamp and one write, whatever its length: the fast mode writes whole
// frames of a few KiB, and a message read into less room would lose its end.
bool VirtualCable::ReadPeer() {
  std::string buffer;
  for (;;) {
    const ssize_t length = recv(peer_.get(), nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    buffer.resize(length > 0 ? static_cast<std::size_t>(length) : 1);
    const ssize_t count = recv(peer_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (count > 0) {
      Hold(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    return count < 0 && errno == EAGAIN;  // else the other end is gone
  }
}

// One message of the other end: its arrival stamp, then the bytes written.
void VirtualCable::Hold(std::string_view message) {
  std::int64_t arrival = 0;
  if (message.size() <= sizeof arrival) return;  // not from a cable end
  std::memcpy(&arrival, message.data(), sizeof arrival);
  inFlight_.push_back({arrival, std::string(message.substr(sizeof arrival))});
}

// The other end went away. A guest whose host is gone becomes the host, so that a later instance
// can join it. It never joins another host at once: a host that is still ending would take it in
// for a moment, and the peer would seem to come back before it is gone for good.
void VirtualCable::LosePeer() {
  ClosePeer();
  SetPresence(false);
  if (role_ != CableRendezvous::Role::Guest) return;
  LeavePlace();
  // A join that fails leaves the end alone, as an unplugged end would be.
  if (Result<CableRendezvous::Place> place = rendezvous_.Join(false); place) TakePlace(std::move(*place));
}

void VirtualCable::ClosePeer() {
  if (peer_.valid()) poller().Forget(peer_.get());
  peer_.Reset();
  inFlight_.clear();
  waiting_.clear();
  lineClock_.Disarm();
}

std::string VirtualCable::TakeDue() {
  const std::int64_t now = MonotonicNow();
  std::string arrived;
  while (!inFlight_.empty() && inFlight_.front().arrival <= now) {
    arrived += inFlight_.front().bytes;
    inFlight_.pop_front();
  }
  if (!inFlight_.empty()) lineClock_.ArmAt(inFlight_.front().arrival);
  return arrived;
}

// Messages wait, in order, while the connection is full: bytes written faster than the line carries
// them are ahead of their arrival, and the reading end takes them as it holds them.
// The connection is watched for room only while messages wait, so a send that goes at once costs no
// change of the watch.
void VirtualCable::Send(std::string message) {
  waiting_.push_back(std::move(message));
  if (waiting_.size() > 1) return;  // room on the connection sends it after what waits
  SendWaiting();
  if (!waiting_.empty()) poller().Change(peer_.get(), EPOLLIN | EPOLLOUT);
}

void VirtualCable::SendWaiting() {
  while (!waiting_.empty()) {
    const std::string& message = waiting_.front();
    if (send(peer_.get(), message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0) {
      if (errno == EAGAIN) break;
      waiting_.clear();  // a peer that is just leaving: its leaving is seen on the connection
      break;
    }
    waiting_.pop_front();
  }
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
