// What zones.cpp and locale.cpp share, and the zone-list seam in testing/.
// Private to the layer.
#pragma once

namespace w32 {

// Forgets the built zone list and the key mapping; the next enumeration
// builds them again (from the zone-list hook when one is set).
void ResetZoneList();

}  // namespace w32
