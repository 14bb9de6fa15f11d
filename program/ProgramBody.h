// The program body: title, main window, message loop.
#pragma once

// The program's name: the main window's caption and the boxes' caption.
constexpr const char* kProgramTitle = "ポルミナ";

// Runs the program on the installed backend; returns when the application has terminated.
void ProgramBody();
