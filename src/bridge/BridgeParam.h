#pragma once
// BridgeParam is one declared parameter: its key (the option name and the
// values-map key), display name, group, type, help text, the keys it depends
// on and the option texts of file and date answers. Records are owned by the
// list of their group in SISConfig.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class BridgeParam {
public:
    BridgeParam(const QString& key, const QString& name, const QString& group, const QString& type,
                const QString& help);

    // In ascending text order; the empty key, present from the start, first.
    QStringList dependencyKeys() const { return dependencies.keys(); }
    void addDependency(const QString& dependency) { dependencies.insert(dependency, QString()); }
    QStringList options() const { return optionList; }
    // For a password parameter whose key holds "encode" ("pwdencode"): the
    // key its decoded value goes under ("pwd"). Empty for any other.
    QString decodedKey() const;
    // A folder or a file: a value that names a path.
    bool namesPath() const;

    static void deleteAll(QList<BridgeParam*>& records);

    QString key;
    QString name;
    QString group;
    QString type;
    QString help;
    QMap<QString, QString> dependencies;
    QStringList optionList;
};
