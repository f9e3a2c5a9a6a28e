#pragma once

// The interface's side of colour recall: registers the function that applies colours found in a
// loaded state (through a short-lived theme manager, so it works with no window open). Any thread;
// idempotent. Called before the processor exists, by the editor and by the command-line tool.

namespace VondTheme
{
void registerColourRecall();
} // namespace VondTheme
