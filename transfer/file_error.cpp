#include "transfer/file_error.h"

#include <cerrno>
#include <cstring>

std::string FileError(std::string_view failure, std::string_view file, std::string_view reason) {
  std::string text{failure};
  text += " {";
  text += file;
  text += "}: ";
  text += reason;
  return text;
}

std::string FileReason(int error) {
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
    default:
      return std::strerror(error);
  }
}
