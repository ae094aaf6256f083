#pragma once

#include <memory>

#include "app/options.h"
#include "serial/polled_link.h"

// The link the command line names: a virtual cable, or a serial port (by default /dev/ttyS0).
std::unique_ptr<PolledLink> MakeLink(const Options& options);
