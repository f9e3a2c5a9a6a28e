#include "processor/PluginProcessor.h"

// The framework's standalone wrapper asks for the processor through this entry point.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VondMurvAudioProcessor();
}
