#include "session/legacy_end.h"

namespace {
// Every run begins in the legacy protocol; the fast mode shows its own text once it takes over.
constexpr char kLegacyStatus[] = "Eski protokol";
}  // namespace

LegacyEnd::LegacyEnd(SerialLink& link, ChatHooks& chat, TransferHooks& transfer, Timers& timers,
                     double charactersPerSecond)
    : exchange_(state_, link, chat, transfer, timers), charactersPerSecond_(charactersPerSecond) {}

std::string LegacyEnd::Mode() const { return kLegacyStatus; }
