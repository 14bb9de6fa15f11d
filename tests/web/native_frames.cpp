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
            // Shown at scale 1, the image is the scene in red, green and blue rows.
            const TPresentedImage image = window->Presenter->Image();
            std::fwrite(image.Rows, 1, image.RowBytes * static_cast<std::size_t>(image.Height),
                        stdout);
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
