// Frame-time benchmarks: the real scene code on the headless platform, fixed seeds, and cairo
// and AGG stroking the very same tendril segments as the yardsticks for our line rasteriser.
//
// Every benchmark times one frame per iteration, so "Time" is the time of one frame;
// items_per_second counts frames per second where that helps reading the JSON.
#include <agg_conv_stroke.h>
#include <agg_gamma_functions.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgb.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_bin.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <numbers>
#include <span>
#include <vector>

#include "Application.h"
#include "HeadlessBackend.h"
#include "SystemServices.h"
#include "UnitBmp.h"
#include "UnitCommon.h"
#include "UnitForm.h"

// Every allocation of the process is counted, so a frame can show that it allocates nothing.
namespace {
std::size_t allocationCount = 0;
} // namespace

// The pair below is a matched malloc and free; GCC only sees the free beside operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t bytes) {
  ++allocationCount;
  if (void* memory = std::malloc(bytes == 0 ? 1 : bytes))
    return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
#pragma GCC diagnostic pop

namespace {

constexpr std::uint64_t kSeed = 20240601;
constexpr std::int32_t kRecordedFrames = 20;

// One pen line as the scene draws it.
struct TSegment {
  std::int32_t Width;
  std::int32_t X0, Y0, X1, Y1;
};
using TFrameSegments = std::vector<TSegment>;

void UseFixedSeed() {
  SetRandomSource(std::make_unique<TPcgRandomSource>(kSeed));
}

// Notes down the walk's lines instead of drawing them.
class TSegmentRecorder final : public TTendrilSink {
public:
  explicit TSegmentRecorder(TFrameSegments& segments) : segments_(segments) {}
  void BeginTendril(std::int32_t width) override { width_ = width; }
  void Segment(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override {
    segments_.push_back(TSegment{width_, x0, y0, x1, y1});
  }

private:
  TFrameSegments& segments_;
  std::int32_t width_ = 0;
};

// The tendrils of one frame at the current level, drawn nowhere but noted down by the game's own
// walk, and the frame's decay draw, with the level kept where it was.
TFrameSegments RecordFrame() {
  TFrameSegments segments;
  TSegmentRecorder recorder(segments);
  WalkAllTendrils(recorder);
  const std::int32_t level = DarkLevel;
  SinkLevel();
  DarkLevel = level;
  return segments;
}

// kRecordedFrames frames at `level` from the fixed seed, with the current sprite's roots.
const std::vector<TFrameSegments>& RecordedFrames(std::int32_t level) {
  static std::map<std::int32_t, std::vector<TFrameSegments>> recorded;
  auto [entry, made] = recorded.try_emplace(level);
  if (made) {
    UseFixedSeed();
    DarkLevel = level;
    for (std::int32_t f = 0; f < kRecordedFrames; ++f)
      entry->second.push_back(RecordFrame());
  }
  return entry->second;
}

void DrawOurs(TBitmap& picture, const TFrameSegments& segments) {
  TCanvas& canvas = picture.Canvas();
  for (const TSegment& s : segments) {
    canvas.Pen.Width = s.Width;
    canvas.MoveTo(s.X0, s.Y0);
    canvas.LineTo(s.X1, s.Y1);
  }
}

// A tendril's segments follow on from each other with one pen width, so a run of segments
// where each starts at the previous end, in one width, is one path: stroked with round caps and
// round joins it covers the same pixels as its segments stroked one by one.
template <typename PathSink> void ForEachTendril(const TFrameSegments& segments, PathSink&& path) {
  std::size_t first = 0;
  for (std::size_t i = 1; i <= segments.size(); ++i) {
    const bool chained = i < segments.size() && segments[i].Width == segments[i - 1].Width &&
                         segments[i].X0 == segments[i - 1].X1 &&
                         segments[i].Y0 == segments[i - 1].Y1;
    if (!chained) {
      path(&segments[first], i - first);
      first = i;
    }
  }
}

// Our wide pen puts odd-width ends on pixel centres and even-width ends on pixel corners, so the
// peers get the same geometry by this shift.
double EndShift(std::int32_t width) {
  return width % 2 == 0 ? 0.0 : 0.5;
}

enum class TPeerCalls { PerSegment, PerTendril };

// cairo, aliased: it samples pixel centres.
void DrawCairo(cairo_t* cr, const TFrameSegments& segments, TPeerCalls calls) {
  if (calls == TPeerCalls::PerSegment) {
    for (const TSegment& s : segments) {
      const double shift = EndShift(s.Width);
      cairo_set_line_width(cr, s.Width);
      cairo_move_to(cr, s.X0 + shift, s.Y0 + shift);
      cairo_line_to(cr, s.X1 + shift, s.Y1 + shift);
      cairo_stroke(cr);
    }
    return;
  }
  ForEachTendril(segments, [cr](const TSegment* tendril, std::size_t count) {
    const double shift = EndShift(tendril->Width);
    cairo_set_line_width(cr, tendril->Width);
    cairo_move_to(cr, tendril->X0 + shift, tendril->Y0 + shift);
    for (std::size_t i = 0; i < count; ++i)
      cairo_line_to(cr, tendril[i].X1 + shift, tendril[i].Y1 + shift);
    cairo_stroke(cr);
  });
}

class TCairoPicture {
public:
  explicit TCairoPicture(TPeerCalls calls = TPeerCalls::PerSegment)
      : calls_(calls),
        surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSceneWidth, kSceneHeight)),
        cr_(cairo_create(surface_)) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgb(cr_, 0, 0, 0);
  }
  ~TCairoPicture() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  TCairoPicture(const TCairoPicture&) = delete;
  TCairoPicture& operator=(const TCairoPicture&) = delete;

  void Whiten() {
    cairo_surface_flush(surface_);
    std::memset(cairo_image_surface_get_data(surface_), 0xFF,
                static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) * kSceneHeight);
    cairo_surface_mark_dirty(surface_);
  }
  void Draw(const TFrameSegments& segments) {
    DrawCairo(cr_, segments, calls_);
    cairo_surface_flush(surface_);
  }
  // Whether pixel (x, y) is black.
  bool Black(std::int32_t x, std::int32_t y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    std::uint32_t pixel;
    std::memcpy(&pixel, row + 4 * x, 4);
    return (pixel & 0xFFFFFF) == 0;
  }

private:
  TPeerCalls calls_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// AGG 2.6 with its scanline rasteriser made aliased: a pixel is set when the stroke covers at
// least half of it, written by the binary scanline renderer. One path per tendril, round caps
// and joins, onto a 24-bit picture laid out like ours.
class TAggPicture {
public:
  TAggPicture()
      : pixels_(static_cast<std::size_t>(kSceneWidth) * kSceneHeight * 3, 0xFF),
        buffer_(pixels_.data(), kSceneWidth, kSceneHeight, kSceneWidth * 3), format_(buffer_),
        base_(format_), renderer_(base_), stroke_(path_) {
    renderer_.color(agg::rgba8(0, 0, 0));
    rasterizer_.gamma(agg::gamma_threshold(0.5));
    stroke_.line_cap(agg::round_cap);
    stroke_.line_join(agg::round_join);
  }

  void Whiten() { std::memset(pixels_.data(), 0xFF, pixels_.size()); }
  void Draw(const TFrameSegments& segments) {
    ForEachTendril(segments, [this](const TSegment* tendril, std::size_t count) {
      const double shift = EndShift(tendril->Width);
      path_.remove_all();
      path_.move_to(tendril->X0 + shift, tendril->Y0 + shift);
      for (std::size_t i = 0; i < count; ++i)
        path_.line_to(tendril[i].X1 + shift, tendril[i].Y1 + shift);
      stroke_.width(tendril->Width);
      rasterizer_.reset();
      rasterizer_.add_path(stroke_);
      agg::render_scanlines(rasterizer_, scanline_, renderer_);
    });
  }
  bool Black(std::int32_t x, std::int32_t y) const {
    const std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * kSceneWidth + x) * 3;
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
  }

private:
  using TFormat = agg::pixfmt_bgr24;
  using TBase = agg::renderer_base<TFormat>;
  std::vector<std::uint8_t> pixels_;
  agg::rendering_buffer buffer_;
  TFormat format_;
  TBase base_;
  agg::renderer_scanline_bin_solid<TBase> renderer_;
  agg::rasterizer_scanline_aa<> rasterizer_;
  agg::scanline_bin scanline_;
  agg::path_storage path_;
  agg::conv_stroke<agg::path_storage> stroke_;
};

// ---- The scene: one headless main window for the whole run ----

void UseBundledSprite() {
  SceneSetup();
}

// An all-red sprite the size of the scan area, keyed to a green top-left pixel: 19,999 roots.
void UseDenseSprite() {
  Sprite = std::make_unique<TVelkBitmap>();
  Sprite->Allocate(kScanWidth, kScanHeight, PixelRed);
  Sprite->FRows[0][0] = TPixel{0, 255, 0};
  Sprite->SetTransparentFromPixel(0, 0);
  CollectRoots();
}

// The levels every frame benchmark runs at, in milliseconds per frame.
void FrameLevels(benchmark::internal::Benchmark* benchmark) {
  for (std::int32_t level : {10, 50, 100, 200, 300})
    benchmark->Arg(level);
  benchmark->Unit(benchmark::kMillisecond);
}

void SceneTickAtLevel(benchmark::State& state, std::int32_t level) {
  UseFixedSeed();
  for (auto _ : state) {
    DarkLevel = level;
    SceneTick();
  }
  // The frames after the timed ones, which have met every shape of line already.
  constexpr int kCountedFrames = 5;
  const std::size_t before = allocationCount;
  for (int f = 0; f < kCountedFrames; ++f) {
    DarkLevel = level;
    SceneTick();
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocationCount - before) / kCountedFrames;
  DarkLevel = level;
  state.counters["roots"] = static_cast<double>(Roots.size());
  state.SetItemsProcessed(state.iterations());
}

void BM_SceneTick(benchmark::State& state) {
  UseBundledSprite();
  SceneTickAtLevel(state, static_cast<std::int32_t>(state.range(0)));
}
BENCHMARK(BM_SceneTick)->Apply(FrameLevels);

void BM_SceneTickDense(benchmark::State& state) {
  UseDenseSprite();
  SceneTickAtLevel(state, static_cast<std::int32_t>(state.range(0)));
  UseBundledSprite();
}
BENCHMARK(BM_SceneTickDense)->Arg(300)->Unit(benchmark::kMillisecond);

// The same frames as BM_SceneTick/N with the tendrils drawn by a peer instead, one path per
// tendril: fill, sprite and copy to the window by our code, the recorded segments of the frame
// onto a white picture of the peer's.
template <typename TPeer> void SceneTickPeer(benchmark::State& state, TPeer& peer) {
  UseBundledSprite();
  const auto level = static_cast<std::int32_t>(state.range(0));
  const std::vector<TFrameSegments>& frames = RecordedFrames(level);
  std::size_t frame = 0;
  for (auto _ : state) {
    BackBuffer->Fill(PixelWhite);
    Sprite->DrawOn(*BackBuffer, kSpriteLeft, kSpriteTop);
    peer.Whiten();
    peer.Draw(frames[frame]);
    BackBuffer->CopyToPaintBox(*FormMain->PntMain);
    frame = (frame + 1) % frames.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SceneTickCairo(benchmark::State& state) {
  TCairoPicture cairo(TPeerCalls::PerTendril);
  SceneTickPeer(state, cairo);
}
BENCHMARK(BM_SceneTickCairo)->Apply(FrameLevels);

void BM_SceneTickAgg(benchmark::State& state) {
  TAggPicture agg;
  SceneTickPeer(state, agg);
}
BENCHMARK(BM_SceneTickAgg)->Apply(FrameLevels);

std::size_t SegmentsPerFrame(const std::vector<TFrameSegments>& frames) {
  std::size_t segments = 0;
  for (const TFrameSegments& f : frames)
    segments += f.size();
  return segments / frames.size();
}

// The recorded segments of 20 frames at level 300, one frame per iteration onto a white picture.
template <typename TPicture> void TendrilLines(benchmark::State& state, TPicture& picture) {
  UseBundledSprite();
  const std::vector<TFrameSegments>& frames = RecordedFrames(300);
  if constexpr (requires { picture.Prepare(frames); })
    picture.Prepare(frames);
  std::size_t frame = 0;
  for (auto _ : state) {
    picture.Whiten();
    picture.Draw(frames[frame]);
    benchmark::ClobberMemory();
    frame = (frame + 1) % frames.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["segments_per_frame"] = static_cast<double>(SegmentsPerFrame(frames));
}

enum class TOurCalls { PerSegment, PerTendril };

// Our canvas: one polyline per tendril, as the scene calls it, or MoveTo and LineTo per segment.
class TOurPicture {
public:
  explicit TOurPicture(TOurCalls calls = TOurCalls::PerTendril) : calls_(calls) {
    bitmap_.SetWidth(kSceneWidth);
    bitmap_.SetHeight(kSceneHeight);
    bitmap_.Canvas().Pen.Color = clBlack;
  }
  void Whiten() {
    const TPixelWriter pixels(bitmap_);
    std::memset(pixels.ScanLine(0), 0xFF,
                static_cast<std::size_t>(bitmap_.BytesPerLine()) * kSceneHeight);
  }
  // A frame's polylines are gathered before timing, as the scene gathers them while it walks.
  void Prepare(const std::vector<TFrameSegments>& frames) {
    for (const TFrameSegments& segments : frames)
      PolylinesOf(segments);
  }
  void Draw(const TFrameSegments& segments) {
    if (calls_ == TOurCalls::PerSegment) {
      DrawOurs(bitmap_, segments);
      return;
    }
    TCanvas& canvas = bitmap_.Canvas();
    const TFramePolylines& frame = PolylinesOf(segments);
    for (const TPolyline& line : frame.Lines) {
      canvas.Pen.Width = line.Width;
      canvas.Polyline(std::span(frame.Points).subspan(line.First, line.Count));
    }
  }
  bool Black(std::int32_t x, std::int32_t y) { return bitmap_.Canvas().Pixel(x, y) == clBlack; }

private:
  struct TPolyline {
    std::int32_t Width;
    std::size_t First, Count;
  };
  struct TFramePolylines {
    std::vector<TPolyline> Lines;
    std::vector<TPoint> Points;
  };
  const TFramePolylines& PolylinesOf(const TFrameSegments& segments) {
    auto [entry, made] = polylines_.try_emplace(&segments);
    TFramePolylines& frame = entry->second;
    if (made)
      ForEachTendril(segments, [&](const TSegment* tendril, std::size_t count) {
        frame.Lines.push_back(TPolyline{tendril->Width, frame.Points.size(), count + 1});
        frame.Points.push_back(TPoint{tendril->X0, tendril->Y0});
        for (std::size_t i = 0; i < count; ++i)
          frame.Points.push_back(TPoint{tendril[i].X1, tendril[i].Y1});
      });
    return frame;
  }

  TOurCalls calls_;
  TBitmap bitmap_;
  std::map<const TFrameSegments*, TFramePolylines> polylines_;
};

void BM_TendrilLinesOurs(benchmark::State& state) {
  TOurPicture ours(TOurCalls::PerTendril);
  TendrilLines(state, ours);
}
BENCHMARK(BM_TendrilLinesOurs)->Name("BM_TendrilLines/ours")->Unit(benchmark::kMillisecond);

void BM_TendrilLinesOursPerSegment(benchmark::State& state) {
  TOurPicture ours(TOurCalls::PerSegment);
  TendrilLines(state, ours);
}
BENCHMARK(BM_TendrilLinesOursPerSegment)
    ->Name("BM_TendrilLines/ours_per_segment")
    ->Unit(benchmark::kMillisecond);

// The floor of our calls: each recorded frame drawn again onto its own ink (one polyline per
// tendril), so the pen knows every pixel and skips every line; only the second drawing is timed.
void BM_TendrilLinesOnOwnInk(benchmark::State& state) {
  UseBundledSprite();
  const std::vector<TFrameSegments>& frames = RecordedFrames(300);
  TOurPicture ours(TOurCalls::PerTendril);
  ours.Prepare(frames);
  std::size_t frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ours.Whiten();
    ours.Draw(frames[frame]);
    state.ResumeTiming();
    ours.Draw(frames[frame]);
    benchmark::ClobberMemory();
    frame = (frame + 1) % frames.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TendrilLinesOnOwnInk)
    ->Name("BM_TendrilLines/ours_on_own_ink")
    ->Unit(benchmark::kMillisecond);

void BM_TendrilLinesCairo(benchmark::State& state) {
  TCairoPicture cairo(TPeerCalls::PerSegment);
  TendrilLines(state, cairo);
}
BENCHMARK(BM_TendrilLinesCairo)->Name("BM_TendrilLines/cairo")->Unit(benchmark::kMillisecond);

void BM_TendrilLinesCairoPerTendril(benchmark::State& state) {
  TCairoPicture cairo(TPeerCalls::PerTendril);
  TendrilLines(state, cairo);
}
BENCHMARK(BM_TendrilLinesCairoPerTendril)
    ->Name("BM_TendrilLines/cairo_per_tendril")
    ->Unit(benchmark::kMillisecond);

void BM_TendrilLinesAggPerTendril(benchmark::State& state) {
  TAggPicture agg;
  TendrilLines(state, agg);
}
BENCHMARK(BM_TendrilLinesAggPerTendril)
    ->Name("BM_TendrilLines/agg_per_tendril")
    ->Unit(benchmark::kMillisecond);

// Not a timing: how far the peers' pixels differ from ours on the recorded frames at level N,
// per frame, and how much of the scene a frame blackens. Run once; the time is of the counting.
void BM_PeerPixels(benchmark::State& state) {
  UseBundledSprite();
  const std::vector<TFrameSegments>& frames =
      RecordedFrames(static_cast<std::int32_t>(state.range(0)));
  TOurPicture ours;
  TCairoPicture cairo(TPeerCalls::PerTendril);
  TCairoPicture cairoSegments(TPeerCalls::PerSegment);
  TAggPicture agg;
  std::int64_t fromCairo = 0, fromCairoSegments = 0, fromAgg = 0, black = 0;
  for (auto _ : state) {
    fromCairo = fromCairoSegments = fromAgg = black = 0;
    for (const TFrameSegments& f : frames) {
      ours.Whiten();
      ours.Draw(f);
      cairo.Whiten();
      cairo.Draw(f);
      cairoSegments.Whiten();
      cairoSegments.Draw(f);
      agg.Whiten();
      agg.Draw(f);
      for (std::int32_t y = 0; y < kSceneHeight; ++y)
        for (std::int32_t x = 0; x < kSceneWidth; ++x) {
          const bool inked = ours.Black(x, y);
          fromCairo += inked != cairo.Black(x, y) ? 1 : 0;
          fromCairoSegments += inked != cairoSegments.Black(x, y) ? 1 : 0;
          fromAgg += inked != agg.Black(x, y) ? 1 : 0;
          black += inked ? 1 : 0;
        }
    }
  }
  const auto count = static_cast<double>(frames.size());
  state.counters["segments_per_frame"] = static_cast<double>(SegmentsPerFrame(frames));
  state.counters["differing_from_cairo_per_tendril"] = static_cast<double>(fromCairo) / count;
  state.counters["differing_from_cairo_per_segment"] =
      static_cast<double>(fromCairoSegments) / count;
  state.counters["differing_from_agg_per_tendril"] = static_cast<double>(fromAgg) / count;
  state.counters["black_fraction"] =
      static_cast<double>(black) / (count * kSceneWidth * kSceneHeight);
}
BENCHMARK(BM_PeerPixels)->Arg(10)->Arg(100)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IsWorldDarkBlack(benchmark::State& state) {
  UseBundledSprite();
  BackBuffer->Fill(PixelBlack);
  for (auto _ : state)
    benchmark::DoNotOptimize(IsWorldDark());
}
BENCHMARK(BM_IsWorldDarkBlack)->Name("BM_IsWorldDark/black");

// A frame at the starting level: the scan stops at its first pixel that is not black.
// (At level 300 one frame of the bundled sprite already covers the scene: that is the black case.)
void BM_IsWorldDarkFrame(benchmark::State& state) {
  UseBundledSprite();
  UseFixedSeed();
  DarkLevel = kMinLevel;
  SceneTick();
  for (auto _ : state)
    benchmark::DoNotOptimize(IsWorldDark());
}
BENCHMARK(BM_IsWorldDarkFrame)->Name("BM_IsWorldDark/frame");

// The floor for the black scan: comparing a whole 24-bit scene with zeros.
void BM_Memcmp300K(benchmark::State& state) {
  constexpr std::size_t kBytes = std::size_t{kSceneWidth} * kSceneHeight * 3;
  std::vector<std::uint8_t> scene(kBytes, 0), zeros(kBytes, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.data());
    benchmark::DoNotOptimize(std::memcmp(scene.data(), zeros.data(), kBytes));
  }
}
BENCHMARK(BM_Memcmp300K);

// Turning the scene's blue-green-red rows into the red-green-blue image the window shows, as the
// window's Present does: one byte at a time, and word-wide as it is done now.
void PresentConversion(benchmark::State& state, bool wordWide) {
  UseBundledSprite();
  UseFixedSeed();
  DarkLevel = 100;
  SceneTick();
  const TBitmap& scene = *BackBuffer;
  const auto pixels = static_cast<std::size_t>(scene.Width()) * scene.Height();
  std::vector<std::uint8_t> rgb(pixels * 3);
  const std::uint8_t* in = scene.ScanLine(0);
  for (auto _ : state) {
    if (wordWide) {
      CopyBgrAsRgb(in, rgb.data(), pixels);
    } else {
      for (std::size_t at = 0; at < pixels * 3; at += 3) {
        rgb[at] = in[at + 2];
        rgb[at + 1] = in[at + 1];
        rgb[at + 2] = in[at];
      }
    }
    benchmark::DoNotOptimize(rgb.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(PresentConversion, bytewise, false)
    ->Name("BM_PresentConversion/bytewise")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PresentConversion, wordwide, true)
    ->Name("BM_PresentConversion/wordwide")
    ->Unit(benchmark::kMicrosecond);

void BM_CopyToWindow(benchmark::State& state) {
  UseBundledSprite();
  UseFixedSeed();
  DarkLevel = 300;
  SceneTick();
  for (auto _ : state)
    BackBuffer->CopyToPaintBox(*FormMain->PntMain);
}
BENCHMARK(BM_CopyToWindow)->Unit(benchmark::kMicrosecond);

// The recording must follow the scene's own draws exactly, or both line benchmarks would time
// frames the program never draws: replaying a recorded frame must give SceneTick's picture.
bool RecordingMatchesTheScene() {
  UseBundledSprite();
  UseFixedSeed();
  DarkLevel = 300;
  const TFrameSegments segments = RecordFrame();
  UseFixedSeed();
  DarkLevel = 300;
  SceneTick();
  TVelkBitmap replay;
  replay.Allocate(kSceneWidth, kSceneHeight, PixelWhite);
  Sprite->DrawOn(replay, kSpriteLeft, kSpriteTop);
  replay.Canvas().Pen.Color = clBlack;
  DrawOurs(replay, segments);
  for (std::int32_t y = 0; y < kSceneHeight; ++y)
    if (std::memcmp(replay.ScanLine(y), BackBuffer->ScanLine(y),
                    static_cast<std::size_t>(replay.BytesPerLine())) != 0)
      return false;
  return !segments.empty();
}

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  // The sprite is opened relative to the working directory, as the program does.
  std::filesystem::current_path(PORUMINA_SOURCE_DIR);
  InstallHeadlessBackend();
  auto application = std::make_unique<TApplication>();
  Application = application.get();
  Application->CreateForm(FormMain);
  FormMain->Show();
  if (!RecordingMatchesTheScene()) {
    std::fprintf(stderr, "porumina-bench: recorded segments do not reproduce SceneTick\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  application.reset();
  Application = nullptr;
  SetRandomSource(nullptr);
  SetBackend(nullptr);
  return 0;
}
