#pragma once
// An ExpEngine against a sample database, prepared as a run prepares it:
// the school validated and listed (layout, school key and number), the
// school year of "today" (2026-03-16 in these tests) and its dates found,
// and the connection open for builders and exports.

#include <memory>
#include <ostream>
#include <string>

#include "engine/support/SampleDatabase.h"
#include "engine/ExpEngine.h"

// The date every engine test takes as today.
constexpr const char* kSampleToday = "2026-03-16";

struct SampleCase {
    TestDriver driver;
    SampleLayout layout;
};

std::string SampleCaseName(const SampleCase& c);
void PrintTo(const SampleCase& c, std::ostream* os);

class EngineOnSample {
public:
    explicit EngineOnSample(const SampleCase& c, const char* variant = nullptr);

    // LoadSchoolList with the school, then the school year and, when there
    // is one, its dates, then the connection for the run. False when the
    // list refused it.
    bool PrepareRun(const std::string& school = "042", const std::string& prefix = "");

    // PrepareRun, the lookups built and the output folder set, as the
    // exports of a run find the engine. False when the list refused it.
    bool PrepareExports(const std::string& outputFolder);

    XString Dsn() const { return XString(db.Dsn().c_str()); }
    XString User() const { return XString(db.User().c_str()); }
    XString Password() const { return XString(db.Password().c_str()); }

    SampleDatabase db;
    ExpEngine engine;
};

// Sets up a case's database, or skips or fails the test when its driver is
// not available; null then.
std::unique_ptr<EngineOnSample> MakeEngine(const SampleCase& c, const char* variant = nullptr);
