#pragma once

#include <string>

#include "ports/result.h"

// The rules by which a file is refused before the system is asked, as a Refused failure's detail.
inline constexpr char kNotRegularFile[] = "not a regular file";
inline constexpr char kNotPlainName[] = "not a plain name";
inline constexpr char kSomethingElseHasTheName[] = "something else than a regular file has the name";

// Why `failure` of a file operation happened, in Turkish: the system's reason for its errno, or the
// rule that refused it. A system failure whose detail is set happened on the working folder named
// there, not on the file itself.
std::string FileFailureReason(const Failure& failure);
