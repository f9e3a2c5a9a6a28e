#include "processor/PluginProcessor.h"
#include "ui/theme/ColourRecallApply.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
// Stores the processor's state the way the standalone wrapper does on a clean exit (its
// settings file, key "filterState"), and saves that file now rather than on its own timer.
// The framework's properties file writes XML through a temporary file beside the target and
// renames it over the old one, so a crash in the middle leaves the previous file whole.
void storeStateInWrapperSettings (const juce::AudioProcessor& processor)
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    if (holder == nullptr || holder->processor.get() != &processor)
        return;
    holder->savePluginState();
    if (auto* file = dynamic_cast<juce::PropertiesFile*> (holder->settings.get()))
        file->saveIfNeeded();
}
} // namespace

// The framework's standalone wrapper asks for the processor through this entry point. Colour
// recall is registered first, so a state loaded before any window opens applies its colours.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    VondTheme::registerColourRecall();
    auto* processor = new VondMurvAudioProcessor();
    processor->stateAutosave->setWriter ([processor] { storeStateInWrapperSettings (*processor); });
    return processor;
}
