/*
 * Checks SignalCancelInstall first with no event present, then with one the test creates in the
 * installer's place.
 */
#include "presetup/cancel_event.h"

#include <gtest/gtest.h>

#include "platform/objects.h"
#include "testing/temp_machine.h"

namespace {

TEST(CancelEvent, SetsTheInstallersEventAndNeverCreatesOne) {
  testing_support::TempMachine machine;
  EXPECT_FALSE(SignalCancelInstall()) << "no installer made the event";
  platform::NamedObject probe;
  EXPECT_FALSE(platform::OpenEvent(kCancelInstallEventName, probe)) << "the event was created";

  platform::NamedObject event;
  bool existed = true;
  ASSERT_TRUE(platform::CreateEvent(kCancelInstallEventName, false, event, existed));
  // The event must start unset, or the last check would pass without SignalCancelInstall doing
  // anything.
  EXPECT_FALSE(event.IsSignalled());
  EXPECT_TRUE(SignalCancelInstall());
  EXPECT_TRUE(event.IsSignalled());
}

}  // namespace
