#pragma once
// The host sends passwords scrambled as pairs of letters from a 16-letter
// alphabet, one pair per byte (high nibble first). The alphabet is a build
// setting shared with the host's encoder.

#include <QString>

// The letter's position in the alphabet (0 to 15); 3 for any other
// character; -1 for NUL.
int LetterValue(char letter);
// Decodes pairs of letters into Latin-1 characters. A character beyond
// Latin-1 counts as NUL; an odd last letter pairs with a NUL.
QString LetterPairDecode(const QString& encoded);
// True when the text is whole pairs of letters of the alphabet, none of them
// a NUL byte: the only form the host's encoder makes of a password; anything
// else decodes into garbage or a password cut short.
bool IsLetterPairEncoded(const QString& encoded);
