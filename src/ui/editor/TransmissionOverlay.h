#pragma once

// The typewriter overlay in the header's middle band, started from the logo's hot spot. For now
// an empty component that stays hidden. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class TransmissionOverlay : public juce::Component
{
public:
    TransmissionOverlay() { setVisible (false); setInterceptsMouseClicks (false, false); }
};
