/*
 * Tells a randomiser which parameters of a slot it may change and how low it may set them.
 * effectParameterIds clamps the type before using it for the engine test and the catalogue lookup,
 * then filters the catalogue's entries into ids. Parameter values are read from the state and none
 * are written.
 */
#include "random/EffectRandomisation.h"

#include "parameters/SlotIds.h"

bool isTimeSlicerGranular (juce::AudioProcessorValueTreeState& state, int slot, VondEffects::Type type)
{
    if (type != VondEffects::Type::timeSlicer)
        return false;
    const auto* engine = state.getParameter (VondEffects::slotParameterIdRef (slot, type, "engine"));
    // getValue is normalised, so it is converted to the plain value before the comparison.
    return engine != nullptr && engine->convertFrom0to1 (engine->getValue()) >= 0.5f;
}

juce::StringArray effectParameterIds (juce::AudioProcessorValueTreeState& state, int slot, VondEffects::Type type, bool deep)
{
    type = VondEffects::clampType (type);
    juce::StringArray ids;
    if (type == VondEffects::Type::multibandPanner || isTimeSlicerGranular (state, slot, type))
        return ids;

    const juce::StringArray deepSlicerIds { "decelAccel", "pitch", "jitter", "probability" };
    for (const auto& spec : VondEffects::specsFor (type))
    {
        if (! spec.randomisable)
            continue;
        // deep narrows the list for the time slicer only; other types return the same ids either
        // way.
        if (deep && type == VondEffects::Type::timeSlicer && ! deepSlicerIds.contains (spec.id))
            continue;
        ids.add (VondEffects::slotParameterIdRef (slot, type, spec.id));
    }
    return ids;
}

float effectRandomMinimumNormalised (juce::AudioProcessorValueTreeState& state, int slot, VondEffects::Type type,
                                     const juce::String& id)
{
    if (type != VondEffects::Type::ratchet)
        return 0.0f;
    const auto& countId = VondEffects::slotParameterIdRef (slot, type, "count");
    // Without the isEmpty test, an empty id would match a count parameter that the catalogue does
    // not have.
    if (countId.isEmpty() || id != countId)
        return 0.0f;
    const auto* count = state.getParameter (countId);
    return count != nullptr ? juce::jlimit (0.0f, 1.0f, count->convertTo0to1 (2.0f)) : 0.0f;
}
