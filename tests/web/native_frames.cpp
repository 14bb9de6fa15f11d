// The native build's first pictures of a seeded run, for the page's test to compare with: the
// whole program on the headless backend, its generator seeded by a time of day of SEED, as the
// page's ?seed=SEED seeds it, and no clicks. Writes the first COUNT pictures the main window
// shows, each as 400 x 256 red, green, blue bytes, to standard output, then closes the window.
//
//   native_frames SEED COUNT      (from the folder that holds dat/fiwa.bmp)
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "Application.h"
#include "HeadlessBackend.h"
#include "ProgramBody.h"
#include "UnitForm.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: native_frames SEED COUNT\n");
    return 2;
  }
  const auto seed = static_cast<std::uint32_t>(std::stoul(argv[1]));
  const int count = std::stoi(argv[2]);
  int written = 0;
  int seen = 0;
  THeadlessBackend* backend = nullptr;
  const int status = RunProgram(
      [&] {
        auto made = std::make_unique<THeadlessBackend>();
        backend = made.get();
        backend->TimeOfDay = seed;
        backend->OnPump = [&] {
          if (FormMain == nullptr)
            return;
          const THeadlessWindowState* window = backend->Window(FormMain->Handle());
          if (window != nullptr && window->Presenter != nullptr && window->PresentCount > seen &&
              written < count) {
            seen = window->PresentCount;
            const std::span<const std::uint8_t> bgr = window->Presenter->Scene();
            std::vector<std::uint8_t> rgb(bgr.size());
            for (std::size_t i = 0; i + 2 < bgr.size(); i += 3) {
              rgb[i] = bgr[i + 2];
              rgb[i + 1] = bgr[i + 1];
              rgb[i + 2] = bgr[i];
            }
            std::fwrite(rgb.data(), 1, rgb.size(), stdout);
            ++written;
          }
          if (written == count)
            EventQueue().Post(FormMain->Handle(), TCloseMessage{});
          backend->Clock += 51; // a frame every second pass
        };
        return made;
      },
      ProgramBody);
  return status == 0 && written == count ? 0 : 1;
}
