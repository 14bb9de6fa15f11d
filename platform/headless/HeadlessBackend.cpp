/*
 * Gives tests windows that record what they are told, and a backend they can drive. Each window's
 * state is shared with the backend, which keeps it after the window dies. A live window links its
 * state to its presenter and unlinks it on destruction, so Window still reports closed windows
 * while ResizeWindow and PressAt reach only live ones.
 */
#include "HeadlessBackend.h"

#include "Errors.h"
#include "Messages.h"

namespace {

class THeadlessWindow : public TNativeWindow {
public:
  THeadlessWindow(std::shared_ptr<THeadlessWindowState> state, TPresenter& presenter)
      : state_(std::move(state)), presenter_(presenter) {
    state_->Presenter = &presenter_;
    AskSize();
  }
  // Nulling the pointer marks the window dead for LivePresenter, while its state survives in the
  // backend's list.
  ~THeadlessWindow() override { state_->Presenter = nullptr; }
  THeadlessWindow(const THeadlessWindow&) = delete;
  THeadlessWindow& operator=(const THeadlessWindow&) = delete;

  // The window manager grants whatever size is asked.
  void AskSize() override {
    const TSize asked = presenter_.AskedSize();
    presenter_.SetWindowSize(asked.Width, asked.Height);
  }
  void SetPosition(std::int32_t left, std::int32_t top) override {
    state_->Left = left;
    state_->Top = top;
  }
  void SetIcon(const TBitmap&, TColor) override { state_->HasIcon = true; }
  void Show() override { state_->Shown = true; }
  // Draws at once, as a screen does when it next flushes: the presenter enlarges the picture
  // for the window's size, as it does for every backend.
  void Redraw() override {
    // Counts the present, then asks the presenter for its image so the picture is actually drawn
    // rather than only requested.
    ++state_->PresentCount;
    (void)presenter_.Image();
  }
  bool OnScreen() override { return state_->Shown; }
  HWND Handle() const { return state_->Handle; }

private:
  std::shared_ptr<THeadlessWindowState> state_;
  TPresenter& presenter_;
};

} // namespace

std::unique_ptr<TNativeWindow> THeadlessBackend::CreateWindow(const TNativeWindowOptions& options,
                                                              TPresenter& presenter) {
  auto state = std::make_shared<THeadlessWindowState>();
  state->Handle = options.Handle;
  state->Caption = options.Caption;
  state->Resizable = options.Resizable;
  state->Maximizable = options.Maximizable;
  state->Minimizable = options.Minimizable;
  windows_.push_back(state);
  return std::make_unique<THeadlessWindow>(state, presenter);
}

void THeadlessBackend::PumpEvents() {
  if (OnPump)
    OnPump();
}

void THeadlessBackend::WaitEvents() {
  Waits.emplace_back();
  // Only a pump hook or an already queued message could ever end the wait; with neither, failing
  // beats hanging forever.
  if (!OnPump && !EventQueue().HasPending())
    throw ENotSupported("headless: no input is scripted, the program would wait forever");
  PumpEvents();
}

void THeadlessBackend::WaitEventsFor(std::uint32_t milliseconds) {
  Waits.emplace_back(milliseconds);
  PumpEvents();
}

void THeadlessBackend::ShowMessageBox(const TMessageBoxOptions& box) {
  // An owner that is not a headless window, or no owner at all, is recorded as handle 0.
  const auto* owner = dynamic_cast<const THeadlessWindow*>(box.Owner);
  Boxes.push_back(
      THeadlessBox{box.Text, box.Caption, box.Icon, owner ? owner->Handle() : 0, box.Scale});
  if (OnMessageBox)
    OnMessageBox(Boxes.back());
}

std::uint32_t THeadlessBackend::ClockMilliseconds() {
  // Returns the value before stepping: with Clock 1000 and ClockStep 10, successive reads give
  // 1000, 1010 and 1020.
  const std::uint32_t now = Clock;
  Clock += ClockStep;
  return now;
}

const THeadlessWindowState* THeadlessBackend::Window(HWND handle) const {
  // Searches newest first, so a reused handle finds the last window made for it.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if ((*it)->Handle == handle)
      return it->get();
  return nullptr;
}

TPresenter& THeadlessBackend::LivePresenter(HWND handle) {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if ((*it)->Handle == handle && (*it)->Presenter != nullptr)
      return *(*it)->Presenter;
  throw ENotSupported("headless: no live window has that handle");
}

void THeadlessBackend::ResizeWindow(HWND handle, std::int32_t width, std::int32_t height) {
  TPresenter& presenter = LivePresenter(handle);
  presenter.SetWindowSize(width, height);
  (void)presenter.Image();
}

void THeadlessBackend::PressAt(HWND handle, std::int32_t x, std::int32_t y) {
  const TScenePoint point = LivePresenter(handle).SceneAt(x, y);
  TMouseDownMessage press;
  press.Button = TMouseButton::mbLeft;
  press.Shift = TShiftState(TShiftFlag::ssLeft);
  press.X = point.X;
  press.Y = point.Y;
  EventQueue().Post(handle, press);
}

THeadlessBackend& InstallHeadlessBackend() {
  auto backend = std::make_unique<THeadlessBackend>();
  // The reference is taken before ownership moves to the platform, which then keeps the object
  // alive.
  THeadlessBackend& reference = *backend;
  SetBackend(std::move(backend));
  return reference;
}
