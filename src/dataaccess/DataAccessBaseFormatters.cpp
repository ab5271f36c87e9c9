// The column value formatters of DataAccessBase.
#include "dataaccess/DataAccessBase.h"

#include <climits>
#include <initializer_list>

#include "writer/PhoneNumber.h"

namespace {

// "%d" texts fit in 20 characters; "%f" texts are cut after 299.
constexpr int kIntTextSize = 20;
// Long enough for any float, which has at most 39 digits before the point. Only a huge double,
// with up to 309 such digits, reaches the cut.
constexpr int kFloatTextSize = 300;

XString IntText(int value)
{
    XString text;
    text.Format(kIntTextSize, "%d", value);
    return text;
}

XString FixedText(double value, const char* format)
{
    XString text;
    text.Format(kFloatTextSize, format, value);
    return text;
}

// Swaps characters in place one for one, so the length stays the same and a "\r\n" pair becomes
// two blanks.
void BlankLineBreaks(XString& text, bool tabsToo)
{
    for (char* p = text.Buffer(); *p != '\0'; ++p) {
        if (*p == '\r' || *p == '\n' || (tabsToo && *p == '\t')) {
            *p = ' ';
        }
    }
}

// Compares the whole text: with "0" as the blanked value, "00" and "0.00" stay as they are.
XString EmptyIfEqual(const XString& text, const char* blanked)
{
    return text == blanked ? XString() : text;
}

// The word rules of the flag formatters.
enum class Word { Empty, One, Zero, UpperX, Yes, No, Other };

// Does not trim, so callers pass text that FormatText has trimmed. "X" has its own class because
// FormatYN takes it as a yes while the one-or-zero formatters do not. Words such as "true" are
// Other.
Word ClassifyWord(const XString& text)
{
    if (text.Length() == 0) {
        return Word::Empty;
    }
    if (text == "1") {
        return Word::One;
    }
    if (text == "0") {
        return Word::Zero;
    }
    if (text == "X") {
        return Word::UpperX;
    }
    if (text.CompareNoCase("yes") == 0 || text.CompareNoCase("y") == 0) {
        return Word::Yes;
    }
    if (text.CompareNoCase("no") == 0 || text.CompareNoCase("n") == 0) {
        return Word::No;
    }
    return Word::Other;
}

// Truncates toward zero; NaN and values beyond int give INT_MIN, as the
// processor's conversion does, instead of undefined behaviour.
int TruncateToInt(double value)
{
    // Written as a negated range test because every comparison with NaN is false, which sends NaN
    // to INT_MIN too. The bounds lie one beyond int and are excluded: 2147483647.9 still cuts to
    // 2147483647, while 2147483648.0 gives INT_MIN. The check must come before the cast, which is
    // undefined for such values.
    if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

}  // namespace

// The base of most text formatters here, which adjust its result. It is virtual, so an override
// changes them all. Outside a row it gives an empty text, which they then handle like an empty
// field.
XString DataAccessBase::FormatText()
{
    if (!HasCurrentField()) {
        return XString();
    }
    XString text = GetFieldString(CurrentField());
    text.Trim();
    BlankLineBreaks(text, true);
    return text;
}

// Unlike FormatText, keeps the line breaks and tabs inside the text.
XString DataAccessBase::FormatTrimmed()
{
    if (!HasCurrentField()) {
        return XString();
    }
    XString text = GetFieldString(CurrentField());
    text.Trim();
    return text;
}

XString DataAccessBase::FormatUpper()
{
    return FormatText().ToUpper();
}

// An empty field still gives the pair of quotes, not an empty column.
XString DataAccessBase::FormatQuoted()
{
    return XString("\"") + FormatText() + "\"";
}

XString DataAccessBase::FormatNoZero()
{
    return EmptyIfEqual(FormatText(), "0");
}

XString DataAccessBase::NoZero(const XString& text)
{
    return EmptyIfEqual(text, "0");
}

XString DataAccessBase::FormatZeroAsBlank()
{
    return FormatNoZero();
}

XString DataAccessBase::FormatNoNA()
{
    return EmptyIfEqual(FormatText(), "N/A");
}

// "N/A" is emptied first so that it is not handed to the phone grouping as a number.
XString DataAccessBase::FormatPhone()
{
    return FormatPhoneText(EmptyIfEqual(FormatText(), "N/A"));
}

XString DataAccessBase::FormatNoLineBreaks()
{
    XString text = FormatText();
    // FormatText as defined here has already blanked line breaks and tabs; this pass matters when
    // an override keeps them, and it leaves tabs alone.
    BlankLineBreaks(text, false);
    return text;
}

XString DataAccessBase::FormatSingleLine()
{
    XString text = FormatText();
    BlankLineBreaks(text, true);
    return text;
}

XString DataAccessBase::SingleLine(const XString& text)
{
    XString line = text;
    BlankLineBreaks(line, true);
    return line;
}

XString DataAccessBase::FormatTwoDecimals()
{
    if (!HasCurrentField()) {
        return XString();
    }
    // Pads as well as rounds: 12.5 gives "12.50".
    return FixedText(GetFieldDouble(CurrentField()), "%.2f");
}

// Formats whatever date the field holds; FormatDateOf and FormatValidDateOf are the ones that
// blank placeholder dates.
XString DataAccessBase::FormatDate()
{
    if (!HasCurrentField()) {
        return XString();
    }
    return GetFieldDate(CurrentField()).Format(dateFormat_);
}

XString DataAccessBase::FormatDateOf(DataAccessField* field)
{
    if (field == nullptr && !HasCurrentField()) {
        return XString();
    }
    const XDate date = GetFieldDate(field != nullptr ? field : CurrentField());
    // Only this one day counts as blank here; the null date and the other placeholders go on to
    // Format. FormatValidDateOf blanks those as well.
    if (date.DayNumber() == XDate::kFirstOf1900) {
        return XString();
    }
    return date.Format(dateFormat_);
}

XString DataAccessBase::FormatDateOrBlank()
{
    return FormatDateOf(nullptr);
}

XString DataAccessBase::FormatValidDateOf(DataAccessField* field)
{
    if (field == nullptr && !HasCurrentField()) {
        return XString();
    }
    const XDate date = GetFieldDate(field != nullptr ? field : CurrentField());
    // Four day numbers stand for no date: the two placeholder days, the null date and day 0.
    switch (date.DayNumber()) {
    case XDate::kFirstOf1900:
    case XDate::kOleEpoch:
    case XDate::kNull:
    case 0:
        return XString();
    default:
        return date.Format(dateFormat_);
    }
}

XString DataAccessBase::FormatValidDate()
{
    return FormatValidDateOf(nullptr);
}

XString DataAccessBase::FormatDateNoZero()
{
    // Looks at the formatted text, not the date, so only a result of exactly "0" is blanked.
    return EmptyIfEqual(FormatDate(), "0");
}

XString DataAccessBase::FormatTime()
{
    if (!HasCurrentField()) {
        return XString();
    }
    return GetFieldTime(CurrentField()).Format(timeFormat_.CStr());
}

XString DataAccessBase::FormatDateTime()
{
    if (!HasCurrentField()) {
        return XString();
    }
    return GetFieldDateTime(CurrentField()).Format(dateTimeFormat_.CStr());
}

XString DataAccessBase::FormatSortableDateTime()
{
    if (!HasCurrentField()) {
        return XString();
    }
    return GetFieldDateTime(CurrentField()).SortableText();
}

XString DataAccessBase::FormatInt()
{
    if (!HasCurrentField()) {
        return XString();
    }
    return IntText(GetFieldInt(CurrentField()));
}

XString DataAccessBase::FormatIntNoZero()
{
    // Only the text "0" goes; a negative number is kept.
    return EmptyIfEqual(FormatInt(), "0");
}

// A given field wins over the current one. With neither, the answer is false, so FormatOneZero
// writes "0" outside a row.
bool DataAccessBase::FieldBool(DataAccessField* field)
{
    if (field == nullptr && !HasCurrentField()) {
        return false;
    }
    return GetFieldBool(field != nullptr ? field : CurrentField());
}

XString DataAccessBase::YesNo(bool value)
{
    return value ? "Yes" : "No";
}

XString DataAccessBase::FormatYesNo()
{
    // Without a binding the flag counts as false, hence "No" here and "Yes" in FormatNoYes.
    if (!HasCurrentField()) {
        return "No";
    }
    return GetFieldBool(CurrentField()) ? "Yes" : "No";
}

XString DataAccessBase::FormatNoYes()
{
    if (!HasCurrentField()) {
        return "Yes";
    }
    return GetFieldBool(CurrentField()) ? "No" : "Yes";
}

XString DataAccessBase::FormatNoYesOf(DataAccessField* field)
{
    if (field == nullptr) {
        return "Yes";
    }
    return GetFieldBool(field) ? "No" : "Yes";
}

XString DataAccessBase::YesOrBlank(bool value)
{
    return value ? "Yes" : "";
}

XString DataAccessBase::FormatYesOrBlank()
{
    if (!HasCurrentField()) {
        return XString();
    }
    return FormatYesOrBlankOf(CurrentField());
}

XString DataAccessBase::FormatYesOrBlankOf(DataAccessField* field)
{
    // No check for null is needed: GetFieldBool answers false for a null field, which gives the
    // blank.
    return GetFieldBool(field) ? "Yes" : "";
}

XString DataAccessBase::FormatOneZero()
{
    return FieldBool(nullptr) ? "1" : "0";
}

XString DataAccessBase::FormatTextAsOneZero()
{
    // Reads the field as text, so it can tell unknown from no: "Y" gives "1", "no" gives "0", and
    // an empty field, "X" or "true" gives a blank. FormatOneZero has no such third answer.
    switch (ClassifyWord(FormatText())) {
    case Word::One:
    case Word::Yes:
        return "1";
    case Word::Zero:
    case Word::No:
        return "0";
    default:
        return XString();
    }
}

// Everything but "1", "yes" and "y" is false, including "X", which FormatYN would count as a yes.
bool DataAccessBase::TextAsBool()
{
    const Word word = ClassifyWord(FormatText());
    return word == Word::One || word == Word::Yes;
}

XString DataAccessBase::FormatDoubleAsInt()
{
    if (!HasCurrentField()) {
        return XString();
    }
    // The fraction is cut, not rounded: 3.9 gives "3" and -3.9 gives "-3".
    return IntText(TruncateToInt(GetFieldDouble(CurrentField())));
}

XString DataAccessBase::FormatFloat()
{
    if (!HasCurrentField()) {
        return XString();
    }
    // "%f" writes six decimals, so 2.5 gives "2.500000".
    return FixedText(GetFieldFloat(CurrentField()), "%f");
}

XString DataAccessBase::FormatRoundedOf(DataAccessField* field)
{
    if (field == nullptr && !HasCurrentField()) {
        return XString();
    }
    // Rounds to a whole number without a decimal point: 2.6 gives "3", where FormatDoubleAsInt
    // would give "2".
    return FixedText(GetFieldFloat(field != nullptr ? field : CurrentField()), "%.0f");
}

XString DataAccessBase::FormatRounded(DataAccessField* field)
{
    return FormatRoundedOf(field);
}

// Gives the known categories one lower-case spelling, so "Athletic" becomes "athletic". Other
// texts, the empty one included, pass through as FormatText made them.
XString DataAccessBase::NormalizeCategory()
{
    const XString text = FormatText();
    for (const char* category : {"activity", "athletic", "class", "enrollment", "lunch", "transit"}) {
        if (text.CompareNoCase(category) == 0) {
            return category;
        }
    }
    return text;
}

XString DataAccessBase::PrefixGs(const XString& text)
{
    return XString("gs_") + text;
}

// The prefix is added even to an empty key, which then gives "gs_" alone.
XString DataAccessBase::FormatGsKey()
{
    return XString("gs_") + FormatText();
}

XString DataAccessBase::FormatIntOrBlank(DataAccessField* field)
{
    if (field == nullptr) {
        return XString();
    }
    // A stored 0 looks the same as a null field in the output: both are blank.
    return EmptyIfEqual(IntText(GetFieldInt(field)), "0");
}

// The widest of the word rules: a capital "X" counts as a yes, while a small "x" is unknown and
// gives a blank.
XString DataAccessBase::FormatYN()
{
    switch (ClassifyWord(FormatText())) {
    case Word::One:
    case Word::UpperX:
    case Word::Yes:
        return "Y";
    case Word::Zero:
    case Word::No:
        return "N";
    default:
        return XString();
    }
}

XString DataAccessBase::FormatYOrBlank()
{
    // A no and an unknown word both end as a blank, so the output no longer tells them apart.
    return EmptyIfEqual(FormatYN(), "N");
}

// Asks only whether there is text, not what it says: a field holding "N" or "0" gives "Y".
XString DataAccessBase::FormatFilledYN()
{
    return FormatText().Length() != 0 ? "Y" : "N";
}

XString DataAccessBase::FormatPhoneText(const XString& text)
{
    XString warning;
    // The warning is filled by the call and stays empty when there is nothing to report, so its
    // length decides on the log line.
    XString number = FormatPhoneNumber(text, warning);
    if (warning.Length() != 0) {
        Log(7, warning, "");
    }
    return number;
}

XString DataAccessBase::MakePhoneNumber(const XString& areaCode, const XString& number, const XString& extension)
{
    // The number goes in whole as the third part, with the second left empty, because it is not
    // split here into exchange and line.
    return FormatPhoneText(ComposePhone(areaCode, "", number, extension));
}
