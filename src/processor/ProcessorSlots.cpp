// Effect order and slot types as state properties and as the chain's running copy, slot display
// names, and the destinations the current effects offer. Message thread only.

#include "processor/PluginProcessor.h"

#include "processor/GuardedWrite.h"

#include "parameters/Destinations.h"
#include "parameters/ParameterIds.h"
#include "parameters/SlotIds.h"
#include "xml/Fields.h"

namespace
{
// Keeps the effect order and the slot types in two places, as properties of the state tree and as
// the running copy in the effect chain. Edits write the property first, through the undo manager
// when one is given, and then update the chain; the two sync methods go the other way and rebuild
// the chain's copy from the state. Order text is checked when read and orders are checked before
// they are stored, so the chain receives a permutation of 0 to 9. Slot names and modulation
// destinations are derived on demand from the chain's current order and types.
constexpr std::array<int, 10> identityOrder { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
} // namespace

juce::String VondMurvAudioProcessor::orderToString (const std::array<int, 10>& order)
{
    juce::StringArray pieces;
    for (const auto slot : order)
        pieces.add (juce::String (slot));
    return pieces.joinIntoString (",");
}

// Falls back to the identity order as a whole and never repairs part of a list. Empty pieces are
// dropped before the count, so a trailing comma does no harm, but "0,1,2" or a list that repeats 3
// gives 0 to 9.
std::array<int, 10> VondMurvAudioProcessor::orderFromString (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ",", {});
    pieces.trim();
    pieces.removeEmptyStrings();

    if (pieces.size() != 10)
        return identityOrder;

    std::array<int, 10> order {};
    bool seen[10] {};
    for (int i = 0; i < 10; ++i)
    {
        const auto slot = VondXml::parseInteger (pieces[i]);
        // The range tests must come before seen[*slot], because the value is used as an index into
        // ten flags.
        if (! slot || *slot < 0 || *slot > 9 || seen[*slot])
            return identityOrder;
        seen[*slot] = true;
        order[(size_t) i] = (int) *slot;
    }
    return order;
}

// Ten values in range with no repeat must cover 0 to 9 exactly, so no second pass for absent slots
// is needed.
bool VondMurvAudioProcessor::isPermutation (const std::array<int, 10>& order) noexcept
{
    bool seen[10] {};
    for (const auto slot : order)
    {
        if (slot < 0 || slot > 9 || seen[slot])
            return false;
        seen[slot] = true;
    }
    return true;
}

// With a null undo manager the property is still written, but the change cannot be undone.
void VondMurvAudioProcessor::setOrderProperty (const std::array<int, 10>& order, juce::UndoManager* undo)
{
    // An order that is not a permutation would be ignored by the chain, and a later undo would
    // then jump to the identity order: such an order is not stored either.
    if (! isPermutation (order))
        return;

    apvts.state.setProperty ("effectOrder", orderToString (order), undo);
    effectChain.setOrder (order);
}

void VondMurvAudioProcessor::reorderEffects (const std::array<int, 10>& order)
{
    // Dropping a slot back where it was returns here, so it opens no undo transaction.
    if (! isPermutation (order) || order == chainOrder())
        return;
    beginUndoTransaction ("Reorder effects");
    recordChainChange ([&] { setOrderProperty (order, &undoManager); });
    endUndoTransaction();
}

void VondMurvAudioProcessor::syncOrderFromStateProperty()
{
    const auto text = apvts.state.getProperty ("effectOrder", orderToString (identityOrder)).toString();
    effectChain.setOrder (orderFromString (text));
}

// A slot without a stored type takes its own index as type, so slot 3 falls back to type 3.
void VondMurvAudioProcessor::syncSlotsFromState()
{
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
    {
        const int stored = (int) apvts.state.getProperty (VondEffects::slotTypeIdRef (slot), slot);
        effectChain.setSlotType (slot, VondEffects::clampType (stored));
    }
}

// With openTransaction false neither begin nor end is called here, so the caller's own transaction
// has to enclose the edits.
void VondMurvAudioProcessor::setSlotType (int slot, VondEffects::Type type, bool openTransaction)
{
    slot = juce::jlimit (0, 9, slot);
    type = VondEffects::clampType (type);
    if (chainSlotType (slot) == type)
        return;

    if (openTransaction)
        beginUndoTransaction ("Swap slot effect");

    apvts.state.setProperty (VondEffects::slotTypeIdRef (slot), static_cast<int> (type), &undoManager);

    // Matrix rows aimed at a parameter the new type does not have are switched off.
    const auto& specs = VondEffects::specsFor (type);
    for (int row = 0; row < VondParameters::numMatrixRows; ++row)
    {
        auto* destinationParameter = apvts.getParameter (VondParameters::modDestination[row].get());
        if (destinationParameter == nullptr)
            continue;

        // The parameter holds a normalised 0 to 1 value, which is converted to its plain range and
        // rounded before it can be decoded as a destination id.
        const int destination = juce::roundToInt (destinationParameter->convertFrom0to1 (destinationParameter->getValue()));
        int rowSlot = -1, key = -1;
        if (! VondEffects::decodeSlotDestination (destination, rowSlot, key) || rowSlot != slot || key == 0)
            continue;
        // The I|O target does not depend on the type's parameter list, so a row aimed at it
        // survives the swap.
        if (key == static_cast<int> (VondEffects::TargetKey::Io))
            continue;

        bool kept = false;
        // Beat is tested against the type itself instead of being looked up in the specs.
        if (key == static_cast<int> (VondEffects::TargetKey::Beat))
            kept = (type == VondEffects::Type::beatRepeater);
        else
            for (const auto& spec : specs)
                kept = kept || static_cast<int> (spec.targetKey) == key;

        if (kept)
            continue;

        // Plain value 0 is the "Off" destination.
        VondEdits::writePlain (destinationParameter, 0.0f);
        VondEdits::writePlain (apvts.getParameter (VondParameters::modEnabled[row].get()), 0.0f);
        pannerLinkSuspendedDestinations[(size_t) row] = 0;
    }

    effectChain.setSlotType (slot, type);
    if (openTransaction)
        endUndoTransaction();
}

// Adds a number only when the type occurs more than once, counted in chain order and not by slot
// index. If slots 3 and 7 share a type and 7 comes first in the chain, slot 7 gets 1 and slot 3
// gets 2.
juce::String VondMurvAudioProcessor::displayNameForSlot (int slot) const
{
    slot = juce::jlimit (0, 9, slot);
    const auto type = chainSlotType (slot);
    const auto order = chainOrder();

    int count = 0, occurrence = 1;
    bool passed = false;
    for (const auto positionSlot : order)
    {
        const auto s = juce::jlimit (0, 9, positionSlot);
        if (s == slot)
            passed = true;
        if (chainSlotType (s) != type)
            continue;
        ++count;
        // The flag is already set when the loop reaches the slot itself, so only earlier slots of
        // the same type raise the number.
        if (! passed)
            ++occurrence;
    }

    const juce::String name (VondEffects::typeName (type));
    return count < 2 ? name : name + " " + juce::String (occurrence);
}

// Refills the caller's vector with the three fixed ids, then the slots' targets in chain order, so
// a reorder also changes the sequence of the list.
void VondMurvAudioProcessor::activeDestinationIds (std::vector<int>& out) const
{
    out.clear();
    out.reserve (123);
    out.push_back (0);
    out.push_back (1);
    out.push_back (2);

    for (const auto positionSlot : chainOrder())
    {
        const auto slot = juce::jlimit (0, 9, positionSlot);
        const auto type = chainSlotType (slot);
        if (type == VondEffects::Type::timeSlicer || type == VondEffects::Type::multibandPanner)
            continue;

        out.push_back (VondEffects::slotDestination (slot, VondEffects::TargetKey::Io));

        bool taken[65] {};
        for (const auto& spec : VondEffects::specsFor (type))
        {
            const int key = static_cast<int> (spec.targetKey);
            if (key == 0 || key == static_cast<int> (VondEffects::TargetKey::Freeze))
                continue;
            // Several specs can share one target key, which is then offered once. The flags cover
            // keys up to 64; larger keys skip the check, as they would index past the array.
            if (key <= 64)
            {
                if (taken[key])
                    continue;
                taken[key] = true;
            }
            out.push_back (VondEffects::slotDestination (slot, key));
        }
    }
}

// Resolves fixed ids first, then the block of ten I|O ids, then ids that decode to a slot and key.
// The slot part follows the current order and types, so the text for one id can change after a
// swap or reorder.
juce::String VondMurvAudioProcessor::destinationDisplayName (int destination) const
{
    switch (destination)
    {
        case 0:   return "Off";
        case 1:   return "GLOBAL Input";
        case 2:   return "GLOBAL Output";
        case VondEffects::murvDestinationId: return "GLOBAL MURV";
        default:  break;
    }

    if (destination >= VondEffects::firstSlotIoDestination && destination < VondEffects::firstSlotIoDestination + 10)
        return displayNameForSlot (destination - VondEffects::firstSlotIoDestination) + " I|O";

    int slot = -1, key = -1;
    if (VondEffects::decodeSlotDestination (destination, slot, key) && key != 0)
    {
        const auto type = chainSlotType (slot);
        for (const auto& spec : VondEffects::specsFor (type))
            if (static_cast<int> (spec.targetKey) == key)
                return displayNameForSlot (slot) + " " + juce::String (spec.name).toUpperCase();

        // Reached when the slot's current type has no spec for this key; the generic target name
        // is used instead.
        return displayNameForSlot (slot) + " " + VondEffects::targetName (static_cast<VondEffects::TargetKey> (key));
    }

    return "Legacy target " + juce::String (destination);
}
