/*
 * Turns a free-form phone number into digits grouped by their count. FormatPhoneNumber strips the
 * usual punctuation, cuts off the extension, groups the remaining digits and joins the extension
 * on again, so "(555) 123-4567 ext 12" becomes "555 123-4567 x12". ComposePhoneNumber builds the
 * same kind of text from separate parts and does not check them. Both leave the separators to
 * JoinWithSeparator, so an empty part leaves no stray one.
 */
#include "writer/PhoneNumber.h"

#include <cstring>
#include <initializer_list>

namespace {

// Removes the first extension marker found ("ext", "Ext", then "x") and what
// follows it from number; returns what followed it.
XString CutExtension(XString& number)
{
    // "ext" is tried before "x": the other way round, "5551234ext12" would be cut at the x into
    // "5551234e" and "t12".
    for (const char* marker : {"ext", "Ext", "x"}) {
        const char* hit = std::strstr(number.CStr(), marker);
        if (hit == nullptr) {
            continue;
        }
        const int at = static_cast<int>(hit - number.CStr());
        const XString tail = number.Mid(at);
        const XString extension = number.Mid(at + static_cast<int>(std::strlen(marker)));
        // The tail starts at the first marker and runs to the end, so it can match nowhere else in
        // the number.
        number.RemoveAll(tail.CStr());
        return extension;
    }
    return XString();
}

// Inserts text at each position, given from the right.
void InsertAt(XString& number, std::initializer_list<int> positions, const char* text)
{
    // Positions must come in descending order, since an insertion shifts what stands to its right.
    for (int position : positions) {
        number.Insert(position, text);
    }
}

bool Group(XString& number)
{
    if (number.Length() == 0 || !number.IsDigits()) {
        return false;
    }
    const int length = number.Length();
    switch (length) {
    case 7:
        InsertAt(number, {3}, "-");
        return true;
    case 8:
    case 9:
        return true;
    case 10:
        InsertAt(number, {6}, "-");
        InsertAt(number, {3}, " ");
        return true;
    case 11:
        InsertAt(number, {7, 4, 1}, "-");
        InsertAt(number, {0}, "+");
        return true;
    case 12:
    case 13:
    case 14:
        // The last ten digits are grouped and what precedes them stays together: 445551234567
        // becomes +44 555 123-4567.
        InsertAt(number, {length - 4}, "-");
        InsertAt(number, {length - 7, length - 10}, " ");
        InsertAt(number, {0}, "+");
        return true;
    default:
        return false;
    }
}

}  // namespace

XString FormatPhoneNumber(const XString& text, XString& warning)
{
    warning = "";
    if (text.Length() == 0) {
        return XString();
    }
    XString number(text);
    // Other characters, such as dots, stay in and make Group refuse the number.
    number.RemoveChars("() -");
    const XString extension = CutExtension(number);
    if (!Group(number)) {
        warning = "Phone number: ";
        warning += text;
        warning += ", cannot parse into right format.  This means that the phone number in your database is not "
                   "in phone number format.";
        // The text still holds its own extension: appending it again would
        // double it ("Fax 5551234 x5551234").
        return text;
    }
    return JoinWithSeparator(number, " x", extension);
}

XString ComposePhoneNumber(const XString& first, const XString& second, const XString& third,
                           const XString& extension, const XString& country)
{
    XString result;
    if (country.Length() > 0) {
        result = "+";
        result += country;
    }
    result = JoinWithSeparator(result, " ", first);
    result = JoinWithSeparator(result, " ", second);
    result = JoinWithSeparator(result, "-", third);
    return JoinWithSeparator(result, " x", extension);
}

XString JoinWithSeparator(const XString& a, const XString& separator, const XString& b)
{
    if (b.Length() == 0) {
        return a;
    }
    if (a.Length() == 0) {
        return b;
    }
    return a + separator + b;
}
