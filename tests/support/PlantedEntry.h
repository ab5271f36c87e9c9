#pragma once
// What a test plants at a name the program is about to write: a symbolic
// link to a file elsewhere, a dangling link, or a FIFO. The program must
// leave the link's target as it was and never block on the FIFO. A folder
// swapped for a link while the program works in it.

#include <ostream>
#include <string>

enum class Planted { kLinkToFile, kDanglingLink, kFifo };

constexpr Planted kPlantedKinds[] = {Planted::kLinkToFile, Planted::kDanglingLink, Planted::kFifo};

// "LinkToFile", "DanglingLink" or "Fifo": for test names.
const char* PlantedName(Planted planted);
void PrintTo(Planted planted, std::ostream* os);

// Plants at name; a link leads to target, which for kLinkToFile is made
// first holding "kept". Throws std::runtime_error when it cannot.
void Plant(Planted planted, const std::string& name, const std::string& target);

// Nonfatal expectations: the target holds "kept" (kLinkToFile) or still does
// not exist (the others).
void ExpectTargetUntouched(Planted planted, const std::string& target);

// A real folder swapped for a link: the folder at name moves to aside, and a
// symbolic link to the folder target takes its place.
void SwapFolderForALink(const std::string& name, const std::string& aside, const std::string& target);
