/*
 * Converts QString text to single bytes by two routes: Qt's Latin-1 conversion, and the XString
 * code page conversion preceded by a check that each character has a byte there.
 */
#include "writer/QStringToXString.h"

#include <algorithm>

#include <QByteArray>

#include "platform/CodePage.h"

XString QStringToXString(const QString& text)
{
    const QByteArray latin1 = text.toLatin1();
    XString result;
    result.Allocate(static_cast<int>(latin1.size()));
    std::copy(latin1.constData(), latin1.constData() + latin1.size(), result.Buffer());
    return result;
}

bool QStringToCp1252(const QString& text, XString& out)
{
    // A surrogate is half of a character beyond the code page.
    const bool whole = std::all_of(text.begin(), text.end(), [](QChar c) {
        return !c.isSurrogate() && platform::Cp1252ByteOf(c.unicode()) >= 0;
    });
    // Runs even when whole is false, so out is filled either way.
    out.FromWide(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int>(text.size()),
                 XString::kAnsiCodePage);
    return whole;
}
