#pragma once

// The probability profile pages of the settings window: scrollable stacks of sections, one per
// profile array or matrix value, each with a title, a help text, a dice and one slider row per
// value. A row writes its profile value directly; nothing here makes an undo step or changes the
// sound. Message thread only.

#include "random/Profile.h"
#include "ui/controls/SvgIconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class ProfileSliderRow : public juce::Component
{
public:
    enum class Mode
    {
        amount = 0,   // 0..1 shown as a whole percentage
        bias = 1      // -1..1 shown as START, NEUTRAL or END
    };

    ProfileSliderRow (const juce::String& name, float& valueToEdit, Mode rowMode);
    ~ProfileSliderRow() override;

    static juce::String textForValue (double value, Mode mode);
    static double valueForText (const juce::String& text, Mode mode);

    // Sets the slider to the profile value without a change notification.
    void refreshValue();
    void resized() override;

    float& value;
    const Mode mode;
    std::function<void()> onChanged;
    juce::Label label;
    juce::Slider slider;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfileSliderRow)
};

class ProfileSection : public juce::Component
{
public:
    ProfileSection (const juce::String& title, const juce::String& help, ProfileSliderRow::Mode mode,
                    std::function<void()> onChanged);
    ~ProfileSection() override;

    void addRow (const juce::String& name, float& value);
    // New values for every row of this section (2u - 1 for bias, u for amount), then onChanged once.
    void randomiseRows();

    // A section of n rows is this high.
    static int heightFor (int numRows) noexcept { return 94 + 34 * numRows; }

    void paint (juce::Graphics&) override;
    void resized() override;

    const ProfileSliderRow::Mode mode;
    std::function<void()> onChanged;
    juce::Label titleLabel, helpLabel;
    std::unique_ptr<SvgIconButton> diceButton;
    std::vector<std::unique_ptr<ProfileSliderRow>> rows;
    juce::Random random;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfileSection)
};

class ScrollableProfilePage : public juce::Component
{
public:
    ScrollableProfilePage();
    ~ScrollableProfilePage() override;

    ProfileSection& addSection (juce::String title, juce::String help, ProfileSliderRow::Mode mode,
                                std::function<void()> onChanged);
    void refreshValues();
    void resized() override;

    juce::Viewport viewport;
    juce::Component content;
    std::vector<std::unique_ptr<ProfileSection>> sections;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollableProfilePage)
};

namespace VondProfilePages
{
// Fills the four pages with their sections and rows on the profile, each section calling
// onEdited after a change through the interface.
void build (VondRandom::Profile& profile, const std::function<void()>& onEdited, ScrollableProfilePage& mainPage,
            ScrollableProfilePage& effectsPage, ScrollableProfilePage& lfosPage, ScrollableProfilePage& matrixPage);

// A RANDOMISATION PRESET level: id 1 the designed profile, ids 2..6 one amount for every
// amount and probability (order biases kept). False, changing nothing, for any other id.
bool applyPresetLevel (VondRandom::Profile& profile, int id);
} // namespace VondProfilePages
