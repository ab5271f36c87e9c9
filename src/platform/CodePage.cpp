/*
 * Converts text between Windows-1252 and UTF-8 or UTF-16 one character at a time, with a Unicode
 * code point as the step between. Both directions rest on one 32-entry table for the bytes 0x80 to
 * 0x9F: it is indexed to decode and searched to encode, so the two cannot disagree. The code keeps
 * no state, and input that cannot be converted gives '?' instead of an error.
 */
#include "platform/CodePage.h"

namespace platform {
namespace {

// Code points of the bytes 0x80 to 0x9F; every other byte maps to itself.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char kReplacement = '?';
// Lies above 0x10FFFF, the last Unicode code point, so it can never be mistaken for a decoded
// character.
constexpr char32_t kInvalid = 0xFFFFFFFF;

char Cp1252CharOf(char32_t codePoint)
{
    const int byte = Cp1252ByteOf(codePoint);
    return byte < 0 ? kReplacement : static_cast<char>(byte);
}

// Writes one to three bytes, which covers code points up to 0xFFFF. That is enough for its caller,
// whose values come from UnicodeOfCp1252 and go no higher than 0x2122. The euro sign, 0x20AC,
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i], advancing i; kInvalid for a
// malformed sequence, which then consumes exactly one byte.
char32_t NextUtf8(std::string_view text, size_t& i)
{
    // The index moves past the lead byte at once, so each failure return below has consumed just
    // that byte and decoding resumes at the next one.
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) {
        return lead;
    }
    int extra;
    char32_t cp;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return kInvalid;
    }
    // A sequence cut off by the end of the text: E2 82 as the last two bytes fails here at E2 and
    // then again at the stray 82, giving two '?'.
    if (i + extra > text.size()) {
        return kInvalid;
    }
    for (int k = 0; k < extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return kInvalid;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, such as C0 80 for zero, as well as surrogates and values beyond
    // Unicode.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return kInvalid;
    }
    i += extra;
    return cp;
}

}  // namespace

char32_t UnicodeOfCp1252(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0) {
        return kHighControls[byte - 0x80];
    }
    return byte;
}

int Cp1252ByteOf(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<int>(codePoint);
    }
    // The bytes Windows-1252 leaves unassigned are in the table as themselves, so 0x81 is found at
    // index 1 and survives a round trip.
    for (int k = 0; k < 32; ++k) {
        if (kHighControls[k] == codePoint) {
            return 0x80 + k;
        }
    }
    return -1;
}

std::string Utf8FromCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        AppendUtf8(out, UnicodeOfCp1252(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Cp1252FromUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // The loop has no step of its own because NextUtf8 advances i, by at least one byte each time.
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = NextUtf8(text, i);
        out += cp == kInvalid ? kReplacement : Cp1252CharOf(cp);
    }
    return out;
}

std::u16string Utf16FromCp1252(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const char c : text) {
        out += static_cast<char16_t>(UnicodeOfCp1252(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Cp1252FromUtf16(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A surrogate without its partner takes the other branch, finds no byte and becomes one
        // '?' too.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            ++i;  // a pair is one character, and none of them is in Windows-1252
            out += kReplacement;
        } else {
            out += Cp1252CharOf(unit);
        }
    }
    return out;
}

}  // namespace platform
