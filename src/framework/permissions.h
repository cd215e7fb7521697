#pragma once

class Database;

// The user's permission flags: true means the session user may NOT do it. Read with one
// query by every browse and detail window; a failure propagates.
struct PermissionFlags
{
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

// Reads the flags on `db` (the module's connection when none is given).
PermissionFlags readPermissionFlags(Database *db = nullptr);
