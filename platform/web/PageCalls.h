// The page's entries the web backend calls (PageBindings.js over page.js). Sizes and points are
// in the canvas's own pixels, which are device pixels; texts are UTF-8.
#pragma once

#include <cstdint>

extern "C" {
// window.devicePixelRatio.
double porumina_page_device_pixel_ratio();
// The page's visible width and height in CSS pixels.
std::int32_t porumina_page_viewport_width();
std::int32_t porumina_page_viewport_height();
// Writes the browser's languages, most wanted first and joined by commas, into `buffer` (cut to
// `capacity` bytes with its terminator); returns the whole text's length.
std::int32_t porumina_page_languages(char* buffer, std::int32_t capacity);
// 1 and the seed in `seed` when the page's address asks for one (?seed=N); 0 otherwise.
std::int32_t porumina_page_seed(std::uint32_t* seed);
// Milliseconds since local midnight.
std::int32_t porumina_page_time_of_day();
// Adds a hidden canvas for the window `handle`; the page takes `caption` as its title.
void porumina_page_create_window(std::uint32_t handle, const char* caption);
// Gives the window's canvas `width` x `height` pixels, shown at one device pixel each.
void porumina_page_size_window(std::uint32_t handle, std::int32_t width, std::int32_t height);
// Shows the window's canvas.
void porumina_page_show_window(std::uint32_t handle);
// Puts `width` x `height` RGBA pixels at the canvas's top-left corner.
void porumina_page_present(std::uint32_t handle, const std::uint8_t* rgba, std::int32_t width,
                           std::int32_t height);
// Removes the window's canvas.
void porumina_page_destroy_window(std::uint32_t handle);
// Makes `size` x `size` RGBA pixels the page's icon.
void porumina_page_set_icon(const std::uint8_t* rgba, std::int32_t size);
// Takes the oldest press on a canvas: 1 and its fields as the browser's pointerdown event gave
// them, unread; 0 (nothing written) when none is waiting. `handle` is the canvas's window;
// `offsetX` and `offsetY` the press's place from the canvas's top-left corner and `boxWidth`,
// `boxHeight` the canvas's size on the page, all in CSS pixels; `timeStamp` the event's, in
// milliseconds; `button`, `buttons`, `shiftKey`, `altKey`, `ctrlKey` the event's fields (the
// three keys 0 or 1); `pointerType` the event's pointerType, cut to `capacity` bytes with its
// terminator.
std::int32_t porumina_page_take_press(std::uint32_t* handle, double* offsetX, double* offsetY,
                                      double* boxWidth, double* boxHeight, double* timeStamp,
                                      std::int32_t* button, std::int32_t* buttons,
                                      std::int32_t* shiftKey, std::int32_t* altKey,
                                      std::int32_t* ctrlKey, char* pointerType,
                                      std::int32_t capacity);
// 1 when the page's viewport or its device pixel ratio changed since this was last asked, else 0.
std::int32_t porumina_page_take_display_change();
// Yields to the browser and returns after `milliseconds`, or sooner at a press or a display
// change; a negative bound waits for those alone.
void porumina_page_wait(std::int32_t milliseconds);
// Shows the modal box and returns once it is closed.
void porumina_page_show_box(const char* text, const char* caption, std::int32_t stopIcon);
// A short tone.
void porumina_page_beep();
// Marks the page ended with `status` and shows the two texts: that the toy has ended, and the
// link that starts it again.
void porumina_page_end(std::int32_t status, const char* endedText, const char* againText);
}
