/*
 * Chooses the sweep points one case runs, from the sweep's size, a default spread and the
 * environment. Both SweptPoints overloads settle the extent first, then gather points in an
 * ordered set and deal that set out by position. Parts called with the same arguments and
 * environment therefore share no point and together cover the chosen set.
 */
#include "engine/support/SweptPoints.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// Every point of the sweep, or how many a spread takes.
struct Extent {
    bool every;
    std::size_t spread;
};

Extent ExtentOf(std::size_t spread, int parts)
{
    if (FullSweep()) {
        return {true, 0};
    }
    const char* sweep = std::getenv("KORVADEL_FAULT_SWEEP");
    if (sweep != nullptr) {
        // Text that is no number reads as 0, which the lower bound raises to one point per part.
        spread = std::max<std::size_t>(std::strtoul(sweep, nullptr, 10), static_cast<std::size_t>(parts));
    }
    return {false, spread};
}

// The chosen points, in order, that fall to one part.
std::vector<std::size_t> Dealt(const std::set<std::size_t>& chosen, int part, int parts)
{
    std::vector<std::size_t> dealt;
    std::size_t i = 0;
    for (const std::size_t point : chosen) {
        if (i++ % static_cast<std::size_t>(parts) == static_cast<std::size_t>(part)) {
            dealt.push_back(point);
        }
    }
    return dealt;
}

// The middle point of each of `count` equal stretches of `points`.
std::set<std::size_t> EvenSpread(std::size_t points, std::size_t count)
{
    std::set<std::size_t> chosen;
    count = std::min(count, points);
    for (std::size_t i = 0; i < count; ++i) {
        // Ten points and a count of 3 give 1, 5 and 8; a count equal to points gives each index
        // once, which the full sweep relies on.
        chosen.insert((2 * i + 1) * points / (2 * count));
    }
    return chosen;
}

}  // namespace

bool FullSweep()
{
    const char* sweep = std::getenv("KORVADEL_FAULT_SWEEP");
    return sweep != nullptr && std::string(sweep) == "all";
}

bool SweepWidened() { return std::getenv("KORVADEL_FAULT_SWEEP") != nullptr; }

std::vector<std::size_t> SweptPoints(std::size_t points, std::size_t spread, int part, int parts)
{
    const Extent extent = ExtentOf(spread, parts);
    return Dealt(EvenSpread(points, extent.every ? points : extent.spread), part, parts);
}

std::vector<std::size_t> SweptPoints(const std::vector<std::string>& kinds, std::size_t spread, int part,
                                     int parts)
{
    const Extent extent = ExtentOf(spread, parts);
    std::set<std::size_t> chosen = EvenSpread(kinds.size(), extent.every ? kinds.size() : extent.spread);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const bool starts = i == 0 || kinds[i - 1] != kinds[i];
        const bool ends = i + 1 == kinds.size() || kinds[i + 1] != kinds[i];
        // For kinds a, a, a, b this adds 0, 2 and 3; the set drops those the spread already took.
        if (starts || ends) {
            chosen.insert(i);
        }
    }
    return Dealt(chosen, part, parts);
}
