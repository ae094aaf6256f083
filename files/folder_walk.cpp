#include "files/folder_walk.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

namespace {

// Calls `found` with each regular file below `folder` and its status, hidden files only when
// `hidden`; hidden folders are never entered.
template <typename Found>
void WalkRegularFiles(const std::string& folder, bool hidden, Found found) {
  std::error_code walking;
  std::error_code looking;  // an entry that cannot be looked at is passed over, the walk goes on
  // Symbolic links are not followed into folders, and are no regular files for symlink_status.
  fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, walking);
  for (const fs::recursive_directory_iterator end; !walking && entry != end; entry.increment(walking)) {
    if (entry->path().filename().string().starts_with('.')) {
      entry.disable_recursion_pending();
      if (!hidden) continue;
    }
    if (fs::is_regular_file(entry->symlink_status(looking))) found(entry->path(), entry->path().lexically_relative(folder).generic_string());
  }
}

}  // namespace

std::vector<std::string> RegularFilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  WalkRegularFiles(folder, false, [&](const fs::path&, std::string relative) { files.push_back(std::move(relative)); });
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<WorkingFile> FilesEndingIn(const std::string& folder, std::string_view suffix) {
  std::vector<WorkingFile> files;
  WalkRegularFiles(folder, true, [&](const fs::path& path, std::string relative) {
    struct stat info {};
    if (!relative.ends_with(suffix) || ::lstat(path.c_str(), &info) != 0) return;
    files.push_back({.name = std::move(relative), .modified = FileTimeOf(info.st_mtim)});
  });
  std::sort(files.begin(), files.end(), [](const WorkingFile& a, const WorkingFile& b) { return a.name < b.name; });
  return files;
}

FileTime FileTimeOf(const timespec& time) {
  return static_cast<FileTime>(time.tv_sec) * 1'000'000'000 + static_cast<FileTime>(time.tv_nsec);
}

namespace {

// The folder `name` in `base`; never a symbolic link.
UniqueFd OpenFolderIn(int base, const std::string& name, MissingFolders missing, int& error) {
  if (!IsPlainName(name)) {
    error = EINVAL;
    return UniqueFd();
  }
  if (missing == MissingFolders::Made && ::mkdirat(base, name.c_str(), 0777) != 0 && errno != EEXIST) {
    error = errno;
    return UniqueFd();
  }
  UniqueFd folder(::openat(base, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.valid()) error = errno == ELOOP ? ENOTDIR : errno;
  return folder;
}

}  // namespace

UniqueFd OpenFoldersBelow(int base, std::string_view folders, MissingFolders missing, int& error) {
  UniqueFd current;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(folders.find('/', start), folders.size());
    const std::string component(folders.substr(start, end - start));
    current = OpenFolderIn(current.valid() ? current.get() : base, component, missing, error);
    if (!current.valid() || end == folders.size()) return current;
    start = end + 1;
  }
}
