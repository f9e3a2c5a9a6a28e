/*
 * Tree callbacks note the time of a change and start a 100 ms timer, whose poll writes once one of
 * the two waits is over. write stops the timer and clears pending before it calls the writer.
 * While the writer runs, writing is set, so changes it causes in the tree do not arm another
 * write.
 */
#include "processor/StateAutosave.h"

namespace
{
constexpr int pollIntervalMs = 100;
}

StateAutosave::StateAutosave (juce::ValueTree& watchedTree) : tree (watchedTree)
{
    tree.addListener (this);
}

StateAutosave::~StateAutosave()
{
    stopTimer();
    tree.removeListener (this);
}

void StateAutosave::setWriter (std::function<void()> writeState)
{
    writer = std::move (writeState);
}

void StateAutosave::changed()
{
    noteChange (juce::Time::getMillisecondCounter());
}

void StateAutosave::noteChange (juce::uint32 nowMs)
{
    // Writing the state flushes pending controller values into the tree: that is no new change.
    if (writing)
        return;
    if (! pending)
        firstChangeMs = nowMs;
    pending = true;
    lastChangeMs = nowMs;
    if (! isTimerRunning())
        startTimer (pollIntervalMs);
}

void StateAutosave::poll (juce::uint32 nowMs)
{
    if (! pending)
    {
        stopTimer();
        return;
    }
    // With a change every second from 0 ms, the settle test keeps failing and the second test
    // writes at about 6000 ms. Unsigned subtraction keeps both differences right when the
    // millisecond counter wraps.
    if (nowMs - lastChangeMs >= settleMs || nowMs - firstChangeMs >= maxWaitMs)
        write();
}

void StateAutosave::write()
{
    stopTimer();
    pending = false;
    if (writer == nullptr)
        return;
    const juce::ScopedValueSetter<bool> guard (writing, true);
    writer();
}

void StateAutosave::timerCallback()
{
    poll (juce::Time::getMillisecondCounter());
}
