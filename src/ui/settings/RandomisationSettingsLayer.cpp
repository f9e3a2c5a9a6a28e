#include "ui/settings/RandomisationSettingsLayer.h"

RandomisationSettingsLayer::RandomisationSettingsLayer (VondMurvAudioProcessor& p)
    : PlaceholderLayer ("SETTINGS"), processor (p)
{
}

void RandomisationSettingsLayer::showSettings() { showLayer(); }
