// The parameter model of SISConfig: declaring parameters and checking the
// requirements of commands and groups.
#include "bridge/SISConfig.h"

#include "bridge/BridgeVocabulary.h"

namespace {
// The suffix that marks the key of an encoded value: addParam strips it to get the plain key, and
// findParamEncoded adds or strips it to get from one form to the other.
const QString kEncode = QStringLiteral("encode");
const QString kAddParam = QStringLiteral("SISConfig::addParam");
// The longest name a Flag parameter keeps: 15 characters pass unchanged, a name of 16 is logged
// and loses its last one.
constexpr int kFlagNameLimit = 15;
}  // namespace

// Lists the key, as a switch or as a parameter with a value, and leaves the record itself to
// setParam. The result is null when the group is not in groups_.
BridgeParam* SISConfig::addParam(const QString& group, const QString& key, const QString& name,
                                 const QString& type, const QString& help)
{
    if (type == ParamType::Switch) {
        switchKeys_.append(key);
    } else {
        paramKeys_.append(key);
    }
    if (type == ParamType::Password) {
        // remove() takes out every "encode" in the key, so "pwdencode" gives "pwd". A key that
        // comes back unchanged had none, and is only logged.
        const QString valueKey = QString(key).remove(kEncode);
        if (valueKey == key) {
            emit writeLog(4,
                          QStringLiteral("Parameter: ") + key
                              + QStringLiteral(" is a Password style parameter, but does not use 'encode' "
                                               "this means it will not be encoded."),
                          kAddParam);
        } else {
            // The plain key is listed beside the encoded one but gets no record here. Code that
            // walks paramKeys_ must therefore expect null from findParam, as foldersUsable does;
            // findParamEncoded leads from the plain key to the encoded record.
            paramKeys_.append(valueKey);
        }
    }
    QString displayName = name;
    if (type == ParamType::Flag && displayName.size() > kFlagNameLimit) {
        emit writeLog(3,
                      QStringLiteral("Parameter: ") + key + QStringLiteral(" has a paramname that is too long: ")
                          + name,
                      kAddParam);
        displayName.truncate(kFlagNameLimit);
    }
    BridgeParam* record = setParam(group, key, displayName, type, help);
    if (record) {
        // The order of declaration counts: the district must already be in paramKeys_ when the
        // school or year is added. Declared as district, school, year, the year depends on
        // district and school; without a district it depends on the school alone.
        if (paramKeys_.contains(Key::District) && (key == Key::School || key == Key::Year)) {
            record->addDependency(Key::District);
        }
        if (key == Key::Year) {
            record->addDependency(Key::School);
        }
    }
    return record;
}

// Declaring a key again in the same group changes the existing record in place, so pointers to it
// stay good and its place in the group stays the same. A new record is entered in the group's list
// and in params_ as one shared pointer, so whatever deletes it must mind both.
BridgeParam* SISConfig::setParam(const QString& group, const QString& key, const QString& name,
                                 const QString& type, const QString& help)
{
    QList<BridgeParam*>* list = groups_.value(group);
    if (list == nullptr) {
        emit writeLog(3,
                      QStringLiteral("Tried to set a parameter for a non-existant group, please contact "
                                     "Brantwell Support."),
                      QStringLiteral("SISConfig::setParam"));
        return nullptr;
    }
    for (BridgeParam* record : *list) {
        if (record->key == key) {
            record->name = name;
            record->group = group;
            record->type = type;
            record->help = help;
            return record;
        }
    }
    auto* record = new BridgeParam(key, name, group, type, help);
    list->append(record);
    params_.insert(key, record);
    return record;
}

// One call adds one alternative: all keys of a call are needed together, while separate calls
// under the same name are choices of which one is enough.
void SISConfig::addRequirement(const QString& name, const QStringList& keys)
{
    requirements_[name].append(keys);
}

// Unlike the alternatives of addRequirement, groups add up: each group named here must be
// satisfied.
void SISConfig::addGroupRequirement(const QString& name, const QString& group)
{
    groupRequirements_[name].append(group);
}

void SISConfig::addFrameworkParams()
{
    const struct {
        QString key;
        QString type;
        const char* name;
        const char* help;
    } kParams[] = {
        {Key::All, ParamType::Switch, "Extract All Data", "Extract all available data."},
        {Key::Att, ParamType::Switch, "Extract Attendance Only", "Extract only the attendance updates."},
        {Key::Demo, ParamType::Switch, "Extract Import Files Only",
         "Extract only the import files, without attendance."},
        {Key::Help, ParamType::Switch, "Help", "Show command line usage."},
        {Key::Group, ParamType::Default, "Group", "Set group."},
        {Key::ParamKey, ParamType::Default, "Param Key", "Return parameter information"},
        {Key::Path, ParamType::Folder, "TDE Folder", "Set the TDE Folder"},
        {Key::LogPath, ParamType::Folder, "Log Folder", "Set the Log Folder"},
        {Key::Log, ParamType::Default, "Log", "Set the logging style."},
        {Key::Validate, ParamType::Default, "Validate", "Validate command line interface features."},
        {Key::InactiveDate, ParamType::Default, "Inactive Date",
         "Include Inactive Staff and Students after this date."},
    };
    for (const auto& param : kParams) {
        addParam(Key::Global, param.key, QString::fromLatin1(param.name), param.type,
                 QString::fromLatin1(param.help));
    }
    // Two calls, so a group or a param key is enough; one call with both keys would demand both.
    addRequirement(Key::Params, {Key::Group});
    addRequirement(Key::Params, {Key::ParamKey});
    addRequirement(Key::Test, {Key::Group});
    addRequirement(Key::Run, {Key::Path});
    addGroupRequirement(Key::Run, Key::Connection);
    addGroupRequirement(Key::Run, Key::School);
}

// Returns 0 when the requirements are met and 1 when not. Groups come first and are looked up by
// the same function, so a group may require further groups, but must never lead back to itself.
// The first group that fails ends the check.
int SISConfig::checkRequirements(const QString& name)
{
    for (const QString& group : groupRequirements_.value(name)) {
        if (group.isEmpty()) {
            continue;
        }
        const int result = checkRequirements(group);
        if (result != 0) {
            return result;
        }
    }
    const QList<QStringList> alternatives = requirements_.value(name);
    for (const QStringList& keys : alternatives) {
        // The count goes on after the first blank key so that each one in the alternative is
        // reported. With only the param key given, "params" reports the group, then passes on its
        // second alternative; the report already emitted is not taken back.
        int missing = 0;
        for (const QString& key : keys) {
            missing += checkParamValue(key);
        }
        if (missing == 0) {
            return 0;
        }
    }
    // A name without alternatives of its own asks for nothing beyond its groups, which have passed
    // by now.
    if (alternatives.isEmpty()) {
        return 0;
    }
    const QString missing = QStringLiteral("Required parameter missing.");
    // The first refusal stands, so the text checkParamValue stored, which can name the parameter,
    // is not replaced by this general one.
    if (optionRefusal_.isEmpty()) {
        optionRefusal_ = missing;
    }
    // Emitted after the missing reports, because SISMessageWriter holds those until a warning or
    // an error arrives.
    emit writeWarning(name, missing);
    return 1;
}

// Returns 1 for a blank value and 0 otherwise, so that callers can add the results up. An empty
// key asks for nothing and counts as present.
int SISConfig::checkParamValue(const QString& key)
{
    if (key.isEmpty() || !values_.value(key).isEmpty()) {
        return 0;
    }
    static const QString kMissing = QStringLiteral(" missing or blank.");
    QString shownKey = key;
    QString text = QStringLiteral("Missing or blank.");
    // A key with its own record is reported as it is. A plain key known only through its encoded
    // form is reported under the declared key: "pwd" is shown as "pwdencode" if only that was
    // declared.
    if (const BridgeParam* record = findParam(key)) {
        text = record->name + kMissing;
    } else if (const BridgeParam* encoded = findParamEncoded(key)) {
        shownKey = encoded->key;
        text = encoded->name + kMissing;
    }
    if (optionRefusal_.isEmpty()) {
        optionRefusal_ = text;
    }
    emit writeMissing(shownKey, text);
    return 1;
}

// Checks all keys even after a blank one, so each gets its report; the result is 0 or 1, not a
// count.
int SISConfig::checkDependencies(const QStringList& keys)
{
    int result = 0;
    for (const QString& key : keys) {
        const int check = checkParamValue(key);
        if (check != 0) {
            result = check;
        }
    }
    return result;
}

BridgeParam* SISConfig::findParam(const QString& key) const
{
    return params_.value(key);
}

// Tries the key itself, then with "encode" added, then with it removed, so either form finds the
// record whichever was declared. Null when none of them has one.
BridgeParam* SISConfig::findParamEncoded(const QString& key) const
{
    if (BridgeParam* record = findParam(key)) {
        return record;
    }
    if (BridgeParam* record = findParam(key + kEncode)) {
        return record;
    }
    return findParam(QString(key).remove(kEncode));
}

// Hands out the live list, not a copy, or null for an unknown group.
QList<BridgeParam*>* SISConfig::groupParams(const QString& group)
{
    return groups_.value(group);
}

// The index counts the switches in the order addParam listed them and must be within switchKeys_.
// A switch not touched before gets its entry, false, on this access.
bool& SISConfig::switchValueRef(int index)
{
    return switches_[switchKeys_.at(index)];
}
