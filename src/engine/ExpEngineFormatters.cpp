// ExpEngine: the column formatters several export families share: notes
// with their user fields, and the older layout's phone numbers kept as area
// code, number and extension.
#include "engine/ExpEngine.h"

XString ExpEngine::FormatNoteWithUserFields()
{
    XString note = FormatNoLineBreaks();
    for (ODBCField* userField : userFieldRefs) {
        note = JoinNonEmpty(note, "; ", GetFieldText(userField));
    }
    return note;
}

XString ExpEngine::FormatPhone_old()
{
    return MakePhoneNumber(GetFieldString(areaCodeField), FormatText(), GetFieldString(extensionField));
}

XString ExpEngine::FormatEmergencyPhone_old()
{
    return MakePhoneNumber(GetFieldString(emergencyAreaCodeField), GetFieldString(emergencyPhoneField),
                           GetFieldString(emergencyExtensionField));
}

XString ExpEngine::FormatCellPhone_old()
{
    return MakePhoneNumber(GetFieldString(cellAreaCodeField), GetFieldString(cellPhoneField),
                           GetFieldString(cellExtensionField));
}
