#pragma once
// The points of a sweep (the calls a run is killed at, the reads it fails
// at) that one case of the sweep takes. Every point costs whole runs, so the
// default suite takes a spread of them and scripts/sweep-faults every one
// (KORVADEL_FAULT_SWEEP=all; =N takes a spread of N). A sweep is split into
// parts, each a case of its own, so that the shards of a test program share
// it out.

#include <cstddef>
#include <string>
#include <vector>

// True under KORVADEL_FAULT_SWEEP=all: the full sweep takes every point,
// and every row of a table of cases on each driver, where the default suite
// leaves a driver out of the rows it takes no part in.
bool FullSweep();

// True under KORVADEL_FAULT_SWEEP (every point, or a spread of N): the sweep
// may take more points than the default suite's spread.
bool SweepWidened();

// Of `points` points, those part `part` of `parts` takes (numbered from 0):
// every point, or a spread of `spread` (of N under KORVADEL_FAULT_SWEEP=N,
// at least `parts`) evenly over them, dealt to the parts in turn.
std::vector<std::size_t> SweptPoints(std::size_t points, std::size_t spread, int part, int parts);

// The same over points of kinds (one per point, in order): a spread also
// takes the first and the last of each stretch of points of one kind, so
// that every kind of point, and both ends of each stretch, is swept.
std::vector<std::size_t> SweptPoints(const std::vector<std::string>& kinds, std::size_t spread, int part,
                                     int parts);
