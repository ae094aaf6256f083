#include "session/legacy_end.h"

#include "session/session_texts.h"

LegacyEnd::LegacyEnd(SerialLink& link, ChatHooks& chat, TransferHooks& transfer, Timers& timers,
                     double charactersPerSecond)
    : exchange_(state_, link, chat, transfer, timers), charactersPerSecond_(charactersPerSecond) {}

std::string LegacyEnd::Mode() const { return kLegacyStatus; }
