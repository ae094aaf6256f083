#include "files/posix_file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "files/file_error.h"
#include "files/folder_walk.h"
#include "files/posix_files.h"
#include "posix/errno_reason.h"

namespace {

constexpr char kOpenFailure[] = "Dosya okunmak üzere açılamadı";
constexpr char kCreateFailure[] = "Dosya çalışma klasöründe oluşturulamadı";

bool IsHiddenName(const std::string& path) {
  return std::filesystem::path(path).filename().string().starts_with('.');
}

// Why the open `fd` cannot be read as a file, or "" when it can; then `length` is its size.
std::string RegularFileProblem(int fd, std::uint64_t& length) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return ErrnoReason(errno, ReasonSubject::File);
  if (!S_ISREG(info.st_mode)) return "düzenli bir dosya değil";
  length = static_cast<std::uint64_t>(info.st_size);
  return {};
}

template <typename File>
OpenResult<File> Failed(std::string_view failure, std::string_view file, std::string_view reason) {
  return {nullptr, FileError(failure, file, reason), 0};
}

template <typename File>
OpenResult<File> FailedWith(std::string_view failure, std::string_view file, int error) {
  return {nullptr, FileError(failure, file, ErrnoReason(error, ReasonSubject::File)), error};
}

}  // namespace

PosixFileAccess::PosixFileAccess(const std::string& directory)
    : directory_(directory), directoryFd_(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
  if (!directoryFd_.valid()) directoryError_ = errno;
}

bool PosixFileAccess::Exists(const std::string& path) {
  struct stat info {};
  return !IsHiddenName(path) && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool PosixFileAccess::IsFolder(const std::string& path) {
  struct stat info {};
  return !IsHiddenName(path) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> PosixFileAccess::FilesBelow(const std::string& folder) { return RegularFilesBelow(folder); }

OpenResult<ReadableFile> PosixFileAccess::OpenForReading(const std::string& path) {
  // Non-blocking, so that a FIFO or a device put in the file's place cannot hold the program.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return FailedWith<ReadableFile>(kOpenFailure, path, errno);
  std::uint64_t length = 0;
  if (const std::string problem = RegularFileProblem(fd.get(), length); !problem.empty()) {
    return Failed<ReadableFile>(kOpenFailure, path, problem);
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return {std::make_unique<PosixReadableFile>(std::move(fd), length), {}, 0};
}

OpenResult<WritableFile> PosixFileAccess::CreateForWriting(const std::string& name, Existing existing) {
  const std::size_t lastSeparator = name.rfind('/');
  const std::string leaf = lastSeparator == std::string::npos ? name : name.substr(lastSeparator + 1);
  if (!IsPlainName(leaf)) return Failed<WritableFile>(kCreateFailure, name, "geçersiz dosya adı");
  if (!directoryFd_.valid()) {
    const std::string reason =
        FileError("çalışma klasörü açılamadı", directory_, ErrnoReason(directoryError_, ReasonSubject::File));
    OpenResult<WritableFile> failed = Failed<WritableFile>(kCreateFailure, name, reason);
    failed.errorNumber = directoryError_;
    return failed;
  }
  if (lastSeparator == std::string::npos) return CreateIn(directoryFd_.get(), name, leaf, existing);
  int error = 0;
  const UniqueFd folder = OpenFoldersBelow(directoryFd_.get(), std::string_view(name).substr(0, lastSeparator), error);
  if (!folder.valid()) return FailedWith<WritableFile>(kCreateFailure, name, error);
  return CreateIn(folder.get(), name, leaf, existing);
}

// `leaf` in the open folder `folder`; `name` is what the user is told.
OpenResult<WritableFile> PosixFileAccess::CreateIn(int folder, const std::string& name, const std::string& leaf,
                                                   Existing existing) {
  struct stat info {};
  if (::fstatat(folder, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(info.st_mode)) {
      return Failed<WritableFile>(kCreateFailure, name, "bu adda düzenli dosya olmayan bir öğe var");
    }
    if (existing == Existing::Keep) return FailedWith<WritableFile>(kCreateFailure, name, EEXIST);
    if (::unlinkat(folder, leaf.c_str(), 0) != 0) return FailedWith<WritableFile>(kCreateFailure, name, errno);
  }
  // O_EXCL: whatever appeared under the name meanwhile (a link, a FIFO) is refused, not opened.
  const int fd = ::openat(folder, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return FailedWith<WritableFile>(kCreateFailure, name, errno);
  return {std::make_unique<PosixWritableFile>(fd), {}, 0};
}

bool PosixFileAccess::IsWorkingFile(const std::string& name, const std::string& path) {
  struct stat working {};
  struct stat other {};
  return directoryFd_.valid() &&
         ::fstatat(directoryFd_.get(), name.c_str(), &working, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::stat(path.c_str(), &other) == 0 && working.st_dev == other.st_dev &&
         working.st_ino == other.st_ino;
}
