// Resource identifiers of the module (shared by the resource script and
// the code).
#pragma once

// The string with the module's name.
#define IDS_PROJNAME 100
