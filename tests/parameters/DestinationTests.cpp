/*
 * Pins the numbering that turns a slot and target key into a modulation destination, along with
 * its display names. The tests check chosen pairs against written numbers and then run the encoder
 * and decoder against each other over the whole slot range, which catches gaps and overlaps that
 * single examples would miss.
 */
#include "parameters/Destinations.h"

#include <gtest/gtest.h>

using namespace VondEffects;

TEST (Destinations, SlotFormulaAndNames)
{
    const auto names = allDestinationChoices();
    ASSERT_EQ (names.size(), 795);

    struct Case { int slot; int key; int destination; const char* name; };
    // Keys 0 to 64 use 54 + 65 * slot + key, so slot 9 key 64 is 703. Keys 65 to 73 are grouped by
    // key instead, as 704 + 10 * (key - 65) + slot: slot 4 key 67 is 728.
    const Case cases[] = {
        { 0, 1, 55, "Slot 1 Mix" },          { 9, 64, 703, "Slot 10 Stereo" },
        { 3, 0, 249, "Slot 4 Reserved" },    { 3, 65, 707, "Slot 4 I|O" },
        { 0, 66, 714, "Slot 1 Beat" },       { 9, 73, 793, "Slot 10 M/S Balance" },
        { 4, 67, 728, "Slot 5 Decel / Accel" }, { 0, 0, 54, "Slot 1 Reserved" },
        { 1, 0, 119, "Slot 2 Reserved" },    { 0, 65, 704, "Slot 1 I|O" },
        { 9, 66, 723, "Slot 10 Beat" },      { 0, 67, 724, "Slot 1 Decel / Accel" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (slotDestination (c.slot, c.key), c.destination) << c.name;
        EXPECT_EQ (names[c.destination], c.name);

        int slot = -1, key = -1;
        ASSERT_TRUE (decodeSlotDestination (c.destination, slot, key));
        EXPECT_EQ (slot, c.slot) << c.name;
        EXPECT_EQ (key, c.key) << c.name;
    }

    // A bad slot or key isn't clamped here; it gives 0, the "Off" destination.
    EXPECT_EQ (slotDestination (10, 1), 0);
    EXPECT_EQ (slotDestination (2, 74), 0);
    EXPECT_EQ (slotDestination (-1, 1), 0);

    EXPECT_EQ (names[0], "Off");
    EXPECT_EQ (names[1], "Global Input");
    EXPECT_EQ (names[2], "Global Output");
    EXPECT_EQ (names[3], "Legacy Aperture Mix");
    EXPECT_EQ (names[7], "Legacy Comb Mix");
    EXPECT_EQ (names[53], "Legacy Corrode Clip Level");
    EXPECT_EQ (names[794], "Global MURV");
    EXPECT_EQ (murvDestinationId, 794);
}

TEST (Destinations, NumberingRoundTripsOverTheWholeSlotRange)
{
    int slot = 0, key = 0;
    // These 740 numbers are 10 slots times 74 keys. The loop over pairs below is needed as well,
    // to show that no two pairs share a number.
    for (int d = 54; d < 794; ++d)
    {
        ASSERT_TRUE (decodeSlotDestination (d, slot, key)) << d;
        EXPECT_EQ (slotDestination (slot, key), d);
    }
    for (int s = 0; s < numSlots; ++s)
        for (int k = 0; k < numTargetKeys; ++k)
        {
            ASSERT_TRUE (decodeSlotDestination (slotDestination (s, k), slot, key));
            EXPECT_EQ (slot, s);
            EXPECT_EQ (key, k);
        }

    // The numbers just outside the slot range belong to a legacy destination and to the global
    // one, so decoding must refuse them.
    EXPECT_FALSE (decodeSlotDestination (53, slot, key));
    EXPECT_FALSE (decodeSlotDestination (794, slot, key));
}
