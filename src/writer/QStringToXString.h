#pragma once
// Hands framework text to the 8-bit side.

#include <QString>

#include "utility/XString.h"

// One byte per character, the Latin-1 code, '?' for a character outside
// Latin-1.
XString QStringToXString(const QString& text);

// The text in Windows-1252, '?' for a character the code page lacks; false
// when there was one. A name that must reach the system again as it came
// (a folder) is only usable when this answers true.
bool QStringToCp1252(const QString& text, XString& out);
