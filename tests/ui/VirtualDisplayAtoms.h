#pragma once

// The virtual display runs no window manager, so the window-manager atoms the framework only
// looks up (never creates) are missing, and showing a window fails with BadAtom. This creates
// them on the display before the framework starts, and keeps the connection open for the run so
// the server keeps them. No display: nothing happens.

namespace VondUiTest
{
void createWindowManagerAtoms();
}
