/*
 * Builds the tree on a stereo processor; parameter() returns a reference, so its id must exist.
 * The undo manager is declared first because the tree takes its address.
 */
#include "support/TestHelpers.h"

#include "parameters/ParameterLayout.h"

namespace VondTest
{
LayoutProcessor::LayoutProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      tree (*this, &undoManager, "VondMurvState", VondParameters::createLayout())
{
}

juce::RangedAudioParameter& LayoutProcessor::parameter (const juce::String& id)
{
    auto* p = tree.getParameter (id);
    jassert (p != nullptr);
    return *p;
}
} // namespace VondTest
