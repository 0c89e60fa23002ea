// What zones.cpp and locale.cpp share. Private to the layer.
#pragma once

namespace w32 {

// Forgets the built zone list, the key mapping and the zone-list override.
void ResetZoneList();

}  // namespace w32
