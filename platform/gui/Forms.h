// Forms and the controls the program's windows are made of.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend.h"
#include "DesktopSettings.h"
#include "Errors.h"
#include "Graphics.h"
#include "Messages.h"
#include "Translate.h"

// Root of the layer's objects; event handlers receive their sender as one.
class TObject {
public:
  virtual ~TObject() = default;
};

// An object that owns others: the application owns its forms. What it owns is made through its
// backend, with the desktop's settings read at start-up.
class TComponent : public TObject {
public:
  TComponent(TBackend& backend, TDesktopSettings settings)
      : backend_(&backend), settings_(std::move(settings)) {}
  // The backend that makes the windows of what this owns.
  TBackend& Backend() const { return *backend_; }
  // The desktop's settings.
  const TDesktopSettings& Settings() const { return settings_; }
  // The factor a window of that client size asks to show at: the settings' request, fitted to
  // the backend's work area and frame.
  std::int32_t WindowScale(std::int32_t clientWidth, std::int32_t clientHeight) const;
  // Takes what the window system now says of its display: the scale request is read again from
  // it (WithDisplayChanged), for the windows to choose their factor anew.
  void DisplayChanged(const TSystemSettings& system);

private:
  TBackend* backend_;
  TDesktopSettings settings_;
};

using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift,
                                       std::int32_t x, std::int32_t y)>;

enum class TBorderStyle { bsNone, bsSingle, bsSizeable };

enum class TBorderIcon : std::uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

// A set of caption-bar buttons.
using TBorderIcons = TFlagSet<TBorderIcon>;

enum class TControlKind { Panel, PaintBox };

// One control of a stored form description.
struct TControlLayout {
  std::string Name;
  TControlKind Kind = TControlKind::Panel;
  std::string Parent; // empty: lies directly on the form
  std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;
  TColor Color = clBtnFace;
  std::string OnMouseDown; // name of the form's handler, empty for none
};

// A 32 x 32 picture as rows of palette keys, with the key that stands for "transparent".
struct TIconPicture {
  std::vector<std::string> Rows;
  std::vector<std::pair<char, TColor>> Palette;
  char TransparentKey = ' ';
};

// A stored form description: the window and its controls as the designer left them.
struct TFormLayout {
  std::string Name;
  std::int32_t Left = 0, Top = 0;
  TBorderStyle BorderStyle = TBorderStyle::bsSizeable;
  TBorderIcons BorderIcons;
  std::string Caption;
  std::int32_t ClientWidth = 0, ClientHeight = 0;
  TColor Color = clBtnFace;
  TFont Font;         // inert: kept as the description gives it, but nothing on a form draws text
  bool Scaled = true; // inert: this layer never rescales a layout for the display
  const TIconPicture* Icon = nullptr;
  std::vector<TControlLayout> Controls;
};

// Named handlers a form offers to its description.
struct TEventBinding {
  std::string Name;
  TMouseEvent Handler;
};
using TEventTable = std::vector<TEventBinding>;

class TForm;

// A control lying on a form or on a panel; it has no native window of its own.
class TControl : public TObject {
public:
  TControl(TForm& form, TControl* parent, std::string name);
  const std::string& Name() const { return name_; }
  TForm& Form() const { return *form_; }

  std::int32_t Left() const { return left_; }
  std::int32_t Top() const { return top_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  bool Visible() const { return visible_; }
  // Each setter moves or resizes the control within its parent.
  void SetLeft(std::int32_t value) { left_ = value; }
  void SetTop(std::int32_t value) { top_ = value; }
  void SetWidth(std::int32_t value) { width_ = value; }
  void SetHeight(std::int32_t value) { height_ = value; }
  void SetVisible(bool value);

  // Bounds in client coordinates of the form.
  TRect ClientBounds() const;
  // The part of ClientBounds that can be seen: inside every parent, all of them visible.
  TRect VisibleBounds() const;

private:
  TForm* form_;
  TControl* parent_;
  std::string name_;
  std::int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
};

// A plain coloured rectangle that other controls lie on.
class TPanel : public TControl {
public:
  using TControl::TControl;
  TColor Color = clBtnFace;
};

// A control that shows whatever is drawn on its canvas and reports mouse presses.
class TPaintBox : public TControl {
public:
  TPaintBox(TForm& form, TControl* parent, std::string name);
  // The canvas over this box's area of the form's surface; what is drawn on it shows in the
  // window once the loop next presents the form.
  TCanvas& Canvas();
  TMouseEvent OnMouseDown;

private:
  std::unique_ptr<TCanvas> canvas_;
};

// The primary display.
struct TScreen {
  // Width of the primary display in pixels.
  std::int32_t Width() const;
  // Height of the primary display in pixels.
  std::int32_t Height() const;
};
extern TScreen Screen;

// A top-level window built from a stored description.
class TForm : public TObject {
public:
  // Builds the window and its controls from `layout`, binding handlers named there from `events`;
  // a handler named in the description but missing from `events` raises ENotSupported. The
  // owner frees the form, and its window is made through the owner's backend.
  TForm(TComponent& owner, const TFormLayout& layout, const TEventTable& events);
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  // The window's handle; the native window is made on first use.
  HWND Handle();
  // Marks this form as its application's main form: closing it ends the message loop.
  void MarkAsMainForm() { isMainForm_ = true; }

  std::int32_t ClientWidth() const { return clientWidth_; }
  std::int32_t ClientHeight() const { return clientHeight_; }
  // Resizes the client area; the outer size follows.
  void SetClientWidth(std::int32_t value);
  void SetClientHeight(std::int32_t value);
  // Outer size on the screen: the client area as the presenter asks it enlarged, plus the frame.
  std::int32_t Width() const;
  std::int32_t Height() const;
  std::int32_t Left() const { return left_; }
  std::int32_t Top() const { return top_; }
  // Moves the outer frame's top-left corner.
  void SetLeft(std::int32_t value);
  void SetTop(std::int32_t value);

  // The control of that name and type from the description; raises ENotSupported otherwise.
  template <class T> T* FindControl(const std::string& name) const {
    for (const auto& control : controls_)
      if (control->Name() == name)
        if (auto* typed = dynamic_cast<T*>(control.get()))
          return typed;
    throw ENotSupported(TrFormat("the form has no component %1$s", name));
  }

  // Shows the window (making the native window if needed); the loop presents its surface on its
  // next pass.
  void Show();
  // Asks the window to close, as its close button does: for the main form, posts the quit message.
  // Raises ENotSupported for any other form (no backend can hide a window yet).
  void Close();

  // Delivers a message: key messages go through the keyboard hook first.
  void Dispatch(TMessage& message);
  // The form's message handler: paints, closes, chooses its scale again when the display
  // changed, and passes mouse presses to the paint box under them; ignores the rest. An override
  // passes on what it does not handle itself by calling this.
  virtual void WndProc(TMessage& message);
  // Keyboard hook: true withholds a key message from the form and its controls.
  virtual bool IsKeyWithheld(const TKeyMessage& key);

  // The client area's pixels, which the window shows once the loop has presented them.
  TBitmap& Surface() { return surface_; }
  const TBitmap& Surface() const { return surface_; }
  // The surface as the screen shows it: its scale, placement and enlargement.
  const TPresenter& Presenter() const { return presenter_; }
  // The native window while it is on screen, for a box to belong to; null otherwise.
  TNativeWindow* WindowOnScreen() const;
  // Repaints the surface from the controls (form colour, panels), as after an expose.
  void PaintControls();

private:
  // The application presents its forms, on every pass of its loops.
  friend class TApplication;
  // Puts the surface on screen if the window is shown and the surface changed since it was last
  // put there; true when it did.
  bool PresentChanges();
  void MouseDown(const TMouseDownMessage& press);
  // Resizes the surface and the presenter's scene to the client size, with the factor the owner
  // chooses for it, and asks the native window for the new size.
  void ResizeClient();

  TComponent* owner_;
  HWND handle_ = 0;
  bool isMainForm_ = false;
  TPresenter presenter_; // outlives native_, which shows it
  std::unique_ptr<TNativeWindow> native_;
  std::int32_t left_ = 0, top_ = 0;
  std::int32_t clientWidth_ = 0, clientHeight_ = 0;
  std::string caption_;
  TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
  TBorderIcons borderIcons_;
  TColor color_ = clBtnFace;
  const TIconPicture* icon_ = nullptr;
  bool shown_ = false;
  std::vector<std::unique_ptr<TControl>> controls_;
  TBitmap surface_;
  std::optional<std::uint64_t>
      presented_; // the surface's revision on screen; none before the first
};

// The colour PaintIcon gives see-through pixels.
constexpr TColor kIconTransparent = RGBColor(255, 0, 254);

// Builds a 24-bit picture from an icon description.
void PaintIcon(const TIconPicture& icon, TBitmap& picture);
