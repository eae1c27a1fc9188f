// Precompiled for the tests of the windows.
#pragma once

#include "pch/widgets.h"

#include <QtTest>
