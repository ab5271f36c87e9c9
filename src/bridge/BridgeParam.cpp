#include "bridge/BridgeParam.h"

BridgeParam::BridgeParam(const QString& paramKey, const QString& paramName, const QString& paramGroup,
                         const QString& paramType, const QString& paramHelp)
    : key(paramKey), name(paramName), group(paramGroup), type(paramType), help(paramHelp)
{
    dependencies.insert(QString(), QString());
}

void BridgeParam::deleteAll(QList<BridgeParam*>& records)
{
    qDeleteAll(records);
    records.clear();
}
