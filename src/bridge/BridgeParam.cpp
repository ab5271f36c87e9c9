/*
 * Builds one parameter's record and answers, from its type and key alone, where a decoded password
 * goes and whether the value is a path.
 */
#include "bridge/BridgeParam.h"

#include "bridge/BridgeVocabulary.h"

BridgeParam::BridgeParam(const QString& paramKey, const QString& paramName, const QString& paramGroup,
                         const QString& paramType, const QString& paramHelp)
    : key(paramKey), name(paramName), group(paramGroup), type(paramType), help(paramHelp)
{
    dependencies.insert(QString(), QString());
}

void BridgeParam::deleteAll(QList<BridgeParam*>& records)
{
    // Deleting leaves dangling pointers in the list, so it is emptied at once.
    qDeleteAll(records);
    records.clear();
}

QString BridgeParam::decodedKey() const
{
    if (type != ParamType::Password) {
        return QString();
    }
    // Every "encode" goes; a password key without one, such as "pwd", gives the empty text, not
    // itself.
    const QString plain = QString(key).remove(QStringLiteral("encode"));
    return plain == key ? QString() : plain;
}

bool BridgeParam::namesPath() const
{
    return type == ParamType::Folder || type == ParamType::File;
}
