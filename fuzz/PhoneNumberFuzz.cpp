// The phone-number formatter on any text a database may hold (the input up
// to its first NUL, as the field reader delivers it).
// Checks: a number that cannot be grouped comes back as received, with a
// warning naming it; a grouped one holds the digits of the number part in
// their order, 7 to 14 of them, with only the grouping's '+', ' ' and '-'
// between; formatting a national number formatted with a numeric extension
// (or none) changes nothing.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "utility/XString.h"
#include "writer/PhoneNumber.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Digits(const std::string& text)
{
    std::string digits;
    for (const char c : text) {
        if (IsDigit(c)) {
            digits += c;
        }
    }
    return digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const XString text(input.c_str());
    XString warning("stale");
    const XString formatted = FormatPhoneNumber(text, warning);

    if (warning.Length() > 0) {
        fuzz::Require(formatted == text, "a number that cannot be grouped did not come back as received");
        fuzz::Require(std::strstr(warning.CStr(), text.CStr()) != nullptr, "the warning does not name the number");
        return 0;
    }
    if (text.Length() == 0) {
        fuzz::Require(formatted.Length() == 0, "an empty number came back as text");
        return 0;
    }
    const std::string result(formatted.CStr());
    const std::size_t extensionAt = result.find(" x");
    const std::string number = result.substr(0, extensionAt);
    const std::string digits = Digits(number);
    fuzz::Require(digits.size() >= 7 && digits.size() <= 14, "a grouped number has too few or too many digits");
    for (const char c : number) {
        fuzz::Require(IsDigit(c) || c == '+' || c == ' ' || c == '-', "a grouped number holds a stray character");
    }
    fuzz::Require(Digits(input).compare(0, digits.size(), digits) == 0,
                  "a grouped number lost or reordered the digits it was given");

    // A national number with a numeric extension (or none) is in its final
    // shape; the "+" of an international one is not read back, by design.
    const std::string extension = extensionAt == std::string::npos ? std::string() : result.substr(extensionAt + 2);
    if (Digits(extension) != extension || number.find('+') != std::string::npos) {
        return 0;
    }
    XString again("stale");
    fuzz::Require(FormatPhoneNumber(formatted, again) == formatted && again.Length() == 0,
                  "formatting a formatted number changed it");
    return 0;
}
