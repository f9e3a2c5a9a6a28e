#pragma once

// The ".vmcolours" colour profile: the four family hues and four brightness gains under a name,
// one "VondMurvColours" element without children. Reading goes through the bounded XML reader,
// writing replaces the file through a temporary one. Any thread.

#include "theme/ColourRecall.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace VondColourRecall
{
inline const juce::String colourProfileExtension { ".vmcolours" };
inline const juce::String colourProfileTag { "VondMurvColours" };

// The design hues of the four families, which a profile without a hue takes.
const std::array<float, 4>& designHues();

// The element a profile file holds: "version" 1, then the hues and the gains.
std::unique_ptr<juce::XmlElement> makeColourProfile (const Colours& colours);

// The colours of a profile element: nothing for null or another tag (letter case aside). An
// absent attribute, or one that is no finite number, gives the design hue or gain 1; hues are
// clamped to 0..360, gains are passed on as read.
std::optional<Colours> readColourProfile (const juce::XmlElement* element);

std::optional<Colours> readColourProfileFile (const juce::File& file);
bool writeColourProfileFile (const Colours& colours, const juce::File& file);
} // namespace VondColourRecall
