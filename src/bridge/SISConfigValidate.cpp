// The canned answers of the "validate" option, with which the host exercises
// its side of the protocol without a database.
#include "bridge/SISConfig.h"

#include "bridge/BridgeVocabulary.h"

namespace {

// One answer row: the value the host would send back and the text it shows. Both are literals,
// turned into QString only when a row is emitted.
struct Row {
    const char* key;
    const char* name;
};

const Row kListRows[] = {{"1", "List 1"}, {"2", "List 2"}, {"3", "List 3"}};
const Row kDistrictRows[] = {{"1", "First District (1)"}, {"2", "Second District (2)"}, {"3", "Third District (3)"}};
const Row kSchoolRows[] = {{"1", "Elementary (1)"}, {"2", "Middle (2)"}, {"3", "High School (3)"}};
// A school year is keyed by the year it starts in: "2008" stands for 2008-2009.
const Row kYearRows[] = {{"2008", "2008-2009"}, {"2009", "2009-2010"}, {"2010", "2010-2011"}};

// The steps of a pretended run, sent in this order. validateRun announces their number as the
// progress total, so a step added or removed here changes the 10 there too.
const char* const kRunIncrements[] = {
    "Start Extraction...",
    "Validate Connection Successful, using Oracle (ODBC) with prefix.",
    "Reading Look up Tables",
    "Reading Custom Field List...",
    "Reading Student Transportation...",
    "Reading Student Demographics...",
    "Reading Student Grades...",
    "Reading Student Period Attendance (08/25/2008 to 08/31/2008)...",
    "Reading Cached Period Attendance...",
    "Export complete.",
};

}  // namespace

// Variants 2, 3 and the rest share their shape across most commands: 2 says
// nothing, 3 only opens the progress, any other opens and closes it.
void SISConfig::cannedCommonVariant(int variant)
{
    if (variant == 2) {
        return;
    }
    // A total of 0 is still written as a field; SISMessageWriter leaves out only -1.
    emit writeProgress(MessageTag::StartProgress, 0);
    if (variant != 3) {
        emit writeProgress(MessageTag::EndProgress);
    }
}

// Variant 0 runs the real command and returns its result; the others return their own number. The
// shapes differ from cannedCommonVariant: here 1 is the one that opens the progress and leaves it
// open, 2 says nothing, and 3 and up open and close it.
int SISConfig::validateVersion(int variant)
{
    if (variant == 0) {
        return commandVersion();
    }
    if (variant == 1) {
        emit writeProgress(MessageTag::StartProgress, 1);
    } else if (variant != 2) {
        emitStartEnd();
    }
    return variant;
}

// The variant changes only the returned number; the output is the same for each.
int SISConfig::validateHelp(int variant)
{
    emitStartEnd();
    return variant;
}

// Variants 0 and 1 answer alike and differ only in the result; from 2 on the common shapes apply,
// so 3 leaves the progress open.
int SISConfig::validateDefaults(int variant)
{
    if (variant == 0 || variant == 1) {
        emitStartEnd();
        return variant;
    }
    cannedCommonVariant(variant);
    return variant;
}

// The second argument is not used. Variant 0 plays a whole run: a start with total 10, ten
// increments, an end, and 0 as the result.
int SISConfig::validateRun(int variant, int)
{
    if (variant == 0) {
        emit writeProgress(MessageTag::StartProgress, 10);
        for (const char* text : kRunIncrements) {
            emit writeProgressIncrement(QString::fromLatin1(text));
        }
        emit writeProgress(MessageTag::EndProgress);
        return variant;
    }
    if (variant == 1) {
        emitStartEnd();
        return variant;
    }
    cannedCommonVariant(variant);
    return variant;
}

// Variant 0 plays a test that succeeds and 1 a test that fails; both fill the message and echo the
// group as given. Other variants leave the message as the caller passed it.
int SISConfig::validateTest(int variant, QString group, QString& message)
{
    if (variant == 0) {
        emit writeProgress(MessageTag::StartProgress, 0);
        emit writeProgressIncrement(QStringLiteral("Beginning test..."));
        message = QStringLiteral("Connection Successful.");
        // The outcome is sent inside the progress, before its end, in the failing variant as well.
        emit writeTest(MessageTag::Success, group, message);
        emit writeProgress(MessageTag::EndProgress);
        return variant;
    }
    if (variant == 1) {
        emit writeProgress(MessageTag::StartProgress, 0);
        message = QStringLiteral("Parameter not valid.");
        emit writeTest(MessageTag::Fail, group, message);
        emit writeProgress(MessageTag::EndProgress);
        return variant;
    }
    cannedCommonVariant(variant);
    return variant;
}

// Variant 0 runs the real command. In 1 and 4 the answer also depends on whether the command line
// has a param key, that is, whether one parameter or a whole group was asked for.
int SISConfig::validateParams(int variant, QString& message)
{
    const QString paramKey = values_.value(Key::ParamKey);
    if (variant == 0) {
        return commandParams(message);
    }
    if (variant == 1) {
        // Without a param key, variant 1 sends just the start and end and leaves the message
        // untouched.
        if (!paramKey.isEmpty()) {
            emit writeWarning(Key::Connection, QStringLiteral("Required parameter missing."));
            emit writeMissing(Key::Dsn, QStringLiteral("DSN missing or blank."));
            message = QStringLiteral("Requirements for group were not met, ie missing/incorrect parameters.");
        }
        emitStartEnd();
        return variant;
    }
    // Variant 4 plays a request that finds nothing: the warning is keyed to the group when no
    // param key was given, otherwise to the param key, whose value is put into the text.
    if (variant == 4) {
        if (paramKey.isEmpty()) {
            message = QStringLiteral("No parameters for this group");
            emit writeWarning(Key::Group, message);
        } else {
            message = paramKey + QStringLiteral(" does not exist in this Bridge.");
            emit writeWarning(Key::ParamKey, message);
        }
        emitStartEnd();
        return variant;
    }
    cannedCommonVariant(variant);
    return variant;
}

// Picks the canned values by the parameter's type, so the param must not be null. A known type
// returns the variant unchanged, and only the date and file types use signals other than
// writeList.
int SISConfig::validateParamReturn(int variant, BridgeParam* param, QString& message)
{
    // Emits one writeList for each row from begin up to but not including end. It returns the
    // variant so that each list branch can end in a single return.
    const auto rows = [&](const Row* begin, const Row* end) {
        for (const Row* row = begin; row != end; ++row) {
            emit writeList(ParamType::YearList, param->key, QString::fromLatin1(row->key),
                           QString::fromLatin1(row->name));
        }
        return variant;
    };
    if (param->type == ParamType::List) {
        return rows(std::begin(kListRows), std::end(kListRows));
    }
    if (param->type == ParamType::DistrictList) {
        return rows(std::begin(kDistrictRows), std::end(kDistrictRows));
    }
    if (param->type == ParamType::SchoolList) {
        return rows(std::begin(kSchoolRows), std::end(kSchoolRows));
    }
    if (param->type == ParamType::YearList) {
        return rows(std::begin(kYearRows), std::end(kYearRows));
    }
    if (param->type == ParamType::File) {
        for (const char* extension : {"*.dat", "*.exe", "*.*"}) {
            emit writeFile(param->key, QString::fromLatin1(extension));
        }
        return variant;
    }
    if (param->type == ParamType::Date) {
        emit writeDate(param->key, QStringLiteral("2009-09-08"), QStringLiteral("2010-06-18"));
        return variant;
    }
    // A type without canned values is an error whatever the variant: the result is 1 even for
    // variant 0. This branch also ends the progress, which the branches above leave to the caller.
    message = QStringLiteral("No parameter return set for type: ") + param->type;
    emit writeError(QStringLiteral("No Parameter Return Type Set"), message);
    emit writeProgress(MessageTag::EndProgress);
    return 1;
}
