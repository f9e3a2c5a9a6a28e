#pragma once

// The four-family colour model: the cyan, purple and magenta accents and the dark blue background
// in which the interface is designed, the user's per-family hue offsets and brightness gains, and
// the one mapping every painted or set colour passes through (themed). Components remember their
// design colours as "vmraw_" properties (setColour) so retint can apply a later theme to them.
// Message thread only: the theme state is plain data, one copy per process.

#include "ui/theme/ThemeSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VondTheme
{
// Colour families; -1 asks themed to classify the colour itself.
enum Family : int
{
    classify = -1,
    cyan = 0,
    purple = 1,
    magenta = 2,
    background = 3
};

// The design hue of a family in degrees; 0 outside 0..3.
float defaultHue (int family);

// "CYAN ELEMENTS", "PURPLE ELEMENTS", "MAGENTA ELEMENTS", "BACKGROUND"; empty outside 0..3.
juce::String familyName (int family);

// An opaque swatch colour of a family at a hue in degrees and a brightness gain.
juce::Colour previewColour (int family, float hueDegrees, float gain);

// The colour re-tinted by the current theme. With no offset active it is returned bit for bit.
juce::Colour themed (juce::Colour colour, int family = classify);

// Remembers the design colour on the component (property "vmraw_" + hex id) and sets the themed one.
void setColour (juce::Component& component, int colourId, juce::Colour designColour);

// Re-applies the theme to a component tree: remembered colours, Themeable components, children,
// and the pages of tabbed components that are not shown.
void retint (juce::Component& component);

// The prefix of the remembered-colour properties.
const juce::Identifier& rawPrefixId();

// Implemented by components that derive colours of their own; called by retint.
class Themeable
{
public:
    virtual ~Themeable() = default;
    virtual void themeChanged() = 0;
};

// The offsets and gains as themed reads them: derived from a settings record by applyOffsets
// (the theme manager calls it after loading and after every colour change).
void applyOffsets (const Settings& settings);

// The hue sweep's extra offset for every family, a fraction of a turn in [0, 1); setting it
// recomputes whether any offset is active by the same rule as applyOffsets.
void setTransientShift (float fractionOfTurn);
float transientShift();

// Whether themed changes anything at all: an offset or the transient shift beyond 1e-6 in
// magnitude, or a gain more than 1e-6 off 1.
bool anyOffset();

// The current offset (fraction of a turn, [0, 1)) and gain of a family 0..3.
float familyOffset (int family);
float familyGain (int family);
} // namespace VondTheme
