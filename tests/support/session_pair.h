#pragma once

#include <memory>

#include "ports/file_access.h"
#include "session/session.h"
#include "tests/support/fake_window.h"
#include "tests/support/first_packets.h"
#include "tests/support/loopback_link.h"

// Two sessions on a loopback cable with fake windows, loaded and past the nickname prompt's start.
// Files go through the FileAccess given, so tests choose real files or a fake.
struct SessionEnd {
  SessionEnd(LoopbackEnd& l, FileAccess& files, const SessionOptions& options = {})
      : link(l), session(l, window, window, files, l.timers(), options) {
    link.SetEvents(&session);
    link.Record(true);
  }
  LoopbackEnd& link;
  FakeWindow window;
  Session session;
};

struct SessionPair {
  explicit SessionPair(FileAccess& filesA, FileAccess& filesB, const SessionOptions& optionsA = {},
                       const SessionOptions& optionsB = {})
      : a(cable.a(), filesA, optionsA), b(cable.b(), filesB, optionsB) {}

  // Both windows load, a first, and pump until each has received its first packet.
  void Load() {
    // Loopback ends always open.
    static_cast<void>(a.session.OnLoad());
    static_cast<void>(b.session.OnLoad());
    PumpUntilBothStarted(cable, a.session, b.session);
  }
  // Runs `count` notifications (turns, mostly).
  void Turns(std::size_t count) { cable.PumpAll(count); }

  LoopbackCable cable;
  SessionEnd a;
  SessionEnd b;
};
