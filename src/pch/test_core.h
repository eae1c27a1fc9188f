// Precompiled for the tests of the bottom engine layer.
#pragma once

#include "pch/core.h"

#include <QtTest>
