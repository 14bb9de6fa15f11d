// One application for the whole run: every benchmark draws into the same main window.
#include "BenchScene.h"

#include <cstdint>
#include <memory>

#include "Application.h"
#include "HeadlessBackend.h"
#include "SystemServices.h"
#include "UnitBmp.h"
#include "UnitCommon.h"
#include "UnitForm.h"

namespace {

constexpr std::uint64_t kSeed = 20240601;

std::unique_ptr<TApplication> application;

} // namespace

void OpenBenchScene() {
  application = std::make_unique<TApplication>(InstallHeadlessBackend());
  Application = application.get();
  Application->CreateForm(FormMain);
  FormMain->Show();
  // The benchmarks run the frames themselves: the loop the main window asked to start is not
  // run, so a pass of the message loop only presents what changed.
  TMessage startLoop;
  while (EventQueue().Take(startLoop)) {
  }
}

void CloseBenchScene() {
  application.reset();
  Application = nullptr;
  SetRandomSource(nullptr);
  SetBackend(nullptr);
}

void UseFixedSeed() {
  SetRandomSource(std::make_unique<TPcgRandomSource>(kSeed));
}

void UseBundledSprite() {
  SceneSetup();
}

void RunFrame() {
  SceneTick();
  PresentFrame();
}

void PresentFrame() {
  // A pass of the loop with nothing queued: it presents what changed, pumps nothing and returns.
  Application->ProcessMessages();
}
