#include "ui/deepedit/DeepEditor.h"

#include "processor/PluginProcessor.h"

DeepEditor::DeepEditor (VondMurvAudioProcessor& p)
    : PlaceholderPanel ("DEEP EDIT"), processor (p)
{
}

void DeepEditor::setSlot (int newSlot)
{
    slot = juce::jlimit (0, 9, newSlot);
    juce::ignoreUnused (processor);
    repaint();
}
