#include "support/BusySettings.h"

// Bucket brigade on, repeat pitch (with its octave companion), diffusion, a stereo offset and
// high feedback: every per-sample path of the delay runs.
VOND_BUSY_SETTING (legacyDelayBusy, VondEffects::Type::afterimageDelay,
                   { { "mix", 1.0f }, { "timing", 0.0f }, { "time", 180.0f }, { "feedback", 0.8f },
                     { "tone", 6000.0f }, { "pingPong", 1.0f }, { "stereoOffset", 0.3f }, { "diffusion", 0.5f },
                     { "bbd", 1.0f }, { "bbdAge", 0.6f }, { "bbdClock", 0.4f }, { "bbdStages", 4.0f },
                     { "pitch", 7.0f }, { "pitchWindow", 60.0f } })
