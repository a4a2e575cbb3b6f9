/*
 * Passes the generated bitmap table to the platform's resource registration.
 */
#include "resources/resources.h"

#include "platform/ui/gfx/bitmap.h"
#include "resources/bitmap_table.h"

void RegisterResources() {
    platform::RegisterBitmapResources(BitmapTable());
}
