/*
 * Converts between plain and normalised parameter values, and builds state blobs by hand.
 */
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

namespace VondTest
{
void setPlain (VondMurvAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float plain (VondMurvAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.apvts.getParameter (id);
    return parameter == nullptr ? -1.0e9f : parameter->convertFrom0to1 (parameter->getValue());
}

juce::MemoryBlock wrapState (const juce::String& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    // The length counts UTF-8 bytes without the closing zero, so "é" counts as 2.
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    // The stream may grow the block beyond what was written; flushing trims it before it is
    // returned.
    out.flush();
    return blob;
}
} // namespace VondTest
