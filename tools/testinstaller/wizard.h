// The wizard: a setup window that copies a few files and ends with "Finish".
#pragma once

#include "settings.h"

// Shows the window of class "Tamberlochvin_Win" until "Finish" is pressed.
void RunWizard(const Settings& settings);
