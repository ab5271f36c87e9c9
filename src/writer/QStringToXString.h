#pragma once
// Hands framework text to the 8-bit side: one byte per character, the
// Latin-1 code, '?' for a character outside Latin-1.

#include <QString>

#include "utility/XString.h"

XString QStringToXString(const QString& text);
