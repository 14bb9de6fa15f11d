// The application object: message loop, forms, boxes and error reporting.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend.h"
#include "Forms.h"

// MessageBox styles: the ones the boxes of this layer can show.
constexpr std::uint32_t MB_OK = 0x00000000;
constexpr std::uint32_t MB_ICONSTOP = 0x00000010;
constexpr int IDOK = 1;

class TApplication : public TComponent {
public:
  // An application whose forms' windows `backend` makes, under the desktop's `settings`.
  explicit TApplication(TBackend& backend, TDesktopSettings settings = {});
  ~TApplication() override;

  // Prepares the application; nothing else needs doing on this platform.
  void Initialize();
  const std::string& Title() const { return title_; }
  // Names the application: taskbar entry and caption of its boxes.
  void SetTitle(const std::string& title) { title_ = title; }

  // Makes a form of type T owned by the application and sets `reference` to it; the first form
  // made becomes the main form. If the constructor fails, `reference` is left null.
  template <class T> void CreateForm(T*& reference) {
    reference = nullptr;
    auto form = std::make_unique<T>(*this);
    reference = form.get();
    AdoptForm(std::move(form));
  }

  // Shows the main form and runs the message loop until Terminate is requested.
  void Run();
  // One pass of a message loop: presents the forms whose surface changed, takes the window
  // system's pending events and handles every queued message, then returns.
  void ProcessMessages();
  // Presents the forms whose surface changed, then waits for a window event or a posted message;
  // with a bound, for at most that many milliseconds of the backend's clock.
  void WaitForInput(std::optional<std::uint32_t> milliseconds = std::nullopt);
  // Asks the message loop to end: posts the quit message.
  void Terminate();
  // True once message processing has taken the quit message.
  bool Terminated() const { return terminated_; }
  // Shows a modal box with an OK button, and the stop icon when `flags` has MB_ICONSTOP, and
  // returns IDOK when it is closed; input queued meanwhile is dropped. Any other style (more
  // buttons, another icon, default-button or modality flags) raises ENotSupported unshown. The
  // box belongs to the window made last of those on screen and takes the scale it shows (at most
  // kMaxDisplayScale); with none on screen, the scale the desktop asks for.
  int MessageBox(const std::string& text, const std::string& caption, std::uint32_t flags);
  // Reports an error that escaped a message handler: its text under the title, stop icon.
  void HandleException(const std::exception& error);

  // Destroys every form, the main form last.
  void DestroyForms();

private:
  // The one place pictures go out to the screen: every shown form whose surface changed since it
  // was last presented. Called before every pump, wait and box, so a frame is on screen before
  // the program takes input or sleeps.
  void PresentChangedForms();
  void AdoptForm(std::unique_ptr<TForm> form);
  void DispatchOne(TMessage& message);

  std::string title_;
  bool terminated_ = false;
  TForm* mainForm_ = nullptr;
  std::vector<std::unique_ptr<TForm>> forms_;
};

// The one application object while a program runs (null otherwise).
extern TApplication* Application;

// Runs a program: makes the backend, reads the desktop's settings (printing their complaints to
// stderr), makes the application, runs `body`, and destroys the forms. A backend that cannot
// start prints its reason to stderr; an error escaping `body` is shown in the unhandled-error
// box. Returns the exit code: 0 normally, 1 after either failure.
int RunProgram(const std::function<std::unique_ptr<TBackend>()>& makeBackend,
               const std::function<void()>& body);
