// What the test programs include most, compiled once per build
// (cmake/Kestrune.cmake): the standard library headers and GoogleTest.
#pragma once

#include "cmake/pch/Standard.h"

#include <gtest/gtest.h>
