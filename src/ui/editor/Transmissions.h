#pragma once

// The built-in table of short creative prompts the transmission overlay types out: plain ASCII
// sentences of 8 to 61 bytes, no two alike.

namespace VondTransmissions
{
constexpr int count = 416;
extern const char* const messages[count];
} // namespace VondTransmissions
