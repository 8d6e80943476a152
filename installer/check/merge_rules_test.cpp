#include <gtest/gtest.h>

#include "installer/check/check_test_support.h"
