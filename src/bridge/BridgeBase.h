#pragma once
// BridgeBase makes the framework this extractor: its identity, the
// "connection" and "school" parameters with their requirements, the group
// tests and the pick lists, all answered through the extraction engine.

#include "bridge/SISConfig.h"

class ExpEngine;

class BridgeBase : public SISConfig {
public:
    // With no engine given, the framework creates the real one; tests pass a
    // double.
    explicit BridgeBase(ExpEngine* engine = nullptr);
    ~BridgeBase() override;

protected:
    int testGroup(QString group, QString& message) override;
    int commandDefaults() override;
    int loadDistrictList(QString key) override;
    int loadSchoolList(QString key) override;
    int loadYearList(QString key) override;
    void readSchoolConf(const QDomElement& school) override;

    void addConnectionParam(const QString& key, const QString& name, const QString& type, const QString& help);
    void addSchoolParam(const QString& key, const QString& name, const QString& type, const QString& help);

private:
    ExpEngine* engine() const;
};
