#pragma once

// The UI tab of the settings window: the live-output and display toggles, the window scaling,
// PRESET RECALL, one hue (or brightness) slider per colour family, 17 palette buttons, random
// colours and named colour profiles. The page keeps no settings of its own: every control writes
// the shared theme manager, and every broadcast of the manager redraws the page. Message thread.

#include "ui/common/OverwriteConfirmation.h"
#include "ui/controls/SvgIconButton.h"
#include "ui/theme/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The palette icon, a circle and three lines, one stroke per colour family; built once per
// process from the embedded icon.
struct PaletteIcon
{
    std::array<juce::Path, 4> paths;                      // circle, top, middle, bottom line
    juce::Rectangle<float> box { 0.0f, 0.0f, 24.0f, 24.0f };
    float strokeWidth = 2.0f;
    bool valid = false;                                   // exactly four sub-paths were found
};

// Reads the icon from SVG text: the first path's data split at every move command. With any
// number of pieces other than four the icon is invalid.
PaletteIcon loadPaletteIcon (const void* svgData, size_t size);
const PaletteIcon& paletteIcon();

class UiSettingsPage : public juce::Component, private VondTheme::Manager::Listener
{
public:
    // One colour family's hue (or, after a right click, brightness) over a painted track; a click
    // anywhere jumps to that position.
    class HueSlider : public juce::Slider
    {
    public:
        explicit HueSlider (int family);
        ~HueSlider() override;

        std::function<void()> onModeToggle;
        float trackHue = 0.0f;
        const int family;
        bool brightnessMode = false;

        // Range, double-click value and tooltip of the current mode; the value is left alone.
        void applyMode();
        juce::Rectangle<float> trackBounds() const;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        void jumpTo (float x);
    };

    // Button 0 holds the factory colours; 1 to 16 show the manager's palette slots.
    class PaletteButton : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        PaletteButton (VondTheme::Manager& manager, int index);
        ~PaletteButton() override;

        std::function<void (const juce::String&)> onStatus;
        VondTheme::Manager* const manager;
        const int index;

        void refreshTooltip();
        // Whether the button's palette equals the current colours (the thick outline).
        bool isCurrent() const;

        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        void status (const juce::String& message);
    };

    // The overlay that names a profile to save or lists the saved ones to load.
    class ColourProfileDialog : public juce::Component, private juce::ListBoxModel
    {
    public:
        explicit ColourProfileDialog (VondTheme::Manager& manager);
        ~ColourProfileDialog() override;

        std::function<void (const juce::String&)> onStatus;

        void showForSave();
        void showForLoad();
        void saveNamed();
        void loadSelected();
        void refreshList();

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

        void paint (juce::Graphics&) override;
        void resized() override;

        VondTheme::Manager& manager;
        bool saving = true;
        juce::File folder;
        std::vector<juce::File> files;
        juce::Rectangle<int> panel;
        juce::Label titleLabel, infoLabel, pathLabel;
        juce::TextEditor nameEditor;
        juce::ListBox list;
        juce::TextButton actionButton { "SAVE" }, cancelButton { "CANCEL" }, refreshButton { "REFRESH" };
        VondUi::OverwriteConfirmation confirmOverwrite { actionButton, pathLabel };

    private:
        void prepare (bool forSaving, const juce::String& title, const juce::String& info);
        void present();
        void close();
    };

    UiSettingsPage();
    ~UiSettingsPage() override;

    // Copies the manager's state into every control.
    void refresh();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::SharedResourcePointer<VondTheme::Manager> manager;
    // The processor's per-instance flags (nonzero: that family's slider shows brightness); null
    // until the settings window sets it, and then the modes outlive the page.
    std::array<std::uint8_t, 4>* sliderModes = nullptr;

    juce::Label titleLabel, introLabel, coloursLabel, colourHelpLabel, palettesLabel, statusLabel;
    juce::TextButton hideLfoButton, hideWanderButton, staticLfoButton, scalingButton, presetRecallButton, saveButton, loadButton;
    std::unique_ptr<SvgIconButton> randomiseButton;
    std::array<std::unique_ptr<HueSlider>, 4> hueSliders;
    std::array<juce::Label, 4> familyLabels;
    std::array<std::unique_ptr<PaletteButton>, 17> paletteButtons;
    std::unique_ptr<ColourProfileDialog> profileDialog;
    juce::Rectangle<int> coloursPanel;

private:
    void uiSettingsChanged (bool coloursChanged) override;
    void setStatus (const juce::String& message);
    void randomise (bool keepBackground);
    void sliderModeChanged (int family);
    float familyValue (int family) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UiSettingsPage)
};
