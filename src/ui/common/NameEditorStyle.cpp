/*
 * Applies one fixed look to a text editor.
 */
#include "ui/common/NameEditorStyle.h"

#include "ui/theme/ColourModel.h"

namespace VondUi
{
void styleNameEditor (juce::TextEditor& editor, const juce::String& emptyText)
{
    editor.setTextToShowWhenEmpty (emptyText, juce::Colour (0x59ffffff));
    editor.setJustification (juce::Justification::centredLeft);
    VondTheme::setColour (editor, juce::TextEditor::backgroundColourId, juce::Colour (0xff090d1e));
    VondTheme::setColour (editor, juce::TextEditor::outlineColourId, juce::Colour (0x8c58cbfd));
    // The same blue as the unfocused outline, but opaque instead of about 55 percent (0x8c of
    // 0xff), so focus shows as a brighter frame.
    VondTheme::setColour (editor, juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff58cbfd));
}
} // namespace VondUi
