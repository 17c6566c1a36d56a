// The installer's two window classes, which the supervision step waits for by default.
#include "supervision/supervision_step.h"

const char INSTALLER_WINDOW_CLASS[] = "Tamberlochvin_Win";
const char SETUP_WINDOW_CLASS[] = "TamberlochvinSetup30";
