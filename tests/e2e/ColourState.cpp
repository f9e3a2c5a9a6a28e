// Writes the standalone wrapper's settings file with a saved state that carries interface
// colours, as the wrapper stores its state between runs: `vondmurv-e2e-colour-state OUT COLOURS`.

#include "processor/PluginProcessor.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fputs ("usage: vondmurv-e2e-colour-state SETTINGS-FILE COLOURS\n", stderr);
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    juce::MemoryBlock blob;
    {
        VondMurvAudioProcessor processor;
        processor.writeState (blob);
    }
    auto state = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    if (state == nullptr)
        return 1;
    state->setAttribute ("uiColourHues", juce::String::fromUTF8 (argv[2]));
    blob.reset();
    juce::AudioProcessor::copyXmlToBinary (*state, blob);

    juce::XmlElement properties ("PROPERTIES");
    auto* value = properties.createNewChildElement ("VALUE");
    value->setAttribute ("name", "filterState");
    value->setAttribute ("val", blob.toBase64Encoding());
    return properties.writeTo (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]))) ? 0 : 1;
}
