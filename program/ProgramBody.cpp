/*
 * Initialises the application, titles it, creates the main window, then runs the loop.
 */
#include "ProgramBody.h"

#include "Application.h"
#include "UnitForm.h"

void ProgramBody() {
  Application->Initialize();
  Application->SetTitle(kProgramTitle);
  Application->CreateForm(FormMain);
  Application->Run();
}
