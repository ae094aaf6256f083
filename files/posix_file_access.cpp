/*
 * Opens files by path for reading, and by name below a held working folder for writing. Names to
 * create, append to or remove go through PlaceOf, which yields an open folder and a last
 * component, and the calls that follow act on that pair. What already has the name is looked at
 * without following links before it is unlinked or opened. Failures carry the caller's name with
 * an errno or a rule, which Reason turns into text.
 */
#include "files/posix_file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "files/file_failure.h"
#include "files/posix_files.h"

namespace {

bool IsHiddenName(const std::string& path) {
  // Only the last component counts: ".git/config" is not hidden, while "." and ".." are.
  return std::filesystem::path(path).filename().string().starts_with('.');
}

Failure SystemFailure(const std::string& subject, int error) {
  return {.kind = Failure::Kind::System, .errorNumber = error, .subject = subject, .detail = {}};
}

Failure Refusal(const std::string& subject, const char* rule) {
  return {.kind = Failure::Kind::Refused, .errorNumber = 0, .subject = subject, .detail = rule};
}

// The length of the file open at `fd`, or why it cannot be read or written as one.
Result<std::uint64_t> RegularLength(int fd, const std::string& subject) {
  // Asks the descriptor, not the path, so the answer holds for the file that was opened even if
  // the name has since been reused.
  struct stat info {};
  if (::fstat(fd, &info) != 0) return SystemFailure(subject, errno);
  if (!S_ISREG(info.st_mode)) return Refusal(subject, kNotRegularFile);
  return static_cast<std::uint64_t>(info.st_size);
}

// Opened non-blocking, so that a FIFO or a device put in the file's place cannot hold the program;
// blocking again once it is known to be a regular file.
void MakeBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

}  // namespace

PosixFileAccess::PosixFileAccess(const std::string& directory)
    : directory_(directory), directoryFd_(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
  // Construction goes on without a folder; errno is kept at once because later calls may overwrite
  // it, and PlaceOf reports it.
  if (!directoryFd_.valid()) directoryError_ = errno;
}

bool PosixFileAccess::Exists(const std::string& path) {
  struct stat info {};
  // Links are followed here, and a stat that fails for whatever reason counts as no file.
  return !IsHiddenName(path) && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool PosixFileAccess::IsFolder(const std::string& path) {
  struct stat info {};
  return !IsHiddenName(path) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> PosixFileAccess::FilesBelow(const std::string& folder) { return RegularFilesBelow(folder); }

Result<std::unique_ptr<ReadableFile>> PosixFileAccess::OpenForReading(const std::string& path, std::uint64_t offset) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return SystemFailure(path, errno);
  const Result<std::uint64_t> length = RegularLength(fd.get(), path);
  if (!length) return length.failure();
  MakeBlocking(fd.get());
  // A new descriptor stands at 0, so only another offset needs the seek; the length passed on
  // stays the whole file's.
  if (offset != 0 && ::lseek(fd.get(), static_cast<off_t>(offset), SEEK_SET) < 0) return SystemFailure(path, errno);
  return std::unique_ptr<ReadableFile>(std::make_unique<PosixReadableFile>(std::move(fd), length.value()));
}

// "a/b.txt" gives leaf "b.txt" in folder "a", and "b.txt" the working folder itself, while "a/"
// has an empty leaf and is refused.
Result<PosixFileAccess::Place> PosixFileAccess::PlaceOf(const std::string& name, MissingFolders missing) const {
  const std::size_t lastSeparator = name.rfind('/');
  Place place{.below = {}, .folder = directoryFd_.get(),
              .leaf = lastSeparator == std::string::npos ? name : name.substr(lastSeparator + 1)};
  if (!IsPlainName(place.leaf)) return Refusal(name, kNotPlainName);
  if (!directoryFd_.valid()) {
    return Failure{.kind = Failure::Kind::System, .errorNumber = directoryError_, .subject = name, .detail = directory_};
  }
  if (lastSeparator == std::string::npos) return place;
  int error = 0;
  place.below = OpenFoldersBelow(directoryFd_.get(), std::string_view(name).substr(0, lastSeparator), missing, error);
  if (!place.below.valid()) return SystemFailure(name, error);
  // folder only borrows the descriptor that below owns, so callers keep the Place alive until
  // their last call on folder.
  place.folder = place.below.get();
  return place;
}

Result<std::unique_ptr<WritableFile>> PosixFileAccess::CreateForWriting(const std::string& name, Existing existing) {
  // Folders made here remain even when the creation that follows fails.
  Result<Place> place = PlaceOf(name, MissingFolders::Made);
  if (!place) return place.failure();
  return CreateIn(place->folder, name, place->leaf, existing);
}

Result<std::unique_ptr<WritableFile>> PosixFileAccess::OpenForAppending(const std::string& name) {
  Result<Place> place = PlaceOf(name, MissingFolders::Refused);
  if (!place) return place.failure();
  return AppendIn(place->folder, name, place->leaf);
}

// `leaf` in the open folder `folder`; `name` is what the failures name.
Result<std::unique_ptr<WritableFile>> PosixFileAccess::CreateIn(int folder, const std::string& name,
                                                                const std::string& leaf, Existing existing) {
  struct stat info {};
  // A failed look, such as for a missing name, falls through to openat, which reports its own
  // errno.
  if (::fstatat(folder, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(info.st_mode)) return Refusal(name, kSomethingElseHasTheName);
    // Keep leaves the file alone and reports EEXIST, the same error openat gives when something
    // takes the name after this check.
    if (existing == Existing::Keep) return SystemFailure(name, EEXIST);
    if (::unlinkat(folder, leaf.c_str(), 0) != 0) return SystemFailure(name, errno);
  }
  // O_EXCL: whatever appeared under the name meanwhile (a link, a FIFO) is refused, not opened.
  const int fd = ::openat(folder, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return SystemFailure(name, errno);
  return std::unique_ptr<WritableFile>(std::make_unique<PosixWritableFile>(fd, name));
}

Result<std::unique_ptr<WritableFile>> PosixFileAccess::AppendIn(int folder, const std::string& name,
                                                                const std::string& leaf) {
  struct stat info {};
  if (::fstatat(folder, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return SystemFailure(name, errno);
  if (!S_ISREG(info.st_mode)) return Refusal(name, kSomethingElseHasTheName);
  // O_NOFOLLOW and the check of what was opened: whatever took the name meanwhile is refused.
  const int fd = ::openat(folder, leaf.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SystemFailure(name, errno);
  // fd is a bare int until PosixWritableFile takes it, so this path closes it by hand; the errno
  // is already stored in length.
  if (const Result<std::uint64_t> length = RegularLength(fd, name); !length) {
    ::close(fd);
    return length.failure();
  }
  MakeBlocking(fd);
  return std::unique_ptr<WritableFile>(std::make_unique<PosixWritableFile>(fd, name));
}

Result<void> PosixFileAccess::RemoveWorkingFile(const std::string& name) {
  Result<Place> place = PlaceOf(name, MissingFolders::Refused);
  if (!place) return place.failure();
  struct stat info {};
  // A missing file is a failure with ENOENT, not a silent success.
  if (::fstatat(place->folder, place->leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return SystemFailure(name, errno);
  if (!S_ISREG(info.st_mode)) return Refusal(name, kSomethingElseHasTheName);
  if (::unlinkat(place->folder, place->leaf.c_str(), 0) != 0) return SystemFailure(name, errno);
  return {};
}

bool PosixFileAccess::IsWorkingFile(const std::string& name, const std::string& path) {
  // Two names are one file when device and inode both match, so a hard link or a symbolic link at
  // path counts; when either lookup fails the answer is no.
  struct stat working {};
  struct stat other {};
  return directoryFd_.valid() &&
         ::fstatat(directoryFd_.get(), name.c_str(), &working, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::stat(path.c_str(), &other) == 0 && working.st_dev == other.st_dev &&
         working.st_ino == other.st_ino;
}

std::string PosixFileAccess::Reason(const Failure& failure) const { return FileFailureReason(failure); }
