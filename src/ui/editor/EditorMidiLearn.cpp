/*
 * Runs MIDI learn from the control's request to the stored assignment. A request unlearns, cancels
 * or arms at once, while a captured controller is picked up later by updateMidiLearnVisuals, which
 * writes it to the map and then compares the learn state and map version with the last ones shown.
 * Both paths report through showMidiLearnNotice, which also remembers the control that asked, so
 * the result of a later capture appears beside it.
 */
#include "ui/editor/EditorMidiLearn.h"

#include "processor/PluginProcessor.h"
#include "ui/common/DelayedCall.h"

namespace
{
// Matches the prompt for an armed parameter but neither "MIDI LEARNED:" nor "MIDI LEARN
// CANCELLED", so those results stay visible when learning ends. The prompt's text must keep this
// prefix.
const juce::String armedPrefix { "MIDI LEARN:" };
const juce::String mapFullText { "MIDI MAP FULL (32 ASSIGNMENTS) - delete one in Settings > MIDI" };

juce::String controllerText (int cc)
{
    return cc == VondMidiCc::pitchBendCode ? juce::String ("Pitch Bend") : "CC " + juce::String (cc);
}
} // namespace

EditorMidiLearn::EditorMidiLearn (VondMurvAudioProcessor& owner, juce::Component& noticeRoot, juce::Label& noticeLabel)
    : processor (owner), root (noticeRoot), notice (noticeLabel)
{
    // Starting from the current version keeps the first tick from announcing a map change that
    // never happened.
    shownMidiMapVersion = processor.midiCc.midiCcVersion.load (std::memory_order_relaxed);
}

EditorMidiLearn::~EditorMidiLearn() = default;

juce::String EditorMidiLearn::displayName (const juce::String& parameterId) const
{
    if (auto* parameter = processor.apvts.getParameter (parameterId))
        return parameter->getName (64);
    return parameterId;
}

void EditorMidiLearn::midiLearnRequested (const juce::String& parameterId, juce::Component& source)
{
    auto& table = processor.midiCc;
    const auto name = displayName (parameterId);
    const auto found = processor.parameterIndexById.find (parameterId);
    const int index = found != processor.parameterIndexById.end() ? found->second : -1;

    int existing = -1, mapped = 0, ownSlot = -1, freeSlot = -1;
    for (int slot = 0; slot < VondMidiCc::numSlots; ++slot)
    {
        const auto s = table.getSlot (slot);
        // An unknown parameter has index -1, and so does the target of an empty slot may be
        // negative; the index test keeps the two from matching.
        if (index >= 0 && s.target == index)
        {
            if (ownSlot < 0)
                ownSlot = slot;
            if (s.cc >= 0)
            {
                if (existing < 0)
                    existing = s.cc;
                ++mapped;
            }
        }
        if (s.target < 0 && freeSlot < 0)
            freeSlot = slot;
    }

    juce::String text;
    if (index >= 0 && mapped > 0)
    {
        // Learning is cancelled before the slots are emptied. All slots that map this parameter go
        // in one undo step, though the notice names just the first controller found.
        processor.cancelMidiLearn();
        processor.beginUndoTransaction ("Unlearn MIDI: " + parameterId);
        for (int slot = 0; slot < VondMidiCc::numSlots; ++slot)
            if (const auto s = table.getSlot (slot); s.cc >= 0 && s.target == index)
                processor.setMidiCcSlot (slot, VondMidiCc::Slot {});
        processor.storeGlobalMidiMap();
        processor.endUndoTransaction();
        text = "MIDI UNLEARNED: " + name + " (was " + controllerText (existing) + ") - UNDO AVAILABLE";
    }
    else
    {
        // A slot that already targets the parameter is reused before a free one is taken, even if
        // it has no controller yet.
        const int slot = ownSlot >= 0 ? ownSlot : freeSlot;
        if (index < 0 || slot < 0)
        {
            learnRequestParameter = -1;
            text = mapFullText;
        }
        else if (slot == table.midiLearnAudioSlot.load() && index == table.midiLearnArmedParameter.load())
        {
            processor.cancelMidiLearn();
            learnRequestParameter = -1;
            text = "MIDI LEARN CANCELLED";
        }
        else
        {
            // Cleared first: arming stores the audio slot last, and a slot left armed from an
            // earlier request could otherwise capture a controller for this parameter.
            processor.cancelMidiLearn();
            table.armMidiLearn (index, slot);
            // Marks the learn as started from here, so updateMidiLearnVisuals keeps the source
            // control as the notice's anchor.
            learnRequestParameter = index;
            text = "MIDI LEARN: move a controller for " + name;
        }
    }

    // The notice comes first because it stores the anchor; the update then shows the new learn
    // state without waiting for the next tick.
    showMidiLearnNotice (text, &source);
    updateMidiLearnVisuals();
}

void EditorMidiLearn::updateMidiLearnVisuals()
{
    auto& table = processor.midiCc;
    const int code = table.takeMidiLearnCapture();
    const int armed = table.midiLearnArmedParameter.load();
    if (code >= 0 && armed >= 0)
    {
        const auto capture = VondMidiCc::decodeCapture (code);
        if (! capture || armed >= (int) processor.parameterList.size())
        {
            processor.cancelMidiLearn();   // a code that names no slot, or no such parameter
        }
        else
        {
            // Read before the slot is overwritten, so its invert and pickup settings survive the
            // new assignment.
            const auto current = table.getSlot (capture->slot);
            const auto id = processor.parameterList[(size_t) armed]->getParameterID();
            table.midiLearnArmedParameter.store (-1);
            table.midiLearnUiSlot.store (-1);

            processor.beginUndoTransaction ("MIDI Learn: " + id);
            // Leaves the parameter with one controller: if slots 3 and 7 both target it and the
            // capture names slot 3, slot 7 is emptied.
            for (int slot = 0; slot < VondMidiCc::numSlots; ++slot)
                if (slot != capture->slot && table.getSlot (slot).target == armed)
                    processor.setMidiCcSlot (slot, VondMidiCc::Slot {});
            processor.setMidiCcSlot (capture->slot, { capture->cc, capture->channel, armed, current.invert, current.pickup, true });
            processor.storeGlobalMidiMap();
            processor.endUndoTransaction();

            showMidiLearnNotice ("MIDI LEARNED: " + MidiLearnClient::describeController (capture->cc, capture->channel)
                                     + "  >  " + displayName (id),
                                 learnSourceComponent.getComponent());
        }
    }

    // Read after the capture is handled, so a finished learn is published in the same call.
    const int learning = processor.currentMidiLearnParameter();
    const auto version = table.midiCcVersion.load();

    if (learning >= 0 && learning != shownArmedParameter && learning != learnRequestParameter)
        learnSourceComponent = nullptr;   // armed elsewhere, for example on the MIDI page

    if (learning == shownArmedParameter && version == shownMidiMapVersion)
    {
        if (learning >= 0)
            processor.notifyMidiLearnClients (learning);   // the armed control keeps pulsing
        return;
    }

    shownArmedParameter = learning;
    shownMidiMapVersion = version;
    // Passes -1 in place of a parameter index, because the change may concern more than the armed
    // control. The shown values are stored first, so the next tick compares with this state.
    processor.notifyMidiLearnClients (-1);
    if (learning < 0 && notice.isVisible() && notice.getText().startsWith (armedPrefix))
        notice.setVisible (false);
}

void EditorMidiLearn::showMidiLearnNotice (const juce::String& text, juce::Component* anchor)
{
    learnSourceComponent = anchor;
    notice.setText (text, juce::dontSendNotification);

    const int rootW = root.getWidth(), rootH = root.getHeight();
    const int nw = juce::jmin (juce::roundToInt (notice.getFont().getStringWidthFloat (text)) + 28, rootW - 8);
    const auto area = anchor != nullptr ? root.getLocalArea (anchor, anchor->getLocalBounds())
                                        : juce::Rectangle<int> (rootW / 2, rootH / 2, 0, 0);
    // Keeps 4 px free on both sides. In a root 1000 px wide, a 300 px notice centred at 980 would
    // start at 830 and is moved to 696. The outer jmax keeps the upper limit from falling below 4
    // in a tiny root.
    const int x = juce::jlimit (4, juce::jmax (juce::jmax (rootW - nw, 8) - 4, 4), area.getCentreX() - nw / 2);
    const int y = juce::jlimit (4, juce::jmax (juce::jmax (rootH, 34) - 30, 4), area.getBottom() + 2);
    notice.setBounds (x, y, juce::jmax (0, nw), 26);
    notice.setVisible (true);

    // Each notice gets a new number, so the timer of an older one finds a mismatch and leaves the
    // newer text alone. If learning is still active when the timer fires, the prompt stays until
    // updateMidiLearnVisuals sees learning end.
    const int serial = ++noticeSerial;
    VondUi::callAfterDelay (noticeHideMs, [self = juce::WeakReference<EditorMidiLearn> (this), serial]
    {
        if (auto* flow = self.get())
            if (flow->noticeSerial == serial && flow->processor.currentMidiLearnParameter() < 0)
                flow->notice.setVisible (false);
    });
}
