#pragma once

#include <memory>

#include "app/options.h"
#include "serial/polled_link.h"
#include "session/session.h"

// The link the command line names: a virtual cable, or a serial port (by default /dev/ttyS0).
std::unique_ptr<PolledLink> MakeLink(const Options& options);

// How the session runs on that link: the fast mode unless --legacy, timed for the link's speed.
SessionOptions SessionOptionsFor(const Options& options);
