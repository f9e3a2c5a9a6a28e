#include "support/BusySettings.h"

// The phase vocoder at +7 semitones with feedback and a stereo offset: two FFT pairs per hop.
VOND_BUSY_SETTING (pitchEffectBusy, VondEffects::Type::pitchShifter,
                   { { "algorithm", 1.0f }, { "mix", 1.0f }, { "pitch", 7.0f }, { "fine", 10.0f },
                     { "stereo", 6.0f }, { "feedback", 0.5f } })
