#pragma once

// The interface's reader of the processor's modulation source ring, shared by the LFO and
// MATRIX pages. Until the live displays exist it reads nothing and does not register, so the
// audio thread does not fill the ring for nobody. Message thread only.

class VondMurvAudioProcessor;

class ModSourceHistory
{
public:
    explicit ModSourceHistory (VondMurvAudioProcessor& p) : processor (p) {}

private:
    [[maybe_unused]] VondMurvAudioProcessor& processor;
};
