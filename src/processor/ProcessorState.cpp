// The state document: writing it, opening the binary wrapper and loading it into the processor.
// Message thread only.

#include "processor/PluginProcessor.h"

#include "parameters/SlotIds.h"
#include "xml/SafeXml.h"
#include "processor/StateMigrations.h"
#include "theme/ColourRecall.h"

#include <cmath>

namespace
{
// Turns the processor's state into a binary block and back. Writing copies the parameter tree,
// adds order, limiter lock, slot types, colours and editor size as properties, and wraps the XML.
// Reading checks the wrapper, parses the text, migrates the resulting tree and lays its values
// over a tree of defaults, which then replaces the live state; the sync calls follow that
// replacement. Host state and presets share applyStateXml and differ in the MIDI mapping policy
// and in whether the editor size is kept.
constexpr std::array<int, 10> identityOrder { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
constexpr juce::uint32 stateMagic = 0x21324356;   // "VC2!" read as a little-endian u32

// A PARAM value is taken only as a whole finite number; anything else leaves the default.
bool isFiniteNumber (const juce::String& text)
{
    auto p = text.trim().getCharPointer();
    if (p.isEmpty())
        return false;
    const auto value = juce::CharacterFunctions::readDoubleValue (p);
    return p.isEmpty() && std::isfinite (value);
}

} // namespace

//==============================================================================
void VondMurvAudioProcessor::writeState (juce::MemoryBlock& destination)
{
    // Controller moves of the last blocks reach the state tree on a timer; a state written
    // before it fires still carries them.
    midiCc.flushControllerValuesToState();
    // The properties set below go to this copy and leave the live tree alone.
    auto copy = apvts.copyState();

    // While a slot is soloed the other slots' bypasses are the solo's; the sound is the saved ones.
    dropBrokenSolo();
    if (soloSlot >= 0)
    {
        // Example: with slot 2 soloed over a rack that had nothing bypassed, the live values are 1
        // except for slot 2, but the document gets 0 for all of them.
        for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        {
            auto child = copy.getChildWithProperty ("id", VondEffects::slotBypassIdRef (slot));
            if (child.isValid())
                child.setProperty ("value", soloSavedBypass[(size_t) slot] ? 1.0 : 0.0, nullptr);
        }
    }

    copy.setProperty ("effectOrder", orderToString (chainOrder()), nullptr);
    copy.setProperty ("limiterRandomLocked", limiterLocked.load(), nullptr);
    // documentVersion reads this stamp at load time, and it decides which migrations run.
    copy.setProperty ("vondStateVersion", stateVersion, nullptr);

    VondColourRecall::ensureLoaded();
    auto& colours = VondColourRecall::store();
    if (colours.recall.load())
    {
        VondColourRecall::Colours current;
        for (size_t k = 0; k < 4; ++k)
        {
            current.hues[k] = colours.hue[k].load();
            current.gains[k] = colours.bright[k].load();
        }
        copy.setProperty ("uiColourHues", VondColourRecall::formatHueList (current), nullptr);
    }

    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        copy.setProperty (VondEffects::slotTypeIdRef (slot), static_cast<int> (chainSlotType (slot)), nullptr);

    const int width = editorWidth.load(), height = editorHeight.load();
    // A size is written only when both sides reach the lower limits that applyStateXml clamps to.
    // Without both properties a load keeps the current size.
    if (width >= 1220 && height >= 760)
    {
        copy.setProperty ("editorWidth", width, nullptr);
        copy.setProperty ("editorHeight", height, nullptr);
    }

    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destination);
}

void VondMurvAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    writeState (destData);
}

// The layout is four bytes of magic and four of text length, both little-endian, then the text
// from byte 8, so a block of 8 bytes or fewer holds none. A failed check returns null before the
// processor's state is touched.
std::unique_ptr<juce::XmlElement> VondMurvAudioProcessor::openStateBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return nullptr;

    // The stored length is only an upper bound: a 108-byte block that states 500 is read as 100
    // bytes of text, and bytes beyond the stated length are ignored.
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0)
        return nullptr;

    // The framework keeps invalid UTF-8 in a string as it is, and its parser then reads past the
    // end of a cut-off sequence: such text is no state document.
    const auto textBytes = std::min<juce::uint32> ((juce::uint32) (sizeInBytes - 8), length);
    if (! juce::CharPointer_UTF8::isValidString (bytes + 8, (int) textBytes))
        return nullptr;
    return VondXml::parseText (juce::String::fromUTF8 (bytes + 8, (int) textBytes));
}

void VondMurvAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The host callback returns nothing, so the result is dropped; a block that is refused leaves
    // the current state as it was.
    loadStateBlob (data, sizeInBytes);
}

bool VondMurvAudioProcessor::loadStateBlob (const void* data, int sizeInBytes)
{
    auto xml = openStateBlob (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType().toString()))
        return false;
    applyStateXml (*xml, takeFromState);
    return true;
}

bool VondMurvAudioProcessor::loadPresetFromData (const void* data, int sizeInBytes)
{
    auto xml = openStateBlob (data, sizeInBytes);
    if (xml == nullptr)
        return false;
    // applyStateXml returns without a result when the type is wrong, so the type is tested here to
    // let the caller know that the preset was refused.
    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || tree.getType() != apvts.state.getType())
        return false;

    // applyStateXml stores the document's editor size. Loading a preset is not to resize the
    // editor, so the present size is put back afterwards.
    const int width = editorWidth.load(), height = editorHeight.load();
    applyStateXml (*xml, midiCc.saveMidiWithPresets ? takeFromPresetIfPresent : keepCurrentMappings);
    editorWidth.store (width);
    editorHeight.store (height);
    return true;
}

//==============================================================================
void VondMurvAudioProcessor::applyStateXml (const juce::XmlElement& document, MidiMapStatePolicy policy)
{
    auto tree = juce::ValueTree::fromXml (document);
    if (! tree.isValid() || tree.getType() != apvts.state.getType())
        return;

    // The mappings are held as a copy without a parent, because a ValueTree node can have only one
    // and this one may be appended to the new state below.
    juce::ValueTree documentMappings;
    if (auto child = tree.getChildWithName ("MidiCcMappings"); child.isValid())
    {
        documentMappings = child.createCopy();
        tree.removeChild (child, nullptr);
    }

    // Read before the migrations, since migrateLegacyStateToSlots stamps 20 on the tree.
    const int version = VondStateMigrations::documentVersion (tree);
    const auto order = orderFromString (tree.getProperty ("effectOrder", orderToString (identityOrder)).toString());
    const bool locked = (bool) tree.getProperty ("limiterRandomLocked", false);

    if (tree.hasProperty ("editorWidth") && tree.hasProperty ("editorHeight"))
    {
        // Sizes outside the limits are pulled in: a width of 3000 becomes 2200 and a height of 100
        // becomes 760.
        editorWidth.store (juce::jlimit (1220, 2200, (int) tree.getProperty ("editorWidth")));
        editorHeight.store (juce::jlimit (760, 1500, (int) tree.getProperty ("editorHeight")));
        tree.removeProperty ("editorWidth", nullptr);
        tree.removeProperty ("editorHeight", nullptr);
    }

    // The slot step has to precede the delay step, which looks for the per-slot ids that it
    // creates, and the reading of the slot types, which it sets for old documents.
    VondStateMigrations::migrateLimiterCurve (tree, version);
    migrateLegacyStateToSlots (tree, version);
    VondStateMigrations::migrateDelayDivisions (tree, version);

    std::array<VondEffects::Type, 10> types {};
    // A slot without a type property takes the type of its own index, so slot 3 gets type 3.
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        types[(size_t) slot] = VondEffects::clampType ((int) tree.getProperty (VondEffects::slotTypeIdRef (slot), slot));

    VondStateMigrations::migrateTuneDepths (tree, version, types);

    // The new state: every parameter at its default, then the document's values by id.
    auto copy = apvts.copyState();
    std::unordered_map<juce::String, juce::ValueTree> childrenById;
    for (auto child : copy)
    {
        const auto id = child.getProperty ("id").toString();
        if (auto* parameter = apvts.getParameter (id))
        {
            child.setProperty ("value", (double) parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
            // A ValueTree is a handle to shared data, so a value set through the map changes copy
            // itself. Children whose id names no parameter are neither reset nor indexed.
            childrenById.emplace (id, child);
        }
    }

    for (const auto& child : tree)
    {
        // An id with no match here is skipped, so old ids left behind by the migrations stay out
        // of the new state. If the document repeats an id, the last accepted value wins.
        const auto found = childrenById.find (child.getProperty ("id").toString());
        if (found == childrenById.end() || ! child.hasProperty ("value"))
            continue;
        const auto& value = child.getProperty ("value");
        if (! isFiniteNumber (value.toString()))
            continue;
        found->second.setProperty ("value", value, nullptr);
    }

    copy.setProperty ("effectOrder", orderToString (order), nullptr);
    copy.setProperty ("limiterRandomLocked", locked, nullptr);
    copy.setProperty ("vondStateVersion", stateVersion, nullptr);
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        copy.setProperty (VondEffects::slotTypeIdRef (slot), static_cast<int> (types[(size_t) slot]), nullptr);

    // The global map overrides the policy and keeps the current mappings. Otherwise takeFromState
    // removes them even if the document has none, while takeFromPresetIfPresent replaces them only
    // if it has some.
    const auto effective = midiCc.globalMidiMapEnabled ? keepCurrentMappings : policy;
    if (effective == takeFromState || (effective == takeFromPresetIfPresent && documentMappings.isValid()))
    {
        if (auto own = copy.getChildWithName ("MidiCcMappings"); own.isValid())
            copy.removeChild (own, nullptr);
        if (documentMappings.isValid())
            copy.appendChild (documentMappings, nullptr);
    }

    apvts.replaceState (copy);

    // The hues are read from the document's tree, as they are not copied into the new state.
    if (tree.hasProperty ("uiColourHues"))
    {
        if (const auto colours = VondColourRecall::parseHueList (tree.getProperty ("uiColourHues").toString()))
        {
            VondColourRecall::ensureLoaded();
            const auto& store = VondColourRecall::store();
            if (store.recall.load() && store.apply.load() != nullptr)
                VondColourRecall::requestApply (colours->hues, colours->gains);
        }
    }

    syncMidiCcMappingsFromState();
    pannerLinkSuspendedDestinations.fill (0);
    setOrderProperty (order, nullptr);
    limiterLocked.store (locked);
    syncSlotsFromState();
    // Runs after syncSlotsFromState, so that chainSlotType is asked about the loaded slots and not
    // the previous ones.
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        if (chainSlotType (slot) == VondEffects::Type::multibandPanner)
            syncPannerMurvLinkState (slot);
    // The saved bypasses belong to the state just replaced; toggling a solo left standing would
    // write them over the loaded ones.
    soloSlot = -1;
    // Undo steps recorded before the load would put values of the old state into the new one.
    undoManager.clearUndoHistory();
}

void VondMurvAudioProcessor::migrateLegacyStateToSlots (juce::ValueTree& tree, int version)
{
    VondStateMigrations::migrateLegacyStateToSlots (tree, version);
}
