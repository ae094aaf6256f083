#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "posix/unique_fd.h"
#include "tests/support/temporary_folder.h"

// Folders for a program under attack, under one fresh temporary root: `work` is its working directory
// and receives the downloads, `beside` is an empty folder next to it (the fuzz target's current
// directory), `outside` holds a file nobody may touch. The kernel reports every change in the root,
// `beside` and `outside` (inotify), so even a file made and removed again between two checks is
// caught: any such change escaped `work`. Opens inside `work` are reported as well, so that open
// files need counting only after one.
class WatchedFolders {
 public:
  WatchedFolders();
  WatchedFolders(const WatchedFolders&) = delete;
  WatchedFolders& operator=(const WatchedFolders&) = delete;

  const std::filesystem::path& work() const { return work_; }
  const std::filesystem::path& beside() const { return beside_; }
  // Empties `work` for the next input.
  void ClearWork() const;

  struct Changes {
    std::string outsideWork;    // the first change outside `work`, or "" when there was none
    bool openedInWork = false;  // something in `work` was opened: the count of open files may have grown
  };
  // What happened since the last call.
  Changes TakeChanges();
  // Descriptors of this process that are open on files inside `work`.
  int FilesOpenInWork() const;

 private:
  int Watch(const std::filesystem::path& folder, std::uint32_t events);

  TemporaryFolder root_;
  std::filesystem::path work_, beside_, outside_, sentinel_;
  UniqueFd changes_;
  std::map<int, std::filesystem::path> watched_;  // by inotify watch descriptor
  int workWatch_ = -1;
};
