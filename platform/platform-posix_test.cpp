#include <gtest/gtest.h>

#include "installer/testing/script_harness.h"
#include "platform/platform.h"
