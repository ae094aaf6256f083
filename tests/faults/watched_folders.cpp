/*
 * Builds a small folder tree and lets one inotify descriptor collect what happens in it. The
 * constructor lays out the tree first and watches it afterwards; TakeChanges then empties the
 * queue and sorts events by watch descriptor into opens in the working folder and changes
 * elsewhere. Counting open files is separate and looks at this process's own descriptors.
 */
#include "tests/faults/watched_folders.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr char kSentinelText[] = "dokunulmamalı\n";
// Everything that changes a folder's entries or a file's content or attributes.
constexpr std::uint32_t kChanges = IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_DELETE_SELF |
                                   IN_MODIFY | IN_MOVE_SELF | IN_MOVED_FROM | IN_MOVED_TO;

[[noreturn]] void Fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

WatchedFolders::WatchedFolders() : root_("seriaktar-watched") {
  work_ = root_.path() / "work";
  beside_ = root_.path() / "beside";
  outside_ = root_.path() / "outside";
  sentinel_ = outside_ / "sentinel";
  fs::create_directories(work_);
  fs::create_directories(beside_);
  fs::create_directories(outside_);
  // Written before the watches exist, so its own creation is not reported as a change.
  std::ofstream(sentinel_) << kSentinelText;
  changes_.Reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!changes_.valid()) Fail("inotify_init1");
  for (const fs::path& watched : {root_.path(), beside_, outside_}) Watch(watched, kChanges);
  workWatch_ = Watch(work_, IN_OPEN);
}

int WatchedFolders::Watch(const fs::path& folder, std::uint32_t events) {
  const int watch = inotify_add_watch(changes_.get(), folder.c_str(), events);
  if (watch < 0) Fail(folder.string());
  watched_[watch] = folder;
  return watch;
}

// Only the entries go: removing the folder itself would end its watch and show up as a change in
// the root.
void WatchedFolders::ClearWork() const {
  for (const fs::directory_entry& entry : fs::directory_iterator(work_)) fs::remove_all(entry.path());
}

WatchedFolders::Changes WatchedFolders::TakeChanges() {
  Changes changes;
  alignas(inotify_event) std::array<char, 4096> events;
  ssize_t length = 0;
  // The descriptor does not block, so read returns -1 once the queue is empty and the loop ends.
  while ((length = read(changes_.get(), events.data(), events.size())) > 0) {
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events.data() + at);
      // Records vary in size: with a name field of 16 bytes the next one starts 32 bytes on.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->wd == workWatch_) {
        changes.openedInWork = true;
      } else if (changes.outsideWork.empty()) {
        const std::string name = event->len > 0 ? event->name : "";
        changes.outsideWork = "inotify event mask " + std::to_string(event->mask) + " on '" + name + "' in " +
                              watched_.at(event->wd).string();
      }
    }
  }
  return changes;
}

int WatchedFolders::FilesOpenInWork() const {
  // The closing slash keeps the folder itself and a neighbour such as "work2" out of the count.
  const std::string prefix = work_.string() + "/";
  int count = 0;
  for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code gone;  // the directory iterator's own descriptor is listed but closed by now
    const fs::path target = fs::read_symlink(fd.path(), gone);
    if (!gone && target.string().starts_with(prefix)) ++count;
  }
  return count;
}
