// Precompiled for the engine above its bottom layer, the tools and the
// tests: core.h and the database layer's interface.
#pragma once

#include "pch/core.h"

#include "engine/db/Database.h"
