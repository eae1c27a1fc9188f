// An empty unit: the targets that only carry a precompiled header for others.

