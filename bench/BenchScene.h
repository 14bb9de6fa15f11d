// The scene every benchmark runs on: the program's main window, headless, for the whole run,
// with a fixed seed and the bundled sprite.
#pragma once

// Installs the headless backend and opens the program's application and main window; the sprite
// is read relative to the working directory, as the program does.
void OpenBenchScene();

// Closes what OpenBenchScene opened and uninstalls the backend and the random source.
void CloseBenchScene();

// Gives the game's random source the benchmarks' fixed seed.
void UseFixedSeed();

// Sets the scene up with the bundled sprite, as the program's start does.
void UseBundledSprite();

// One frame as the program makes it: the frame task draws it and copies it onto the main window,
// then the loop's next pass presents the window.
void RunFrame();

// The loop's present of what changed, after a frame drawn some other way.
void PresentFrame();
