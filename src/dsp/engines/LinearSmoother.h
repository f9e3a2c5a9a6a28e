#pragma once

// A ramp from the current value to a target in equal steps over a fixed number of samples,
// floor (sampleRate x ramp time), set in prepare. With a ramp length of 0 a new target is taken
// at once; setting the present target again changes nothing.

#include <cmath>

class LinearSmoother
{
public:
    void prepare (double sampleRate, double rampSeconds) noexcept
    {
        rampLength = (int) std::floor (sampleRate * rampSeconds);
    }

    void setTarget (float newTarget) noexcept
    {
        if (newTarget == target)
            return;

        if (rampLength <= 0)
        {
            current = target = newTarget;
            countdown = 0;
            return;
        }

        target = newTarget;
        countdown = rampLength;
        step = (target - current) / (float) rampLength;
    }

    void setCurrentAndTarget (float value) noexcept
    {
        current = target = value;
        countdown = 0;
    }

    float next() noexcept
    {
        if (countdown > 0)
        {
            current += step;
            if (--countdown == 0)
                current = target;
        }
        return current;
    }

    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    bool isSmoothing() const noexcept { return countdown > 0; }
    int getRampLength() const noexcept { return rampLength; }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0;
    int rampLength = 0;
};
