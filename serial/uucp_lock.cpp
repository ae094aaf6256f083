#include "serial/uucp_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "posix/unique_fd.h"

namespace {

// The process id written in a lock file, or 0 when it holds none.
pid_t HolderOf(const std::string& path) {
  std::ifstream file(path);
  long pid = 0;
  if (!(file >> pid) || pid <= 0) return 0;
  return static_cast<pid_t>(pid);
}

bool IsAlive(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

std::string LockName(const std::filesystem::path& device) {
  std::string name = device.string();
  if (name.starts_with("/dev/")) name.erase(0, 5);
  std::replace(name.begin(), name.end(), '/', '_');
  return "LCK.." + name;
}

}  // namespace

std::string UucpLock::PathFor(std::string_view device) const {
  std::error_code ignored;
  std::filesystem::path resolved = std::filesystem::canonical(std::filesystem::path(device), ignored);
  if (resolved.empty()) resolved = device;
  return directory_ + "/" + LockName(resolved);
}

Result<void> UucpLock::Acquire(std::string_view device) {
  const std::string path = PathFor(device);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (TryCreate(path)) {
      held_ = path;
      return {};
    }
    if (errno != EEXIST) return {};  // no writable lock directory: flock and TIOCEXCL still hold
    const pid_t holder = HolderOf(path);
    if (IsAlive(holder)) {
      return Failure{
          .kind = Failure::Kind::Busy, .errorNumber = EBUSY, .subject = path, .detail = std::to_string(holder)};
    }
    unlink(path.c_str());  // left by a process that is gone
  }
  return {};
}

// Writes the whole file under a private name first and links it into place, so another program
// never reads a half-written lock. Leaves errno at the reason when it fails.
bool UucpLock::TryCreate(const std::string& path) const {
  const std::string draft = directory_ + "/LTMP." + std::to_string(getpid());
  UniqueFd file(open(draft.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file.valid()) return false;
  char content[16];
  const int length = std::snprintf(content, sizeof content, "%10d\n", static_cast<int>(getpid()));
  const bool written = write(file.get(), content, length) == length;
  file.Reset();
  const bool linked = written && link(draft.c_str(), path.c_str()) == 0;
  const int reason = written ? errno : EIO;
  unlink(draft.c_str());
  errno = linked ? 0 : reason;
  return linked;
}

void UucpLock::Release() {
  if (held_.empty()) return;
  if (HolderOf(held_) == getpid()) unlink(held_.c_str());
  held_.clear();
}
