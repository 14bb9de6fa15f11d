// The message box as FLTK widgets, marked for the window manager as a dialog of its owner.
#include "FltkMessageBox.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>
#include <utility>

#include "X11Hints.h"

namespace {

// Font size of the message box text and its button, in pixels at scale 1.
constexpr Fl_Fontsize kBoxFontSize = 14;

// Red disc with a white cross, the usual "stop" sign of an error box.
class TStopIcon final : public Fl_Widget {
public:
  TStopIcon(int x, int y, int side) : Fl_Widget(x, y, side, side) { clear_visible_focus(); }
  void draw() override {
    fl_color(fl_rgb_color(200, 30, 30));
    fl_pie(x(), y(), w(), h(), 0, 360);
    fl_color(FL_WHITE);
    fl_line_style(FL_SOLID | FL_CAP_ROUND, std::max(w() / 8, 2));
    const int inset = w() * 3 / 10;
    fl_line(x() + inset, y() + inset, x() + w() - inset, y() + h() - inset);
    fl_line(x() + w() - inset, y() + inset, x() + inset, y() + h() - inset);
    fl_line_style(0);
  }
};

// The message text, drawn without FLTK's '@' symbol escapes.
class TBoxText final : public Fl_Widget {
public:
  TBoxText(int x, int y, int width, int height, std::string text, Fl_Fontsize fontSize)
      : Fl_Widget(x, y, width, height), text_(std::move(text)), fontSize_(fontSize) {
    clear_visible_focus();
  }
  void draw() override {
    fl_font(FL_HELVETICA, fontSize_);
    fl_color(FL_FOREGROUND_COLOR);
    fl_draw(text_.c_str(), x(), y(), w(), h(),
            FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP, nullptr, 0);
  }

private:
  std::string text_;
  Fl_Fontsize fontSize_;
};

class TMessageBox final : public Fl_Window {
public:
  TMessageBox(const std::string& text, const std::string& caption, TBoxIcon icon,
              std::int32_t scale)
      : Fl_Window(100, 100) {
    // The box is laid out in pixels, so everything grows with the scale of the window it is for.
    const int n = std::max(scale, 1);
    const int margin = 16 * n, iconSide = 32 * n, buttonWidth = 88 * n, buttonHeight = 28 * n;
    const int maxTextWidth = 560 * n;
    const Fl_Fontsize fontSize = kBoxFontSize * n;
    fl_font(FL_HELVETICA, fontSize);
    int textWidth = 0, textHeight = 0;
    fl_measure(text.c_str(), textWidth, textHeight, 0);
    if (textWidth > maxTextWidth) {
      textWidth = maxTextWidth;
      fl_measure(text.c_str(), textWidth, textHeight, 0);
    }
    const bool hasIcon = icon == TBoxIcon::Stop;
    const int textLeft = hasIcon ? margin * 2 + iconSide : margin;
    const int bodyHeight = std::max(textHeight, hasIcon ? iconSide : 0);
    const int width = std::max(textLeft + textWidth + margin, buttonWidth + 2 * margin + 80 * n);
    const int height = margin + bodyHeight + margin + buttonHeight + margin;
    size(width, height);
    if (hasIcon)
      new TStopIcon(margin, margin, iconSide);
    // Short texts sit level with the icon's middle, as Windows lays them out.
    const int textTop = margin + std::max(0, (bodyHeight - textHeight) / 2);
    new TBoxText(textLeft, textTop, textWidth, textHeight, text, fontSize);
    button_ = new Fl_Button((width - buttonWidth) / 2, height - margin - buttonHeight, buttonWidth,
                            buttonHeight, "OK");
    button_->labelfont(FL_HELVETICA);
    button_->labelsize(fontSize);
    button_->callback(&TMessageBox::Close, this);
    end();
    copy_label(caption.c_str());
    callback(&TMessageBox::Close, this); // close button and Escape
    size_range(width, height, width, height);
    set_modal();
  }

  // Enter, Space and Escape close the box wherever the focus is.
  int handle(int event) override {
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
      const int key = Fl::event_key();
      if (key == FL_Enter || key == FL_KP_Enter || key == ' ' || key == FL_Escape) {
        hide();
        return 1;
      }
    }
    return Fl_Window::handle(event);
  }

  void ShowCentredOver(Fl_Window* owner) {
    int areaX = 0, areaY = 0, areaW = 0, areaH = 0;
    const bool owned = owner != nullptr && owner->shown() && owner->visible();
    if (owned) {
      areaX = owner->x();
      areaY = owner->y();
      areaW = owner->w();
      areaH = owner->h();
    } else {
      Fl::screen_work_area(areaX, areaY, areaW, areaH, 0);
    }
    position(areaX + (areaW - w()) / 2, areaY + (areaH - h()) / 2);
    {
      // A message box, not a second main window: window managers decorate it as their dialogs,
      // keep it above the window it belongs to and leave it out of task lists.
      const TServerGrab grab;
      show();
      MarkAsDialog(*this, owned ? owner : nullptr);
      SetLegacyNames(*this);
    }
    button_->take_focus();
  }

private:
  static void Close(Fl_Widget*, void* data) { static_cast<TMessageBox*>(data)->hide(); }

  Fl_Button* button_ = nullptr;
};

} // namespace

void RunMessageBox(const std::string& text, const std::string& caption, TBoxIcon icon,
                   Fl_Window* owner, std::int32_t scale) {
  TMessageBox box(text, caption, icon, scale);
  box.ShowCentredOver(owner);
  while (box.shown())
    Fl::wait();
}
