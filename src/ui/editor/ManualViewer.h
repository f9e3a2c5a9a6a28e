#pragma once

// The in-window viewer of the user manual, a direct child of the editor over the zoomed root.
// For now a layer naming it. Message thread only.

#include "ui/common/PlaceholderLayer.h"

class ManualViewer : public PlaceholderLayer
{
public:
    ManualViewer() : PlaceholderLayer ("USER MANUAL") {}

    void open() { showLayer(); }
};
