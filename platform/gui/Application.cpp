#include "Application.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Errors.h"
#include "Translate.h"

TApplication* Application = nullptr;

TApplication::TApplication(TBackend& backend, TDesktopSettings settings)
    : TComponent(backend, std::move(settings)) {}

TApplication::~TApplication() {
  DestroyForms();
}

void TApplication::Initialize() {}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  if (mainForm_ == nullptr) {
    mainForm_ = form.get();
    mainForm_->MarkAsMainForm();
  }
  forms_.push_back(std::move(form));
}

void TApplication::DestroyForms() {
  // The main form goes last, as it was made first.
  while (!forms_.empty()) {
    auto form = std::move(forms_.back());
    forms_.pop_back();
    if (form.get() == mainForm_)
      mainForm_ = nullptr;
    form.reset();
  }
}

void TApplication::Run() {
  if (mainForm_ != nullptr)
    mainForm_->Show();
  while (!terminated_) {
    ProcessMessages();
    if (terminated_)
      break;
    if (!EventQueue().HasPending())
      WaitForInput();
  }
}

void TApplication::PresentChangedForms() {
  EventQueue().ForEachForm([](TForm& form) { form.PresentChanges(); });
}

void TApplication::WaitForInput(std::optional<std::uint32_t> milliseconds) {
  PresentChangedForms();
  if (milliseconds)
    Backend().WaitEventsFor(*milliseconds);
  else
    Backend().WaitEvents();
}

void TApplication::ProcessMessages() {
  PresentChangedForms();
  Backend().PumpEvents();
  TEventQueue& queue = EventQueue();
  TMessage message;
  while (queue.Take(message)) {
    if (std::holds_alternative<TQuitMessage>(message.Body)) {
      terminated_ = true;
      continue;
    }
    DispatchOne(message);
  }
}

void TApplication::DispatchOne(TMessage& message) {
  TForm* form = EventQueue().Find(message.Handle);
  if (form == nullptr)
    return;
  try {
    form->Dispatch(message);
  } catch (const std::exception& error) {
    HandleException(error);
  }
}

void TApplication::Terminate() {
  PostQuitMessage();
}

int TApplication::MessageBox(const std::string& text, const std::string& caption,
                             std::uint32_t flags) {
  if ((flags & ~MB_ICONSTOP) != 0)
    throw ENotSupported(TrFormat("cannot show a message box of style %1$s (only MB_OK and "
                                 "MB_ICONSTOP)",
                                 flags));
  TMessageBoxOptions box;
  box.Text = text;
  box.Caption = caption;
  box.Icon = (flags & MB_ICONSTOP) != 0 ? TBoxIcon::Stop : TBoxIcon::None;
  // The box belongs to the window made last of those on screen.
  std::int32_t scale = 0;
  const std::vector<TForm*> forms = EventQueue().Forms();
  for (auto form = forms.rbegin(); form != forms.rend() && box.Owner == nullptr; ++form) {
    box.Owner = (*form)->WindowOnScreen();
    scale = (*form)->Presenter().ShownScale();
  }
  // A box with no window on screen to belong to takes the desktop's scale. One that belongs to
  // a window a kiosk shell enlarged past what any desktop asks for stays at the largest factor
  // asked for, so that its text still wraps within the screen.
  if (box.Owner == nullptr)
    scale = WindowScale(0, 0);
  box.Scale = std::min(scale, kMaxDisplayScale);
  // The box holds the loop: what was drawn before it stays on screen meanwhile.
  PresentChangedForms();
  Backend().ShowMessageBox(box);
  // While a modal box is open the program's windows take no input. Presses that were already
  // queued for them belong to that time too: without this, the clicks queued behind the one that
  // ended the game would each show the end message again.
  EventQueue().DiscardInput();
  return IDOK;
}

void TApplication::HandleException(const std::exception& error) {
  MessageBox(error.what(), title_, MB_OK | MB_ICONSTOP);
}

int RunProgram(const std::function<std::unique_ptr<TBackend>()>& makeBackend,
               const std::function<void()>& body) {
  try {
    SetBackend(makeBackend());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  TBackend& backend = CurrentBackend();
  TDesktopSettings settings = ReadDesktopSettings(EnvironmentSettings(backend.SystemSettings()));
  PrintComplaints(settings);
  auto application = std::make_unique<TApplication>(backend, std::move(settings));
  Application = application.get();
  int exitCode = 0;
  try {
    body();
    application->DestroyForms();
  } catch (const std::exception& error) {
    // Nothing in the program caught it: report it the way an unhandled error is reported.
    application->DestroyForms();
    application->HandleException(error);
    exitCode = 1;
  }
  application.reset();
  Application = nullptr;
  SetBackend(nullptr);
  return exitCode;
}
