#include "HeadlessBackend.h"

#include <cstring>

#include "Errors.h"
#include "Messages.h"

namespace {

class THeadlessWindow : public TNativeWindow {
public:
  explicit THeadlessWindow(std::shared_ptr<THeadlessWindowState> state)
      : state_(std::move(state)) {}
  void SetClientSize(std::int32_t width, std::int32_t height) override {
    state_->ClientWidth = width;
    state_->ClientHeight = height;
    state_->WindowWidth = width * state_->Scale;
    state_->WindowHeight = height * state_->Scale;
  }
  void SetPosition(std::int32_t left, std::int32_t top) override {
    state_->Left = left;
    state_->Top = top;
  }
  void SetIcon(const TBitmap&, TColor) override { state_->HasIcon = true; }
  void Show() override { state_->Shown = true; }
  void Present(const TBitmap& surface) override {
    ++state_->PresentCount;
    const auto rowBytes = static_cast<std::size_t>(surface.Width()) * 3;
    state_->LastPresented.resize(rowBytes * static_cast<std::size_t>(surface.Height()));
    for (std::int32_t y = 0; y < surface.Height(); ++y)
      std::memcpy(state_->LastPresented.data() + rowBytes * static_cast<std::size_t>(y),
                  surface.ScanLine(y), rowBytes);
    // What a screen would show, made as the window system backends make it.
    state_->Placement =
        PlaceScene(surface.Width(), surface.Height(), state_->WindowWidth, state_->WindowHeight);
    const auto side = static_cast<std::size_t>(state_->Placement.Scale);
    state_->Enlarged.resize(state_->LastPresented.size() * side * side);
    if (surface.Height() > 0)
      EnlargeBgrAsRgb(surface.ScanLine(0), surface.Width(), surface.Height(),
                      state_->Placement.Scale, state_->Enlarged.data());
  }

private:
  std::shared_ptr<THeadlessWindowState> state_;
};

} // namespace

std::unique_ptr<TNativeWindow> THeadlessBackend::CreateWindow(const TNativeWindowOptions& options) {
  auto state = std::make_shared<THeadlessWindowState>();
  state->Handle = options.Handle;
  state->Caption = options.Caption;
  state->ClientWidth = options.ClientWidth;
  state->ClientHeight = options.ClientHeight;
  state->Scale = Scale;
  state->WindowWidth = options.ClientWidth * Scale;
  state->WindowHeight = options.ClientHeight * Scale;
  state->Resizable = options.Resizable;
  state->Maximizable = options.Maximizable;
  state->Minimizable = options.Minimizable;
  windows_.push_back(state);
  return std::make_unique<THeadlessWindow>(state);
}

void THeadlessBackend::PumpEvents() {
  if (OnPump)
    OnPump();
}

void THeadlessBackend::WaitEvents() {
  Waits.emplace_back();
  if (!OnPump && !EventQueue().HasPending())
    throw ENotSupported("headless: no input is scripted, the program would wait forever");
  PumpEvents();
}

void THeadlessBackend::WaitEventsFor(std::uint32_t milliseconds) {
  Waits.emplace_back(milliseconds);
  PumpEvents();
}

void THeadlessBackend::ShowMessageBox(const std::string& text, const std::string& caption,
                                      TBoxIcon icon) {
  Boxes.push_back(THeadlessBox{text, caption, icon});
  if (OnMessageBox)
    OnMessageBox(Boxes.back());
}

std::uint32_t THeadlessBackend::ClockMilliseconds() {
  const std::uint32_t now = Clock;
  Clock += ClockStep;
  return now;
}

const THeadlessWindowState* THeadlessBackend::Window(HWND handle) const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if ((*it)->Handle == handle)
      return it->get();
  return nullptr;
}

THeadlessWindowState& THeadlessBackend::Find(HWND handle) {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if ((*it)->Handle == handle)
      return **it;
  throw ENotSupported("headless: no window has that handle");
}

void THeadlessBackend::ResizeWindow(HWND handle, std::int32_t width, std::int32_t height) {
  THeadlessWindowState& window = Find(handle);
  window.WindowWidth = width;
  window.WindowHeight = height;
}

void THeadlessBackend::PressAt(HWND handle, std::int32_t x, std::int32_t y) {
  const THeadlessWindowState& window = Find(handle);
  const TScenePoint point = SceneAt(
      PlaceScene(window.ClientWidth, window.ClientHeight, window.WindowWidth, window.WindowHeight),
      x, y);
  TMouseDownMessage press;
  press.Button = TMouseButton::mbLeft;
  press.Shift = TShiftState(TShiftFlag::ssLeft);
  press.X = point.X;
  press.Y = point.Y;
  EventQueue().Post(handle, press);
}

THeadlessBackend& InstallHeadlessBackend() {
  auto backend = std::make_unique<THeadlessBackend>();
  THeadlessBackend& reference = *backend;
  SetBackend(std::move(backend));
  return reference;
}
