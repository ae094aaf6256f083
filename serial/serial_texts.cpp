/*
 * Turns a Failure into one Turkish sentence for the user. The public functions put the device or
 * cable first and let the helpers above them pick the reason: from the failure's kind, then from
 * its detail or errno. What detail holds depends on the kind: a rate, a process id or the name of
 * a broken rule. The notices at the end describe links that go on working.
 */
#include "serial/serial_texts.h"

#include <cerrno>

#include "posix/errno_reason.h"
#include "serial/cable_rendezvous.h"

namespace {

constexpr std::string_view kDialoutHint =
    " Seri portları kullanmak için kullanıcınızı dialout grubuna ekleyin "
    "(sudo adduser $USER dialout), sonra oturumu kapatıp yeniden açın.";

// Either errno can stand for missing rights on the device, so both earn the dialout hint.
bool IsPermissionError(int error) { return error == EACCES || error == EPERM; }

std::string RateOf(std::string_view device, int baud) {
  return std::string(device) + ", " + std::to_string(baud) + " baud";
}

// EINVAL is what a driver answers for a rate it has no divisor for; that it is not a serial port at
// all was found when the port was opened.
std::string RateRefusalReason(const Failure& failure) {
  // No errno means the call went through but the driver's rate was too far off; detail then holds
  // that rate as digits.
  if (failure.errorNumber == 0) return "sürücü " + failure.detail + " baud ayarladı";
  if (failure.errorNumber == EINVAL) return "sürücü bu hızı kabul etmiyor";
  return ErrnoReason(failure.errorNumber, ReasonSubject::Device);
}

// A lock file names the process that holds the port.
std::string HolderOf(const Failure& failure) {
  // A port found busy through flock comes with no process id, so the text ends without brackets.
  if (failure.detail.empty()) return {};
  return " (süreç " + failure.detail + ", kilit dosyası " + failure.subject + ")";
}

std::string CableRefusalReason(const Failure& failure) {
  // Both rules arrive as kind Refused, so only the detail text tells them apart; a refusal
  // matching neither falls through to its errno.
  if (failure.kind == Failure::Kind::Refused && failure.detail == CableRendezvous::kPrivateFolderRule) {
    return "klasör yalnızca bu kullanıcıya açık olmalı (sahibi siz, izinleri 0700)";
  }
  if (failure.kind == Failure::Kind::Refused && failure.detail == CableRendezvous::kSameUserRule) {
    return "karşı uç başka bir kullanıcının programı";
  }
  return ErrnoReason(failure.errorNumber, ReasonSubject::Device);
}

}  // namespace

std::string PortFailureText(std::string_view device, int baud, const Failure& failure) {
  // Goes first because the port did open and only its rate failed, so the prefix below would be
  // untrue.
  if (failure.kind == Failure::Kind::Rate) return LineRateFailureText(device, baud, failure);
  const std::string prefix = "Seri port açılamadı: " + std::string(device) + ": ";
  if (failure.kind == Failure::Kind::Busy) {
    // For a busy port the subject may be the lock file's path, hence the device is named from the
    // parameter.
    return prefix + ErrnoReason(EBUSY, ReasonSubject::Device) + HolderOf(failure) + ".";
  }
  std::string text = prefix + ErrnoReason(failure.errorNumber, ReasonSubject::Device) + ".";
  if (IsPermissionError(failure.errorNumber)) text += kDialoutHint;
  return text;
}

std::string LineRateFailureText(std::string_view device, int baud, const Failure& failure) {
  return "Seri port hızı ayarlanamadı: " + RateOf(device, baud) + ": " + RateRefusalReason(failure) + ".";
}

std::string CableFailureText(std::string_view name, const Failure& failure) {
  const std::string quoted = "\"" + std::string(name) + "\"";
  // Tested before the prefix is built, since a bad name gets a sentence of its own that states the
  // whole rule.
  if (failure.kind == Failure::Kind::Refused && failure.detail == CableRendezvous::kNameRule) {
    return "Sanal kablo adı geçersiz: " + quoted + " (boş olmamalı, \"/\" içermemeli, \".\" ile " +
           "başlamamalı, en çok " + std::to_string(CableRendezvous::kLongestName) + " karakter olmalı).";
  }
  const std::string prefix = "Sanal kablo " + quoted + " açılamadı: ";
  // Here busy means both ends are taken, so no errno reason is looked up.
  if (failure.kind == Failure::Kind::Busy) return prefix + "iki ucu da başka programlara bağlı.";
  return prefix + failure.subject + ": " + CableRefusalReason(failure) + ".";
}

std::string RoundedRateNotice(std::string_view device, int asked, int set) {
  return RateOf(device, asked) + " istendi; sürücü " + std::to_string(set) + " baud ayarladı.";
}

std::string LowLatencyRefusedNotice(std::string_view device, int error) {
  return std::string(device) + ": düşük gecikme kipi açılamadı (" + ErrnoReason(error, ReasonSubject::Device) +
         "); gelen baytlar gecikmeli ve toplu gelebilir.";
}
