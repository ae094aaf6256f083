/*
 * Builds the Turkish sentences for a port that cannot be opened, and pairs each with its errno so
 * that a LinkError carries both.
 */
#include "serial/link_error_text.h"

#include <cerrno>

#include "posix/errno_reason.h"

namespace {

constexpr std::string_view kDialoutHint =
    " Seri portları kullanmak için kullanıcınızı dialout grubuna ekleyin "
    "(sudo adduser $USER dialout), sonra oturumu kapatıp yeniden açın.";

bool IsPermissionError(int error) { return error == EACCES || error == EPERM; }

}  // namespace

std::string OpenFailure(std::string_view device, int error) {
  std::string text = "Seri port açılamadı: " + std::string(device) + ": " + ErrnoReason(error, ReasonSubject::Device) + ".";
  // The hint opens with a space because it follows a finished sentence; other errors end without
  // it.
  if (IsPermissionError(error)) text += kDialoutHint;
  return text;
}

std::string BusyFailure(std::string_view device, std::string_view holder) {
  std::string text = "Seri port açılamadı: " + std::string(device) + ": " + ErrnoReason(EBUSY, ReasonSubject::Device);
  // The full stop is added after the bracketed holder, so an empty holder leaves neither brackets
  // nor a gap.
  if (!holder.empty()) text += " (" + std::string(holder) + ")";
  return text + ".";
}

LinkError OpenError(std::string_view device, int error) { return {error, OpenFailure(device, error)}; }

LinkError BusyError(std::string_view device, std::string_view holder) {
  return {EBUSY, BusyFailure(device, holder)};
}
