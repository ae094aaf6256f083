/*
 * Builds the Turkish text for a failed file operation: one function joins the parts into a line,
 * the other turns an errno value into such a reason.
 */
#include "transfer/file_error.h"

#include <cerrno>

std::string FileError(std::string_view failure, std::string_view file, std::string_view reason) {
  // For failure "A", file "b.txt" and reason "c" the result is "A {b.txt}: c".
  std::string text{failure};
  text += " {";
  text += file;
  text += "}: ";
  text += reason;
  return text;
}

// Every errno that opening, creating, writing, syncing or closing a file can give on Linux.
std::string FileReason(int error) {
  // Values that call for the same words share a return. On Linux EWOULDBLOCK equals EAGAIN and
  // ENOTSUP equals EOPNOTSUPP, so adding either as its own case would not compile.
  switch (error) {
    case ENOENT:
      return "böyle bir dosya ya da klasör yok";
    case EACCES:
    case EPERM:
      return "erişim izni yok";
    case EEXIST:
      return "bu adda bir öğe var";
    case ELOOP:
      return "sembolik bağlantı izlenmez";
    case ENOSPC:
    case EDQUOT:
      return "diskte yer kalmadı";
    case EFBIG:
      return "dosya izin verilen boyutu aştı";
    case EROFS:
      return "dosya sistemi salt okunur";
    case EIO:
      return "giriş/çıkış hatası";
    case ENAMETOOLONG:
      return "dosya adı çok uzun";
    case EISDIR:
      return "bu bir klasör";
    case ENOTDIR:
      return "yolun bir parçası klasör değil";
    case EMFILE:
    case ENFILE:
      return "açık dosya sayısı sınıra ulaştı";
    case ENOMEM:
      return "bellek yetmedi";
    case EINVAL:
      return "dosya sistemi bu adı ya da işlemi kabul etmiyor";
    case ETXTBSY:
    case EBUSY:
      return "dosya başka bir program tarafından kullanılıyor";
    case EAGAIN:
    case EINTR:
      return "işlem yarıda kesildi";
    case ENXIO:
    case ENODEV:
      return "aygıt yok";
    case EOVERFLOW:
      return "dosya bu işlem için çok büyük";
    case EMLINK:
      return "bağlantı sayısı sınıra ulaştı";
    case EOPNOTSUPP:
      return "dosya sistemi bu işlemi desteklemiyor";
    case EBADF:
      return "dosya açık değil";
    case ESTALE:
      return "ağ dosya sistemindeki dosya artık geçerli değil";
    case EPIPE:
      return "karşı uç kapandı";
    default:
      // An unlisted value keeps its number, so 39 gives "sistem hatası 39".
      return "sistem hatası " + std::to_string(error);
  }
}
