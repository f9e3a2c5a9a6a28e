#pragma once

// A real processor and the editor its createEditor makes, for one scaling mode, with the window
// size file removed before and after. Message thread.

#include "processor/PluginProcessor.h"
#include "ui/UiTestSupport.h"
#include "ui/editor/EditorLayout.h"
#include "ui/editor/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace VondUiTest
{
class EditorRig
{
public:
    explicit EditorRig (VondWindowSize::ScalingMode mode = VondWindowSize::ScalingMode::classic)
    {
        theme->settings.scalingMode = (int) mode;
        VondWindowSize::editorSizeFile().deleteFile();
    }

    ~EditorRig()
    {
        close();
        VondWindowSize::editorSizeFile().deleteFile();
        theme->settings.scalingMode = 0;
    }

    VondMurvAudioProcessorEditor& open()
    {
        close();
        editor.reset (dynamic_cast<VondMurvAudioProcessorEditor*> (processor->createEditor()));
        return *editor;
    }

    void close() { editor.reset(); }

    juce::SharedResourcePointer<VondTheme::Manager> theme;
    std::unique_ptr<VondMurvAudioProcessor> processor = std::make_unique<VondMurvAudioProcessor>();
    std::unique_ptr<VondMurvAudioProcessorEditor> editor;
};

// A mouse event on the component at a position in its own coordinates, as the framework makes them.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                                 juce::Point<float> downPosition = {})
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, downPosition, now, 1, position != downPosition };
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
} // namespace VondUiTest
