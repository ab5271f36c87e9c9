// ExpEngine's rooms: Rooms.tef of the school and year, filling the room
// lookup that turns a room key into its name for the later steps.
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"

namespace {

// Order is the host's column order.
const ColumnSpec kRoomColumns[] = {
    {"room", "ROOM", nullptr, "RoomKey", kNo, {}},
    {"room", "ROOM_LOCATION", nullptr, "RoomLocation", kNo, {}},
    {"room", "PK_ID", nullptr, "RoomID", kNo, {}},
    {"room", "ROOM_SIZE", nullptr, "RoomROOM_SIZE", kNo, {}},
    {"room", "YEAR", nullptr, "RoomYEAR", kNo, {}},
    {"room", "FK_SCHOOL", nullptr, "RoomFK_SCHOOL", kNo, {}},
};

}  // namespace

void ExpEngine::CreateRooms()
{
    if (schemaVersion != "new_1") {
        Log(5, "No Rooms defined in this version of Korvadel, skipping.", "ExpEngine::CreateRooms");
        return;
    }
    ExportPlan plan(*this, "Create Rooms", "Rooms.tef");
    plan.AddTable("ROOM", "room", DataAccessBase::Required::Yes);
    plan.AddColumns(kRoomColumns);
    roomKeyField = plan.Field("room", "ROOM");
    roomIdField = plan.Field("room", "PK_ID");
    plan.Match(plan.Field("room", "YEAR"), schoolYear);
    plan.Match(plan.Field("room", "FK_SCHOOL"), schoolKey);
    plan.OrderBy(roomKeyField);
    // The host opens this query once before the write: a lost connection
    // is then re-established before the writer's own run of it.
    OpenTable(true);
    plan.Write(Filter(&ExpEngine::AddRoomLUTRow));
}

bool ExpEngine::AddRoomLUTRow()
{
    // Unlike the lookup builders, a room without name or key is kept.
    if (roomIdField != nullptr) {
        roomLUT.Add(GetFieldString(roomIdField), GetFieldString(roomKeyField));
    }
    return true;
}
