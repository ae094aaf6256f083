#pragma once

#include "files/posix_file_access.h"
#include "tests/support/fake_window.h"
#include "tests/support/no_legacy_sends.h"
#include "tests/support/stepped_timers.h"
#include "tests/support/temp_folders.h"
#include "transfer/transfer.h"

// One end's transfer tested alone, in a temporary working folder: no legacy exchange behind it, a
// window without Qt and stepped timers.
struct LoneTransfer {
  TempFolders folders;
  NoLegacySends legacy;
  FakeWindow window;
  PosixFileAccess files{folders.a().string()};
  SteppedTimers timers;
  Transfer transfer{legacy, window, window, files, timers};
};
