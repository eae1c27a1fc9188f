// Precompiled for the tests of the engine and the tools.
#pragma once

#include "pch/engine.h"

#include <QtTest>
