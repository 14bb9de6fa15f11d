/*
 * Builds forms from a layout: controls are made in layout order, each paint box is bound to a
 * named handler, and panels are painted onto the form's surface. A form's native window is made
 * lazily on the first Handle or Show call, registered with the event queue under its handle and
 * unregistered when the form is destroyed. Client size changes resize the surface and choose the
 * display factor again through the owner's WindowScale, which combines the backend's work area and
 * frame with the desktop settings. Messages pass through Dispatch to WndProc, which repaints,
 * closes, reads the display settings again or routes a press to the topmost visible control.
 * PresentChanges sends the surface to the presenter only when its revision changed since it was
 * last presented.
 */
#include "Forms.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "Translate.h"

TScreen Screen;

// Asked of the installed backend on every call, so it raises ENotSupported when none is installed.
std::int32_t TScreen::Width() const {
  return CurrentBackend().ScreenWidth();
}

std::int32_t TScreen::Height() const {
  return CurrentBackend().ScreenHeight();
}

// The frame is summed per axis because ChooseDisplayScale wants both sides together; a 0 work area
// means no limit. Example: desktop factor 3, work area 1920x1040, frame top 30 and bottom 2,
// client 800x600: the height room is 1008, and 1008/3 = 336 and 1008/2 = 504 are both below 600,
// so the factor drops to 1.
std::int32_t TComponent::WindowScale(std::int32_t clientWidth, std::int32_t clientHeight) const {
  const TSize work = backend_->WorkArea();
  const TFrameExtents frame = backend_->FrameExtents();
  const TScaleRoom room{work.Width, work.Height, frame.Left + frame.Right,
                        frame.Top + frame.Bottom};
  return ChooseDisplayScale(settings_.Scale, room, clientWidth, clientHeight);
}

// Only the scale is read again, from the sources kept at start-up; the loop mode and the
// complaints stay, and the new scale takes effect on the next WindowScale call.
void TComponent::DisplayChanged(const TSystemSettings& system) {
  settings_ = WithDisplayChanged(std::move(settings_), system);
}

TControl::TControl(TForm& form, TControl* parent, std::string name)
    : form_(&form), parent_(parent), name_(std::move(name)) {}

void TControl::SetVisible(bool value) {
  visible_ = value;
}

// Offsets are added up the parent chain, so the result is in form client coordinates; a negative
// width or height counts as 0.
TRect TControl::ClientBounds() const {
  std::int32_t x = left_, y = top_;
  for (const TControl* p = parent_; p != nullptr; p = p->parent_) {
    x += p->left_;
    y += p->top_;
  }
  return TRect{x, y, x + std::max(width_, 0), y + std::max(height_, 0)};
}

// A hidden control or hidden ancestor collapses the result to an empty rectangle at the control's
// top-left corner; otherwise it is clipped by each ancestor's bounds and then by the form's client
// area.
TRect TControl::VisibleBounds() const {
  TRect bounds = ClientBounds();
  for (const TControl* c = this; c != nullptr; c = c->parent_) {
    if (!c->visible_)
      return TRect{bounds.Left, bounds.Top, bounds.Left, bounds.Top};
    bounds = Intersect(bounds, c->ClientBounds());
  }
  return Intersect(bounds, TRect{0, 0, form_->ClientWidth(), form_->ClientHeight()});
}

TPaintBox::TPaintBox(TForm& form, TControl* parent, std::string name)
    : TControl(form, parent, std::move(name)) {}

TCanvas& TPaintBox::Canvas() {
  // The box may have moved since the last call, so the canvas is aimed anew each time; pen and
  // font settings carry over, and nothing is allocated once the canvas exists.
  const TRect bounds = ClientBounds();
  if (!canvas_) {
    canvas_ = std::make_unique<TCanvas>(Form().Surface(), bounds.Left, bounds.Top, VisibleBounds());
  } else {
    canvas_->SetRegion(bounds.Left, bounds.Top, VisibleBounds());
  }
  return *canvas_;
}

// The presenter starts as a 0x0 scene at factor 1 until ResizeClient gives it the real size; a
// parent named in the layout is looked up among the controls made so far.
TForm::TForm(TComponent& owner, const TFormLayout& layout, const TEventTable& events)
    : owner_(&owner), presenter_(0, 0, 1) {
  left_ = layout.Left;
  top_ = layout.Top;
  caption_ = layout.Caption;
  borderStyle_ = layout.BorderStyle;
  borderIcons_ = layout.BorderIcons;
  color_ = layout.Color;
  icon_ = layout.Icon;
  clientWidth_ = layout.ClientWidth;
  clientHeight_ = layout.ClientHeight;
  // Runs before any control exists, so the surface already has its size when PaintControls fills
  // it at the end of the constructor.
  ResizeClient();
  for (const TControlLayout& item : layout.Controls) {
    TControl* parent = nullptr;
    if (!item.Parent.empty())
      parent = FindControl<TControl>(item.Parent);
    std::unique_ptr<TControl> control;
    if (item.Kind == TControlKind::Panel) {
      auto panel = std::make_unique<TPanel>(*this, parent, item.Name);
      panel->Color = item.Color;
      control = std::move(panel);
    } else {
      auto box = std::make_unique<TPaintBox>(*this, parent, item.Name);
      if (!item.OnMouseDown.empty()) {
        auto found = std::find_if(events.begin(), events.end(), [&](const TEventBinding& b) {
          return b.Name == item.OnMouseDown;
        });
        // A handler name missing from the event table fails the whole construction.
        if (found == events.end())
          throw ENotSupported(TrFormat("the form has no event %1$s", item.OnMouseDown));
        box->OnMouseDown = found->Handler;
      }
      control = std::move(box);
    }
    control->SetLeft(item.Left);
    control->SetTop(item.Top);
    control->SetWidth(item.Width);
    control->SetHeight(item.Height);
    control->SetVisible(item.Visible);
    controls_.push_back(std::move(control));
  }
  PaintControls();
}

// A handle of 0 means no window was ever made, so there is nothing to unregister.
TForm::~TForm() {
  if (handle_ != 0)
    EventQueue().Unregister(handle_);
}

// The first call registers the form, which issues its handle, and then makes the native window
// under that handle, since the window posts its input for options.Handle; later calls return the
// same handle.
HWND TForm::Handle() {
  if (native_ == nullptr) {
    handle_ = EventQueue().Register(*this);
    TNativeWindowOptions options;
    options.Handle = handle_;
    options.Caption = caption_;
    options.Resizable = borderStyle_ == TBorderStyle::bsSizeable;
    options.Maximizable = borderIcons_.Contains(TBorderIcon::biMaximize);
    options.Minimizable = borderIcons_.Contains(TBorderIcon::biMinimize);
    native_ = owner_->Backend().CreateWindow(options, presenter_);
    native_->SetPosition(left_, top_);
    if (icon_ != nullptr) {
      TBitmap picture;
      PaintIcon(*icon_, picture);
      native_->SetIcon(picture, kIconTransparent);
    }
  }
  return handle_;
}

void TForm::ResizeClient() {
  // Negative client sizes count as 0 for both the surface and the scene.
  const std::int32_t width = std::max(clientWidth_, 0), height = std::max(clientHeight_, 0);
  surface_.SetWidth(width);
  surface_.SetHeight(height);
  // The factor is chosen once per client size and display: the frame may become known later, and
  // must not move or resize a window already placed.
  presenter_.SetScene(width, height, owner_->WindowScale(width, height));
  if (native_)
    native_->AskSize();
}

void TForm::SetClientWidth(std::int32_t value) {
  clientWidth_ = value;
  ResizeClient();
}

void TForm::SetClientHeight(std::int32_t value) {
  clientHeight_ = value;
  ResizeClient();
}

std::int32_t TForm::Width() const {
  // The outer size places the window on the screen, so it counts screen pixels.
  const TFrameExtents frame = owner_->Backend().FrameExtents();
  return CheckedAdd(presenter_.AskedSize().Width, CheckedAdd(frame.Left, frame.Right));
}

std::int32_t TForm::Height() const {
  const TFrameExtents frame = owner_->Backend().FrameExtents();
  return CheckedAdd(presenter_.AskedSize().Height, CheckedAdd(frame.Top, frame.Bottom));
}

void TForm::SetLeft(std::int32_t value) {
  left_ = value;
  if (native_)
    native_->SetPosition(left_, top_);
}

void TForm::SetTop(std::int32_t value) {
  top_ = value;
  if (native_)
    native_->SetPosition(left_, top_);
}

// Makes the window if needed and sets shown_ before mapping, so that PresentChanges starts
// presenting this form's surface.
void TForm::Show() {
  Handle();
  shown_ = true;
  native_->Show();
}

// Closing the main form ends the whole program, because ProcessMessages turns the quit message
// into termination.
void TForm::Close() {
  if (!isMainForm_)
    throw ENotSupported(Tr("only the main form can be closed"));
  PostQuitMessage();
}

// Key messages that the form withholds never reach WndProc; the base form withholds none.
void TForm::Dispatch(TMessage& message) {
  if (const auto* key = std::get_if<TKeyMessage>(&message.Body))
    if (IsKeyWithheld(*key))
      return;
  WndProc(message);
}

// Bodies of any other message type are ignored.
void TForm::WndProc(TMessage& message) {
  std::visit(
      [this](const auto& body) {
        using TBody = std::decay_t<decltype(body)>;
        if constexpr (std::is_same_v<TBody, TPaintMessage>) {
          PaintControls();
        } else if constexpr (std::is_same_v<TBody, TCloseMessage>) {
          Close();
        } else if constexpr (std::is_same_v<TBody, TDisplayChangedMessage>) {
          // The settings are updated before ResizeClient so that the new factor is chosen for the
          // new display.
          owner_->DisplayChanged(body.System);
          ResizeClient();
          // The window took a new size, which a page's canvas comes to empty: the same surface
          // is shown again at the new factor on the loop's next pass.
          presented_.reset();
        } else if constexpr (std::is_same_v<TBody, TMouseDownMessage>) {
          MouseDown(body);
        }
      },
      message.Body);
}

bool TForm::IsKeyWithheld(const TKeyMessage&) {
  return false;
}

void TForm::MouseDown(const TMouseDownMessage& press) {
  // The control drawn last lies on top, so it is asked first.
  TControl* hit = nullptr;
  for (auto it = controls_.rbegin(); it != controls_.rend() && hit == nullptr; ++it)
    if (Contains((*it)->VisibleBounds(), press.X, press.Y))
      hit = it->get();
  auto* box = dynamic_cast<TPaintBox*>(hit);
  if (box == nullptr || !box->OnMouseDown)
    return;
  // The press arrives in form coordinates and the handler gets it relative to the box: a press at
  // (130, 45) on a box at (100, 40) arrives as (30, 5).
  const TRect bounds = box->ClientBounds();
  box->OnMouseDown(box, press.Button, press.Shift, press.X - bounds.Left, press.Y - bounds.Top);
}

// Fills the whole surface with the form colour, then the visible part of each panel in control
// order, so later panels cover earlier ones.
void TForm::PaintControls() {
  auto fill = [this](const TRect& r, TColor color) { TPixelWriter(surface_).Fill(r, color); };
  fill(TRect{0, 0, surface_.Width(), surface_.Height()}, color_);
  // Paint boxes have no paint handler: whatever lay on them is gone until the next blit.
  for (const auto& control : controls_)
    if (auto* panel = dynamic_cast<TPanel*>(control.get()))
      fill(panel->VisibleBounds(), panel->Color);
}

// Nothing is presented before the window exists and is shown, or while the surface revision equals
// the one last presented; resetting presented_ forces one more presentation.
bool TForm::PresentChanges() {
  if (!native_ || !shown_ || presented_ == surface_.Revision())
    return false;
  presenter_.Present(surface_);
  presented_ = surface_.Revision();
  native_->Redraw();
  return true;
}

// Null while no window exists or while it is off screen, so MessageBox passes over this form when
// choosing an owner.
TNativeWindow* TForm::WindowOnScreen() const {
  return native_ && native_->OnScreen() ? native_.get() : nullptr;
}

// The first row sets the picture width: longer rows are cut, and the tail pixels of shorter rows
// are not stored. Each key takes its palette colour, the transparent key takes kIconTransparent,
// and a key missing from the palette gives white; a palette entry for the transparent key is
// ignored.
void PaintIcon(const TIconPicture& icon, TBitmap& picture) {
  const auto height = static_cast<std::int32_t>(icon.Rows.size());
  const auto width = height == 0 ? 0 : static_cast<std::int32_t>(icon.Rows[0].size());
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  picture.SetWidth(width);
  picture.SetHeight(height);
  const TPixelWriter pixels(picture);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::string& keys = icon.Rows[static_cast<std::size_t>(y)];
    for (std::int32_t x = 0; x < width && x < static_cast<std::int32_t>(keys.size()); ++x) {
      const char key = keys[static_cast<std::size_t>(x)];
      TColor color = key == icon.TransparentKey ? kIconTransparent : clWhite;
      for (const auto& [paletteKey, value] : icon.Palette)
        if (paletteKey == key && key != icon.TransparentKey)
          color = value;
      pixels.Store(x, y, color);
    }
  }
}
