#pragma once
// Phone numbers in the one shape the import files carry: digits grouped by
// their count, "+" for international numbers, an extension after " x".
// Nothing throws; a number that cannot be grouped comes back as received,
// with a warning text for the caller to log.

#include "utility/XString.h"

// warning is emptied first and set when the number cannot be grouped.
XString FormatPhoneNumber(const XString& text, XString& warning);
// "+country first second-third xextension", leaving out the empty parts.
XString ComposePhoneNumber(const XString& first, const XString& second, const XString& third,
                           const XString& extension, const XString& country);
// a + separator + b; the separator only when both are non-empty.
XString JoinWithSeparator(const XString& a, const XString& separator, const XString& b);
