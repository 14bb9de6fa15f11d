// The MIDI player library, bound by name when the program starts, as the program on Windows has
// it: dat\GuruGuruSMF.dll beside the program, its entry points looked up by name.
#pragma once

// Loads dat\GuruGuruSMF.dll from the program's own folder (never from the search path) and looks
// up its entry points; raises EPlatformError naming the file and the system's reason when either
// fails. The entry points (GuruGuruSMF.h) call into it from then on; before, they raise
// ENotSupported.
void BindMidiLibrary();
