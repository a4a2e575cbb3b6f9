#pragma once
// The program's compiled-in resources. RegisterResources() hands them to the
// platform layer once at start-up (tests call it too); it is idempotent.

void RegisterResources();
