#pragma once

// The one theme manager of the process, shared through juce::SharedResourcePointer<Manager>:
// the interface settings of "ui-settings.xml", the sixteen user palettes, the colour offsets of
// the colour model, the colour-recall store the processor reads, and the listeners told about
// every change. Created by the first holder, which loads (and on the first run seeds and writes)
// the file; destroyed by the last, which saves a pending change. Message thread only.

#include "ui/theme/ThemeSettings.h"

#include <juce_events/juce_events.h>

#include <array>
#include <functional>
#include <memory>

namespace VondTheme
{
// What a settings document holds, read without touching the manager or the disk.
struct SettingsDocument
{
    Settings settings;
    Palettes palettes;
    bool factoryPalettesSeeded = false;
};

// Reads a settings document (null, another root tag: the defaults). Out-of-range values are
// clamped, values that are no finite number count as absent, palettes of the older layout are
// migrated into slots 1 to 12.
SettingsDocument readSettingsDocument (const juce::XmlElement* xml);

// The document as save writes it.
std::unique_ptr<juce::XmlElement> makeSettingsDocument (const SettingsDocument& document);

// The four factory palettes placed into slots 1 to 4 on the first run.
const std::array<PaletteSlot, 4>& factoryPalettes();

// Placed the factory palettes into the empty slots 1 to 4 unless that was done before.
// Returns whether anything was done (the document must then be saved).
bool seedFactoryPalettes (SettingsDocument& document);

class Manager : private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void uiSettingsChanged (bool coloursChanged) = 0;
    };

    Manager();
    ~Manager() override;

    Settings settings;
    Palettes palettes;

    // Listeners are called in the order they were added; one removed during a broadcast is not
    // called afterwards, one added during a broadcast is first called by the next.
    juce::ListenerList<Listener> listeners;

    // "ui-settings.xml" in the "VondMurv" folder of the user's application data; creates the folder.
    static juce::File settingsFile();

    // "Colours" in "Ostrevane Audio"/"VondMurv" of the user's documents; not created.
    static juce::File colourProfileFolder();

    // Writes the file now; a failed write is ignored.
    void save() const;

    // Copies hues, gains and PRESET RECALL into the colour-recall store and marks it loaded.
    void publishColourRecall();

    // After any change: publish, mark for saving in 400 ms, tell the listeners.
    void commit (bool coloursChanged);

    // Tells the listeners; colour changes at most once every 25 ms, the last of a burst kept.
    void broadcast (bool coloursChanged);

    // uiSettingsChanged (true) to every listener at once, outside the throttle (the hue sweep).
    void broadcastThemeRefresh();

    // Clamped; non-finite values are ignored; a change below 1e-4 everywhere does nothing.
    void setColours (const std::array<float, 4>& hues, const std::array<float, 4>& gains);
    void setFamilyHue (int family, float degrees);
    void setFamilyBrightness (int family, float gain);

    void storePalette (int slot);
    void clearPalette (int slot);
    void applyPalette (int slot);

    void setDelayTimingView (int categories, bool byLength);

    // New hues (purple and magenta related to cyan) or gains for the families, a family whose
    // brightnessMode entry is true changing its gain, the others their hue.
    void randomiseVisible (const std::array<bool, 4>& brightnessMode, bool keepBackground);

    bool isDirty() const noexcept { return dirty; }
    bool isSavePending() const noexcept { return isTimerRunning(); }
    bool areFactoryPalettesSeeded() const noexcept { return factoryPalettesSeeded; }

private:
    class BroadcastThrottle : public juce::Timer
    {
    public:
        std::function<void()> callback;
        void timerCallback() override;
    };

    void timerCallback() override;
    void load();
    void setFamilyValue (float& field, float clamped);
    void callListeners (bool coloursChanged);
    SettingsDocument document() const;

    bool dirty = false;
    bool factoryPalettesSeeded = false;
    BroadcastThrottle throttle;
    double lastBroadcastMs = 0.0;
    bool broadcastPending = false;
    bool pendingColoursChanged = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Manager)
};
} // namespace VondTheme
