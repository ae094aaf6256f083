#pragma once

#include <string>

// What a failed system call was refused on: the same errno reads differently for a serial device
// ("böyle bir aygıt yok") than for a file of the working folder ("böyle bir dosya ya da klasör yok").
enum class ReasonSubject { File, Device };

// Why a system call failed, in Turkish, for the user's eyes: one table for every errno that opening,
// locking, setting up, reading or writing a port or a file can give on Linux; "sistem hatası N" for
// one it does not know.
std::string ErrnoReason(int error, ReasonSubject subject);
