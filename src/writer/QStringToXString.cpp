#include "writer/QStringToXString.h"

#include <algorithm>

#include <QByteArray>

XString QStringToXString(const QString& text)
{
    const QByteArray latin1 = text.toLatin1();
    XString result;
    result.Allocate(static_cast<int>(latin1.size()));
    std::copy(latin1.constData(), latin1.constData() + latin1.size(), result.Buffer());
    return result;
}
