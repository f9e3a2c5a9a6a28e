#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

// Keeps the stored state close to the sound: every change to the watched state tree (a
// parameter, the order, a slot type, a MIDI mapping, a loaded state) arms a write, which runs
// once the tree has been still for settleMs, or at the latest maxWaitMs after the first change
// that is not yet written, so a user who never lets go still loses no more than that.
// Message thread only: the tree changes there and the writer runs there.
class StateAutosave final : private juce::ValueTree::Listener,
                            private juce::Timer
{
public:
    static constexpr juce::uint32 settleMs = 2000;
    static constexpr juce::uint32 maxWaitMs = 6000;

    explicit StateAutosave (juce::ValueTree& watchedTree);
    ~StateAutosave() override;

    // What a write does; nothing is written while it is empty.
    void setWriter (std::function<void()> writeState);

    bool isPending() const noexcept { return pending; }

    // The steps of the timer, with the time given, so the rules can be checked without waiting.
    void noteChange (juce::uint32 nowMs);
    void poll (juce::uint32 nowMs);

private:
    void changed();
    void write();
    void timerCallback() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { changed(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { changed(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { changed(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { changed(); }
    void valueTreeRedirected (juce::ValueTree&) override { changed(); }

    juce::ValueTree& tree;
    std::function<void()> writer;
    bool pending = false, writing = false;
    juce::uint32 firstChangeMs = 0, lastChangeMs = 0;

    JUCE_DECLARE_NON_COPYABLE (StateAutosave)
};
