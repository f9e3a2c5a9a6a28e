/*
 * Writes a list choice to its parameter between the start and end of an undo transaction on the
 * plugin's processor.
 */
#include "ui/controls/ChoiceSelection.h"

#include "processor/PluginProcessor.h"

namespace VondChoiceSelection
{
void select (juce::AudioProcessorValueTreeState& state, juce::ParameterAttachment& attachment, int choiceIndex,
             const juce::String& caption)
{
    auto* processor = dynamic_cast<VondMurvAudioProcessor*> (&state.processor);
    if (processor != nullptr)
        processor->beginUndoTransaction ("Change " + caption.trim().toUpperCase());
    // Without that processor type the gesture is still sent, only without a named step.
    attachment.setValueAsCompleteGesture ((float) choiceIndex);
    if (processor != nullptr)
        processor->endUndoTransaction();
}
} // namespace VondChoiceSelection
