/*
 * Turns an errno into a Turkish phrase by scanning a constant table whose rows pair the error with
 * a wording for files and an optional one for devices. The lookup picks the row by error number
 * first and the column by subject second, falling back to the file wording and, for an error
 * without a row, to the bare number. It keeps no state that changes, so calls depend on nothing
 * but their arguments.
 */
#include "posix/errno_reason.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

namespace {

struct Reason {
  int error;
  // Must not be empty: it is also the fallback for devices, and nothing replaces it.
  std::string_view file;
  std::string_view device;  // empty where a device's reason reads as a file's
};

// EWOULDBLOCK is EAGAIN on Linux: a port gives it when another program holds the lock.
constexpr std::array kReasons = {
    Reason{ENOENT, "böyle bir dosya ya da klasör yok", "böyle bir aygıt yok"},
    Reason{ENODEV, "aygıt yok", "böyle bir aygıt yok"},
    Reason{ENXIO, "aygıt yok", "böyle bir aygıt yok"},
    Reason{EACCES, "erişim izni yok", ""},
    Reason{EPERM, "erişim izni yok", ""},
    Reason{EBUSY, "dosya başka bir program tarafından kullanılıyor",
           "aygıt başka bir program tarafından kullanılıyor"},
    Reason{ETXTBSY, "dosya başka bir program tarafından kullanılıyor", ""},
    Reason{EAGAIN, "işlem yarıda kesildi", "aygıt başka bir program tarafından kullanılıyor"},
    Reason{EINTR, "işlem yarıda kesildi", ""},
    Reason{ENOTTY, "bu bir aygıt değil", "bu aygıt bir seri port değil"},
    Reason{EINVAL, "dosya sistemi bu adı ya da işlemi kabul etmiyor", "bu aygıt bir seri port değil"},
    Reason{EIO, "giriş/çıkış hatası", ""},
    Reason{EISDIR, "bu bir klasör", "bu bir klasör, aygıt değil"},
    Reason{EEXIST, "bu adda bir öğe var", ""},
    Reason{ELOOP, "sembolik bağlantı izlenmez", ""},
    Reason{ENOSPC, "diskte yer kalmadı", ""},
    Reason{EDQUOT, "diskte yer kalmadı", ""},
    Reason{EFBIG, "dosya izin verilen boyutu aştı", ""},
    Reason{EROFS, "dosya sistemi salt okunur", ""},
    Reason{ENAMETOOLONG, "dosya adı çok uzun", ""},
    Reason{ENOTDIR, "yolun bir parçası klasör değil", ""},
    Reason{EMFILE, "açık dosya sayısı sınıra ulaştı", ""},
    Reason{ENFILE, "açık dosya sayısı sınıra ulaştı", ""},
    Reason{ENOMEM, "bellek yetmedi", ""},
    Reason{EOVERFLOW, "dosya bu işlem için çok büyük", ""},
    Reason{EMLINK, "bağlantı sayısı sınıra ulaştı", ""},
    Reason{EOPNOTSUPP, "dosya sistemi bu işlemi desteklemiyor", ""},
    Reason{EBADF, "dosya açık değil", ""},
    Reason{ESTALE, "ağ dosya sistemindeki dosya artık geçerli değil", ""},
    Reason{EPIPE, "karşı uç kapandı", ""},
};

}  // namespace

std::string ErrnoReason(int error, ReasonSubject subject) {
  // The first matching row wins, so a second row for the same number, such as EWOULDBLOCK beside
  // EAGAIN, would never be reached.
  const auto* found = std::find_if(kReasons.begin(), kReasons.end(),
                                   [error](const Reason& reason) { return reason.error == error; });
  if (found == kReasons.end()) return "sistem hatası " + std::to_string(error);
  // EAGAIN on a device gives the device's own text about another program; EACCES on a device has
  // an empty one and gives "erişim izni yok" from the file column.
  const bool deviceOwn = subject == ReasonSubject::Device && !found->device.empty();
  return std::string(deviceOwn ? found->device : found->file);
}
