/*
 * Turns letter pairs into Latin-1 characters and checks whether a text consists wholly of such
 * pairs. Decoding refuses no input, so a caller that must reject a malformed text has to ask
 * IsLetterPairEncoded as well.
 */
#include "bridge/PasswordDecoder.h"

#include <cstring>

#include "bridge/BuildSettings.h"

int LetterValue(char letter)
{
    // strchr also finds the terminating NUL, so without this test NUL would get the position after
    // the last letter.
    if (letter == '\0') {
        return -1;
    }
    const char* found = std::strchr(KORVADEL_PASSWORD_ALPHABET, letter);
    return found ? static_cast<int>(found - KORVADEL_PASSWORD_ALPHABET) : 3;
}

namespace {

char LatinOrNul(const QString& text, int index)
{
    if (index >= text.size() || text.at(index).unicode() > 0xFF) {
        return '\0';
    }
    return static_cast<char>(text.at(index).unicode());
}

}  // namespace

QString LetterPairDecode(const QString& encoded)
{
    QString result;
    for (int i = 0; i < encoded.size(); i += 2) {
        // Letters at positions 4 and 1 give 4 * 16 + 1 = 65, the character A.
        const int high = LetterValue(LatinOrNul(encoded, i)) * 16;  // NUL gives -1: no shift of a negative
        const int low = LetterValue(LatinOrNul(encoded, i + 1)) & 15;
        result += QChar(static_cast<char16_t>((high + low) & 255));
    }
    return result;
}

bool IsLetterPairEncoded(const QString& encoded)
{
    if (encoded.size() % 2 != 0) {
        return false;
    }
    const auto inAlphabet = [](char letter) {
        return letter != '\0' && std::strchr(KORVADEL_PASSWORD_ALPHABET, letter) != nullptr;
    };
    for (int i = 0; i < encoded.size(); i += 2) {
        const char high = LatinOrNul(encoded, i);
        const char low = LatinOrNul(encoded, i + 1);
        // Two first letters make a NUL byte, which would end the password.
        if (!inAlphabet(high) || !inAlphabet(low) || (LetterValue(high) == 0 && LetterValue(low) == 0)) {
            return false;
        }
    }
    return true;
}
