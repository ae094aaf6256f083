/*
 * Words the Turkish messages for a serial port that cannot be opened, with PortReason turning an
 * errno value into a bare phrase that OpenFailure and BusyFailure set after the device name and
 * close with a full stop.
 */
#include "link/link_error_text.h"

#include <cerrno>

namespace {

// Begins with a space because it is appended straight after the full stop.
constexpr std::string_view kDialoutHint =
    " Seri portları kullanmak için kullanıcınızı dialout grubuna ekleyin "
    "(sudo adduser $USER dialout), sonra oturumu kapatıp yeniden açın.";

bool IsPermissionError(int error) { return error == EACCES || error == EPERM; }

}  // namespace

std::string PortReason(int error) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "böyle bir aygıt yok";
    case EACCES:
    case EPERM:
      return "erişim izni yok";
    case EBUSY:
    // A non-blocking flock on a file locked elsewhere fails with this value, so it reads like
    // EBUSY.
    case EWOULDBLOCK:
      return "aygıt başka bir program tarafından kullanılıyor";
    case ENOTTY:
    case EINVAL:
      return "bu aygıt bir seri port değil";
    case EIO:
      return "giriş/çıkış hatası";
    case EISDIR:
      return "bu bir klasör, aygıt değil";
    default:
      return "sistem hatası " + std::to_string(error);
  }
}

std::string OpenFailure(std::string_view device, int error) {
  std::string text = "Seri port açılamadı: " + std::string(device) + ": " + PortReason(error) + ".";
  if (IsPermissionError(error)) text += kDialoutHint;
  return text;
}

std::string BusyFailure(std::string_view device, std::string_view holder) {
  std::string text = "Seri port açılamadı: " + std::string(device) + ": " + PortReason(EBUSY);
  // With no holder known, the parentheses are left out as well.
  if (!holder.empty()) text += " (" + std::string(holder) + ")";
  return text + ".";
}
