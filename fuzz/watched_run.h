#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/posix_file_access.h"
#include "tests/faults/watched_folders.h"

// What the program's fuzz targets share: a working directory watched for what the program does
// outside it, and the checks after every input step. Crashes and sanitizer reports end a run by
// themselves.

inline constexpr int kMaxDownloads = 3;

[[noreturn]] inline void Fail(const char* target, const std::string& what, std::size_t step) {
  std::fprintf(stderr, "%s: after step %zu: %s\n", target, step, what.c_str());
  std::abort();
}

// The process's current directory is `beside`, so a relative path that misses the working
// directory shows there.
struct WatchedRun {
  WatchedRun() { std::filesystem::current_path(folders.beside()); }
  WatchedFolders folders;
  PosixFileAccess files{folders.work().string()};
};

// Nothing outside the working directory was created or changed, and at most three download files
// are open.
inline void CheckFolders(const char* target, WatchedRun& run, std::size_t step) {
  const WatchedFolders::Changes changes = run.folders.TakeChanges();
  if (!changes.outsideWork.empty()) Fail(target, "changed outside the working directory: " + changes.outsideWork, step);
  const int open = changes.openedInWork ? run.folders.FilesOpenInWork() : 0;
  if (open > kMaxDownloads) Fail(target, std::to_string(open) + " download files open", step);
}
