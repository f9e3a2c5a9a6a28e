#include "processor/PluginProcessor.h"
#include "ui/theme/ColourRecallApply.h"

// The framework's standalone wrapper asks for the processor through this entry point. Colour
// recall is registered first, so a state loaded before any window opens applies its colours.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    VondTheme::registerColourRecall();
    return new VondMurvAudioProcessor();
}
