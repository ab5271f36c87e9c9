// The rooms export and the room lookup it fills for the later steps: the
// section meetings read it as a column (FormatRoomRef), the homeroom lookup
// through a field (LookupRoomLUT). Both drivers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ExportPlan.h"
#include "engine/support/EngineOnSample.h"
#include "support/TestSupport.h"

namespace {

const SampleCase kNewLayout[] = {
    {TestDriver::kSqlite, SampleLayout::kNew},
    {TestDriver::kPostgres, SampleLayout::kNew},
};

constexpr DataAccessBase::Required kYes = DataAccessBase::Required::Yes;

// Every ROOM key of the sample (any year or school) written through
// FormatRoomRef, in key order: the data file's bytes.
std::string RoomColumn(ExpEngine& engine, const ScopedTempDir& dir)
{
    ExportPlan plan(engine, "Room names", "RoomNames.tef");
    plan.AddTable("ROOM", "", kYes);
    plan.OrderBy(plan.AddColumn({"ROOM", "PK_ID", Formatter(&ExpEngine::FormatRoomRef), "Room", kYes, {}}));
    plan.Write(nullptr);
    return ReadFileBytes(dir / "RoomNames.tef");
}

// The same keys looked up through their field, one text per row.
std::vector<std::string> RoomsOfKeyField(ExpEngine& engine)
{
    std::vector<std::string> rooms;
    ExportPlan plan(engine, "Room keys", "");
    plan.AddTable("ROOM", "", kYes);
    ODBCField* key = plan.AddQueryColumns("ROOM", {{"PK_ID", kYes}})[0];
    plan.OrderBy(key);
    plan.ForEachRecord([&] { rooms.push_back(ToStd(engine.LookupRoomLUT(key))); });
    plan.EndLookupOnly();
    return rooms;
}

class Rooms : public ::testing::TestWithParam<SampleCase> {};

TEST_P(Rooms, FillTheRoomLookupWhileTheyAreWritten)
{
    auto sample = MakeEngine(GetParam());
    if (!sample) {
        return;
    }
    ASSERT_TRUE(sample->PrepareRun());
    ExpEngine& engine = sample->engine;
    ScopedTempDir dir;
    engine.SetTDEFolder(QString::fromStdString(dir.Path()));
    engine.BuildLUTs();
    // Before the export the lookup passes every key through.
    EXPECT_EQ("35001\r\n35002\r\n35003\r\n35004\r\n35005\r\n35006\r\n", RoomColumn(engine, dir));

    engine.CreateRooms();
    EXPECT_EQ(nullptr, engine.roomKeyField);
    EXPECT_EQ(nullptr, engine.roomIdField);
    // The nameless room looks up to the empty text; last year's room and
    // the other school's keep their keys.
    EXPECT_EQ("Room 12\r\nGym\r\n\r\nChildren's Caf\xE9\r\n35005\r\n35006\r\n", RoomColumn(engine, dir));
    EXPECT_EQ(std::vector<std::string>({"Room 12", "Gym", "", "Children's Caf\xE9", "35005", "35006"}),
              RoomsOfKeyField(engine));
}

INSTANTIATE_TEST_SUITE_P(Sample, Rooms, ::testing::ValuesIn(kNewLayout),
                         [](const ::testing::TestParamInfo<SampleCase>& info) { return SampleCaseName(info.param); });

}  // namespace
