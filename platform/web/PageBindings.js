// The web backend's calls into the page (page.js), as C functions: strings and pixels cross
// through the module's memory, and the calls that wait suspend the program with Asyncify until
// the page resumes it. Every entry has its signature written out, as a module that binds
// libraries at load needs it.
mergeInto(LibraryManager.library, {
  porumina_page_device_pixel_ratio__sig: 'd',
  porumina_page_device_pixel_ratio: function() {
    return PoruminaPage.devicePixelRatio();
  },
  porumina_page_viewport_width__sig: 'i',
  porumina_page_viewport_width: function() {
    return PoruminaPage.viewportWidth();
  },
  porumina_page_viewport_height__sig: 'i',
  porumina_page_viewport_height: function() {
    return PoruminaPage.viewportHeight();
  },
  porumina_page_languages__sig: 'iii',
  porumina_page_languages: function(buffer, capacity) {
    const text = PoruminaPage.languages();
    stringToUTF8(text, buffer, capacity);
    return lengthBytesUTF8(text);
  },
  porumina_page_seed__sig: 'ii',
  porumina_page_seed: function(out) {
    const seed = PoruminaPage.seed();
    if (seed === null) return 0;
    HEAPU32[out >> 2] = seed;
    return 1;
  },
  porumina_page_time_of_day__sig: 'i',
  porumina_page_time_of_day: function() {
    const now = new Date();
    return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 +
        now.getMilliseconds();
  },
  porumina_page_create_window__sig: 'vii',
  porumina_page_create_window: function(handle, caption) {
    PoruminaPage.createWindow(handle, UTF8ToString(caption));
  },
  porumina_page_size_window__sig: 'viii',
  porumina_page_size_window: function(handle, width, height) {
    PoruminaPage.sizeWindow(handle, width, height);
  },
  porumina_page_show_window__sig: 'vi',
  porumina_page_show_window: function(handle) {
    PoruminaPage.showWindow(handle);
  },
  porumina_page_present__sig: 'viiii',
  porumina_page_present: function(handle, rgba, width, height) {
    PoruminaPage.present(handle, new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                         width, height);
  },
  porumina_page_destroy_window__sig: 'vi',
  porumina_page_destroy_window: function(handle) {
    PoruminaPage.destroyWindow(handle);
  },
  porumina_page_set_icon__sig: 'vii',
  porumina_page_set_icon: function(rgba, size) {
    PoruminaPage.setIcon(new Uint8ClampedArray(HEAPU8.buffer, rgba, size * size * 4).slice(), size);
  },
  porumina_page_take_press__sig: 'iiiiiiiiiiiiii',
  porumina_page_take_press: function(handle, offsetX, offsetY, boxWidth, boxHeight, timeStamp,
                                     button, buttons, shiftKey, altKey, ctrlKey, pointerType,
                                     capacity) {
    const press = PoruminaPage.takePress();
    if (press === undefined) return 0;
    HEAPU32[handle >> 2] = press.handle;
    HEAPF64[offsetX >> 3] = press.offsetX;
    HEAPF64[offsetY >> 3] = press.offsetY;
    HEAPF64[boxWidth >> 3] = press.boxWidth;
    HEAPF64[boxHeight >> 3] = press.boxHeight;
    HEAPF64[timeStamp >> 3] = press.timeStamp;
    HEAP32[button >> 2] = press.button;
    HEAP32[buttons >> 2] = press.buttons;
    HEAP32[shiftKey >> 2] = press.shiftKey ? 1 : 0;
    HEAP32[altKey >> 2] = press.altKey ? 1 : 0;
    HEAP32[ctrlKey >> 2] = press.ctrlKey ? 1 : 0;
    stringToUTF8(press.pointerType, pointerType, capacity);
    return 1;
  },
  porumina_page_take_display_change__sig: 'i',
  porumina_page_take_display_change: function() {
    return PoruminaPage.takeDisplayChange() ? 1 : 0;
  },
  porumina_page_wait__sig: 'vi',
  porumina_page_wait: function(milliseconds) {
    return Asyncify.handleSleep(function(wakeUp) {
      PoruminaPage.wait(milliseconds, function() { wakeUp(); });
    });
  },
  porumina_page_show_box__sig: 'viii',
  porumina_page_show_box: function(text, caption, stopIcon) {
    const shownText = UTF8ToString(text);
    const shownCaption = UTF8ToString(caption);
    return Asyncify.handleSleep(function(wakeUp) {
      PoruminaPage.showBox(shownText, shownCaption, stopIcon !== 0, function() { wakeUp(); });
    });
  },
  porumina_page_beep__sig: 'v',
  porumina_page_beep: function() {
    PoruminaPage.beep();
  },
  porumina_page_end__sig: 'viii',
  porumina_page_end: function(status, endedText, againText) {
    PoruminaPage.end(status, UTF8ToString(endedText), UTF8ToString(againText));
  },
});
