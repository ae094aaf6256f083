#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ports/result.h"
#include "posix/unique_fd.h"

// Where two instances that name the same virtual cable find each other: a folder only this user can
// enter. The first end to arrive becomes the host and listens on NAME.cable; the second connects as
// the guest. Each end holds a lock on NAME.host or NAME.guest while it plays its part; the kernel
// drops the lock when a process dies, so an end that was killed never keeps its place, and a third
// instance finds both places taken.
class CableRendezvous {
 public:
  // `directory` is created with mode 0700 when missing.
  CableRendezvous(std::string directory, std::string name);

  static constexpr std::size_t kLongestName = 64;
  // The rules a join is refused by, as a Refused failure's `detail`: a name that could reach outside
  // the folder, a folder others may enter, and a peer of another user.
  static constexpr std::string_view kNameRule = "cable name";
  static constexpr std::string_view kPrivateFolderRule = "private folder";
  static constexpr std::string_view kSameUserRule = "same user";

  // The folder of the cables of this user, under the system's temporary folder.
  static std::string DefaultDirectory();

  enum class Role { Host, Guest, Refused };
  struct Place {
    Role role = Role::Refused;
    UniqueFd roleLock;  // held for as long as the end keeps its place
    UniqueFd socket;    // the host's listening socket, or the guest's connection
  };
  // Takes the free place, the guest's only when `mayBeGuest`; a place of role Refused when none is
  // free. Fails when the name could reach outside the folder, the folder is not private, or a
  // socket fails: the failure's `subject` is the path it failed on.
  Result<Place> Join(bool mayBeGuest = true) const;
  // Removes the host's socket name; called by the host before it gives up its place.
  void Unlink() const;

  // Accepts one waiting connection on the host's socket when it comes from this user; else invalid.
  static UniqueFd AcceptSameUser(int listener);

  const std::string& name() const { return name_; }

 private:
  static Result<Place> PlaceOf(Role role, UniqueFd roleLock, Result<UniqueFd> socket);
  Result<void> MakePrivateDirectory() const;
  UniqueFd Lock(const std::string& suffix, bool wait) const;
  Result<UniqueFd> TakePlace(const std::string& suffix) const;
  Result<UniqueFd> Listen() const;
  Result<UniqueFd> Connect() const;

  std::string directory_;
  std::string name_;
  std::string socketPath_;
};
