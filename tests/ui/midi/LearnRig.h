/*
 * Builds a processor, its editor and one slider bound to slot 0's cutoff, then lets tests feed
 * MIDI through processBlock and read the editor's notice. The processor is prepared before the
 * editor opens, and one block size serves both prepareToPlay and send. The processor outlives the
 * editor and sliders, which hold references to it.
 */
#pragma once

// The real editor on a real processor, prepared for audio so tests can send MIDI through the
// block callback, with a MurvSlider in the editor's root as the learnable control.

#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"
#include "ui/controls/MurvSlider.h"
#include "ui/editor/PluginEditor.h"

#include <memory>

namespace VondUiTest
{
struct LearnRig
{
    explicit LearnRig (VondUpdate::Service::Options updateOptions = {}) : processor (std::move (updateOptions))
    {
        processor.prepareToPlay (48000.0, blockSize);
        editor = std::make_unique<VondMurvAudioProcessorEditor> (processor);
        slider = addSlider (cutoffId, { 300, 300, 119, 150 });
    }

    ~LearnRig()
    {
        // Sliders go first because they are children of the editor's root, and the editor goes
        // before the processor releases its resources.
        sliders.clear();
        slider.reset();
        editor.reset();
        processor.releaseResources();
    }

    // The caller owns the result and must destroy it before the editor, or move it into `sliders`,
    // which the destructor clears first.
    std::unique_ptr<MurvSlider> addSlider (const juce::String& id, juce::Rectangle<int> bounds)
    {
        auto s = std::make_unique<MurvSlider> (processor.apvts, processor, id.toRawUTF8(), "Cutoff", 0, MurvSlider::rotary,
                                               " Hz", 0);
        editor->root.addAndMakeVisible (*s);
        s->setBounds (bounds);
        return s;
    }

    // One block with the messages at its start.
    void send (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& message : messages)
            midi.addEvent (message, 0);
        processor.processBlock (buffer, midi);
    }

    void rightPress (juce::Component& control);

    int index (const juce::String& id) const { return processor.parameterIndexById.at (id); }
    juce::String noticeText() const { return editor->midiNotice.getText(); }
    bool noticeShown() const { return editor->midiNotice.isVisible(); }

    static constexpr int blockSize = 256;
    inline static const juce::String cutoffId = VondEffects::slotParameterIdRef (0, VondEffects::Type::apertureFilter, "cutoff");

    VondMurvAudioProcessor processor;
    std::unique_ptr<VondMurvAudioProcessorEditor> editor;
    std::unique_ptr<MurvSlider> slider;
    std::vector<std::unique_ptr<MurvSlider>> sliders;
};
} // namespace VondUiTest
