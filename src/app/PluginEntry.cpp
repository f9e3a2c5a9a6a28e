#include "processor/PluginProcessor.h"
#include "ui/common/QueuedInputDrain.h"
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

// The end-to-end tour checks for updates against a manifest served on this machine: the
// variable VONDMURV_TEST_MANIFEST_URL is taken only when it is a plain http address whose host is
// 127.0.0.1, so it can never send the check anywhere else.
VondUpdate::Service::Options updateOptions()
{
    VondUpdate::Service::Options options;
    const auto address = juce::SystemStats::getEnvironmentVariable ("VONDMURV_TEST_MANIFEST_URL", {});
    if (VondUpdate::isLoopbackTestAddress (address))
    {
        options.manifestUrl = address;
        options.allowLoopbackHttp = true;
    }
    return options;
}
} // namespace

// The framework's standalone wrapper asks for the processor through this entry point. Colour
// recall is registered first, so a state loaded before any window opens applies its colours.
// Input the display has delivered is handed on even when the event loop misses it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    VondTheme::registerColourRecall();
    QueuedInputDrain::start();
    auto* processor = new VondMurvAudioProcessor (updateOptions());
    processor->stateAutosave->setWriter ([processor] { storeStateInWrapperSettings (*processor); });
    return processor;
}
