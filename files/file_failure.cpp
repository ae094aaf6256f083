/*
 * Turns a failure into Turkish text by its kind: a system failure goes through its errno, any
 * other through its rule text.
 */
#include "files/file_failure.h"

#include <string_view>

#include "files/file_error.h"
#include "posix/errno_reason.h"

namespace {

std::string RuleReason(std::string_view rule) {
  if (rule == kNotRegularFile) return "düzenli bir dosya değil";
  if (rule == kNotPlainName) return "geçersiz dosya adı";
  if (rule == kSomethingElseHasTheName) return "bu adda düzenli dosya olmayan bir öğe var";
  // A detail that matches none of the rules is returned unchanged, untranslated.
  return std::string(rule);
}

}  // namespace

std::string FileFailureReason(const Failure& failure) {
  if (failure.kind != Failure::Kind::System) return RuleReason(failure.detail);
  const std::string reason = ErrnoReason(failure.errorNumber, ReasonSubject::File);
  return failure.detail.empty() ? reason : FileError("çalışma klasörü açılamadı", failure.detail, reason);
}
