/*
 * Keeps the event loop turning after a farewell, so the line can still work while the caller
 * waits.
 */
#include "app/farewell.h"

#include <QEventLoop>
#include <QTimer>

#include "session/session.h"

namespace {

constexpr std::chrono::milliseconds kLookEvery{10};

}  // namespace

void SayFarewellAndWait(Session& session) {
  session.SayFarewell();
  if (!session.farewellPending()) return;
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (!session.farewellPending()) loop.quit();
  });
  look.start(kLookEvery);
  // Whichever comes first ends the wait: a look that finds nothing pending, or this limit.
  QTimer::singleShot(kFarewellWait, &loop, &QEventLoop::quit);
  loop.exec();
}
