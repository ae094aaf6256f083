/*
 * Runs the link's Dispatch from Qt's event loop; the link must outlive the driver.
 */
#include "app/link_driver.h"

#include "serial/polled_link.h"

LinkDriver::LinkDriver(PolledLink& link) : link_(link), notifier_(link.readyDescriptor(), QSocketNotifier::Read) {
  connect(&notifier_, &QSocketNotifier::activated, this, [this] { link_.Dispatch(); });
}
