// A test fixture that runs each test under UTC; UseZone switches to another zone for the rest of
// the test. The zone the process had before is restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/tz_guard.h"

class ZoneTest : public ::testing::Test {
  protected:
    void UseZone(const char* zone) { zone_.Use(zone); }

  private:
    TzGuard zone_{"UTC0"};
};
