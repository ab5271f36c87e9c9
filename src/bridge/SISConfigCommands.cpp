// The framework's answers to the host's commands, and the log header.
#include "bridge/SISConfig.h"

#include <functional>

#include <QCoreApplication>
#include <QDir>

#include "bridge/BridgeVocabulary.h"
#include "bridge/LogManager.h"
#include "utility/XException.h"
#include "utility/XString.h"
#include "writer/TaskBase.h"

namespace {
// runGuarded and unhandledParam share this key, so both kinds of failure reach the host under one
// heading.
const QString kBridgeProblem = QStringLiteral("Bridge Problem");
}  // namespace

// When the call returns normally, its result passes through unchanged and message keeps whatever
// the call stored there. Only a throw overwrites message, so text set before the throw is lost.
int SISConfig::runGuarded(const std::function<int()>& call, QString& message)
{
    try {
        // A plain return leaves the function here; the error line below is reached only from the
        // two catch blocks.
        return call();
    } catch (const XException& e) {
        message = QString::fromLatin1(e.what());
    } catch (...) {
        message = QStringLiteral(
            "Bridge threw an uncaught exception, please contact Brantwell Software Support to fix this issue.");
    }
    emit writeError(kBridgeProblem, message);
    return 1;
}

int SISConfig::commandHelp()
{
    emitStartEnd();
    return 1;
}

int SISConfig::commandVersion()
{
    emit writeProgress(MessageTag::StartProgress, 1);
    // The path is sent with forward slashes: a program in C:\Bridge with guide.pdf as its guide
    // gives C:/Bridge/help/guide.pdf.
    const QString guide = QDir::fromNativeSeparators(QCoreApplication::applicationDirPath())
                          + QStringLiteral("/help/") + bridgeUserGuideFileName_;
    emit writeVersion(bridgeAlias_, bridgeVersion_, bridgeMinVersion_,
                      bridgeShortName_ + QStringLiteral(" (") + bridgeType_ + QStringLiteral(")"), guide);
    emit writeProgress(MessageTag::EndProgress);
    return 0;
}

// Without a parameter key this lists the parameters of a group; with one it returns that
// parameter's values, after the group requirements and then the parameter's own dependencies have
// passed. The first check to fail ends the command with its own result code.
int SISConfig::commandParams(QString& message)
{
    const QString paramKey = values_.value(Key::ParamKey);
    if (paramKey.isEmpty()) {
        const QList<BridgeParam*>* group = groupParams(values_.value(Key::Group));
        // A null list means the group is unknown. A list that exists but is empty is no error: it
        // reports a total of 0 and returns 0.
        if (group == nullptr) {
            message = QStringLiteral("No parameters for this group");
            emit writeWarning(Key::Group, message);
            emitStartEnd();
            return 1;
        }
        emit writeProgress(MessageTag::StartProgress, static_cast<int>(group->size()));
        for (const BridgeParam* param : *group) {
            emit writeParams(param->key, param->type, param->name, param->help);
        }
        emit writeProgress(MessageTag::EndProgress);
        return 0;
    }

    BridgeParam* param = findParam(paramKey);
    if (param == nullptr) {
        message = paramKey + QStringLiteral(" does not exist in this Bridge.");
        emit writeWarning(Key::ParamKey, message);
        emitStartEnd();
        return 1;
    }
    // A group with no entry yields an empty list, so its parameters go straight on to the
    // dependency check.
    for (const QString& group : groupRequirements_.value(param->group)) {
        if (group.isEmpty()) {
            continue;
        }
        const int result = checkRequirements(group);
        if (result != 0) {
            emitStartEnd();
            message = QStringLiteral("Requirements for group were not met, ie missing/incorrect parameters.");
            return result;
        }
    }
    const int dependencies = checkDependencies(param->dependencyKeys());
    if (dependencies != 0) {
        message = QStringLiteral("Required params missing.");
        emit writeWarning(MessageTag::Params, message);
        emitStartEnd();
        return dependencies;
    }
    // Emitted only once every check has passed, and before the parameter's values are written.
    emit clearMessages();
    return paramReturn(param, message);
}

int SISConfig::paramReturn(BridgeParam* param, QString& message)
{
    bool validateMode = false;
    // toInt sets the flag only when the whole text is a number: "3" selects canned answer 3, while
    // a missing, blank or non-numeric value leaves the flag false and the real loader runs.
    const int variant = values_.value(Key::Validate).toInt(&validateMode, 10);
    if (validateMode) {
        return validateParamReturn(variant, param, message);
    }
    emit writeProgress(MessageTag::StartProgress, 0);
    // The branches only choose the loader. Running it in one place below puts every type under the
    // same exception guard and the same closing progress message. The lambdas capture by
    // reference, so they must not outlive this call.
    std::function<int()> loader;
    if (param->type == ParamType::List) {
        loader = [&] { return loadList(param->key); };
    } else if (param->type == ParamType::DistrictList) {
        loader = [&] { return loadDistrictList(param->key); };
    } else if (param->type == ParamType::SchoolList) {
        loader = [&] { return loadSchoolList(param->key); };
    } else if (param->type == ParamType::YearList) {
        loader = [&] { return loadYearList(param->key); };
    } else if (param->type == ParamType::File) {
        loader = [&] { return loadFileTypes(param); };
    } else if (param->type == ParamType::Date) {
        loader = [&] { return loadDateRange(param); };
    } else {
        // This early return has to send the closing progress message itself, since the shared one
        // below is not reached.
        message = QStringLiteral("No parameter return set for type: ") + param->type;
        emit writeError(QStringLiteral("No Parameter Return Type Set"), message);
        emit writeProgress(MessageTag::EndProgress);
        return 1;
    }
    // The guard turns a throw into a result, so the progress opened above is closed even when a
    // loader fails.
    const int result = runGuarded(loader, message);
    emit writeProgress(MessageTag::EndProgress);
    return result;
}

// Default for bridges that do not override it: three sample rows, keys 1 to 3, shown as "List 1"
// to "List 3".
int SISConfig::loadList(QString key)
{
    for (int i = 1; i <= 3; ++i) {
        emit writeList(ParamType::List, key, QString::number(i), QStringLiteral("List ") + QString::number(i));
    }
    return 0;
}

int SISConfig::loadFileTypes(BridgeParam* param)
{
    for (const QString& extension : param->options()) {
        emit writeFile(param->key, extension);
    }
    return 0;
}

// The options are the start and end date, in that order. None at all is accepted and writes no
// date; one, or three or more, is a configuration error.
int SISConfig::loadDateRange(BridgeParam* param)
{
    const QStringList options = param->options();
    if (options.isEmpty()) {
        return 0;
    }
    if (options.size() == 2) {
        emit writeDate(param->key, options.at(0), options.at(1));
        return 0;
    }
    emit writeError(QStringLiteral("Date Settings Incorrect"),
                    QStringLiteral("Incorrect bridge settings for this date parameter: ") + param->key);
    return 1;
}

int SISConfig::unhandledParam(QString key)
{
    // The key is part of the message so the host can tell which parameter had no handler.
    emit writeError(kBridgeProblem,
                    QStringLiteral("Method to handle paramater has not been defined for: ") + key);
    return 1;
}

// This default and the two after it have no rows to offer, unlike loadList; a bridge with
// parameters of these types overrides them.
int SISConfig::loadDistrictList(QString key)
{
    return methodNotDefined(key);
}

int SISConfig::loadSchoolList(QString key)
{
    return methodNotDefined(key);
}

int SISConfig::loadYearList(QString key)
{
    return methodNotDefined(key);
}

int SISConfig::commandTest(QString group, QString& message)
{
    emit writeProgress(MessageTag::StartProgress, 0);
    int result = checkRequirements(group);
    if (result != 0) {
        message = QStringLiteral("Parameter not valid.");
        emit writeTest(MessageTag::Fail, group, message);
        emit writeProgress(MessageTag::EndProgress);
        return result;
    }
    // message serves both as testGroup's output and as the guard's, so a throw replaces what the
    // test had written.
    result = runGuarded([&] { return testGroup(group, message); }, message);
    emit writeProgress(MessageTag::EndProgress);
    return result;
}

int SISConfig::commandRun(int extractMask)
{
    // Must come before Execute, so that the job already runs under the changed log mode.
    if (logMode_ == Key::Extract) {
        setLogMode(logManager(), Key::ConsoleOff);
    }
    const bool succeeded = task_->Execute(values_, extractMask);
    // The log is copied before the result is examined, so a job that returns false leaves its log
    // in the output folder too.
    logManager()->copyLogFile(values_.value(Key::Path));
    return succeeded ? 0 : 1;
}

// Written to the log file only, whatever the output mask says.
void SISConfig::LogHeader(const QString& caller)
{
    LogManager* manager = LogManager::instance(QString(), QString(), QString(), bridgeTitle_, bridgeVersion_,
                                               bridgeBuildDate_);
    const QString method = QStringLiteral("SISConfig::LogHeader");
    const auto line = [&](const QString& text) { manager->logTo(8, LogManager::kFile, text, method); };
    line(QStringLiteral("Bridge Framework Version: ") + bridgeFrameworkVersion_);
    line(caller);
    line(QStringLiteral("Command: ") + values_.value(Key::Command));
    QStringList switchesSet;
    for (const QString& key : switchKeys_) {
        if (switches_.value(key)) {
            switchesSet << key;
        }
    }
    line(QStringLiteral("Switches: ") + switchesSet.join(QStringLiteral(", ")));
    for (const QString& key : paramKeys_) {
        const QString value = values_.value(key);
        if (value.isEmpty()) {
            continue;
        }
        // The parameter record decides how much is shown: a key without one is logged by name
        // alone, a password as the fixed mask, and anything else with its value. A new secret
        // parameter therefore needs the password type to stay out of the log.
        const BridgeParam* param = findParam(key);
        if (param == nullptr) {
            line(key + QStringLiteral(" is internal only."));
        } else if (param->type == ParamType::Password) {
            line(key + QLatin1Char('=') + QString::fromLatin1(kPasswordMask));
        } else {
            line(key + QLatin1Char('=') + value);
        }
    }
}

// The framework's own answer reads the host's configuration file; this
// program's bridge answers "defaults" itself, so the base stays empty.
int SISConfig::commandDefaults()
{
    emitStartEnd();
    return 0;
}
