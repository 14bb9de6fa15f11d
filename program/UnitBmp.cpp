#include "UnitBmp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>

#include "Errors.h"
#include "PenBatch.h"
#include "RandomNumbers.h"
#include "Translate.h"

const std::string SpriteFile = "dat/fiwa.bmp";

std::unique_ptr<TVelkBitmap> BackBuffer;
std::unique_ptr<TVelkBitmap> Sprite;
std::vector<TRootPoint> Roots;

namespace {

constexpr double kBaseHeading = 1.2 * std::numbers::pi;
constexpr double kHeadingSpreadDivisor = 40.0;
constexpr std::int32_t kContinueThreshold = 10;

} // namespace

void CheckSpriteSize(const TBitmap& sprite, const std::string& name) {
  if (sprite.Width() < kScanWidth || sprite.Height() < kScanHeight)
    throw EInvalidGraphic(TrFormat("%1$s: the sprite is too small (width %2$s, height %3$s; it "
                                   "needs a width of at least %4$s and a height of at least %5$s)",
                                   name, sprite.Width(), sprite.Height(), kScanWidth, kScanHeight));
}

void SceneSetup() {
  SceneSetupFrom(SpriteFile);
}

void SceneSetupFrom(const std::string& path) {
  BackBuffer = std::make_unique<TVelkBitmap>();
  Sprite = std::make_unique<TVelkBitmap>();
  BackBuffer->Allocate(kSceneWidth, kSceneHeight, PixelWhite);
  LoadSprite(path);
  BackBuffer->Canvas().Pen.Color = clBlack;
}

void LoadSprite(const std::string& path) {
  Sprite->LoadFromPath(path);
  // The scan below reads the whole top-left 100 x 200; a smaller sprite is refused up front
  // with its file named, instead of failing halfway through the scan.
  CheckSpriteSize(*Sprite, path);
  Sprite->SetTransparentFromPixel(0, 0);
  CollectRoots();
}

void CollectRoots() {
  Roots.clear();
  for (std::int32_t y = 0; y < kScanHeight; ++y) {
    const TPixelRow row = Sprite->FRows[y];
    for (std::int32_t x = 0; x < kScanWidth; ++x) {
      if (SamePixel(row[x], PixelRed)) {
        Roots.push_back(TRootPoint{x, y});
        row[x] = PixelBlack;
      }
    }
  }
}

void SceneFree() {
  BackBuffer.reset();
  Sprite.reset();
}

std::int32_t RandomRound(std::int32_t divisor) {
  const std::int32_t r = Random(divisor);
  const std::int32_t level = DarkLevel;
  return level / divisor + CheckedAdd(r, level % divisor) / divisor;
}

float TurnHeading(float heading, std::int32_t turn) {
  // Worked out in double from the stored single, rounded back when stored, as every step is.
  heading = static_cast<float>(static_cast<double>(heading) +
                               static_cast<double>(turn - 50) / 500.0 * std::numbers::pi);
  while (static_cast<double>(heading) > std::numbers::pi)
    heading = static_cast<float>(static_cast<double>(heading) - 2.0 * std::numbers::pi);
  while (static_cast<double>(heading) < -std::numbers::pi)
    heading = static_cast<float>(static_cast<double>(heading) + 2.0 * std::numbers::pi);
  return heading;
}

void WalkTendril(std::int32_t x, std::int32_t y, TTendrilSink& sink) {
  sink.BeginTendril(CheckedAdd(RandomRound(10), 1));
  const std::int32_t a = Random(DarkLevel);
  const std::int32_t h = DarkLevel / 2;
  // The heading is kept in single precision, as the look of the tendrils was tuned with it.
  auto heading =
      static_cast<float>(kBaseHeading + static_cast<double>(a - h) / kHeadingSpreadDivisor);
  for (std::int32_t i = 0; i <= h; ++i) {
    if (x < 0 || y < 0 || x >= kSceneWidth || y >= kSceneHeight)
      return;
    heading = TurnHeading(heading, Random(101));
    const double length = i + 3;
    const auto newX =
        x + static_cast<std::int32_t>(std::trunc(std::cos(static_cast<double>(heading)) * length));
    const auto newY =
        y + static_cast<std::int32_t>(std::trunc(std::sin(static_cast<double>(heading)) * length));
    sink.Segment(x, y, newX, newY);
    x = newX;
    y = newY;
    if (Random(CheckedAdd(DarkLevel, 10)) < kContinueThreshold)
      return;
  }
}

void WalkAllTendrils(TTendrilSink& sink) {
  const std::size_t count = Roots.size();
  for (std::size_t i = 0; i < count; ++i)
    WalkTendril(Roots[i].X + kSpriteLeft, Roots[i].Y + kSpriteTop, sink);
}

namespace {

// What the tendrils' pen batches remember of their ink: kept here so that a warm frame allocates
// nothing, and emptied by every batch, so it never outlives the tendrils that drew it.
TPenMemory tendrilInk;

// Draws the walk's lines with a pen batch, a tendril's lines as one polyline: they follow on
// from each other in one width. The points wait in a fixed buffer, so a frame allocates nothing;
// a tendril longer than the buffer is drawn in pieces that share their joining point.
class TPenBatchSink final : public TTendrilSink {
public:
  explicit TPenBatchSink(TPenBatch& batch) : batch_(batch) {}
  void BeginTendril(std::int32_t width) override {
    Flush();
    batch_.Canvas().Pen.Width = width;
  }
  void Segment(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override {
    const TPoint start{x0, y0};
    if (count_ == points_.size() || (count_ > 0 && points_[count_ - 1] != start))
      Flush();
    if (count_ == 0)
      points_[count_++] = start;
    points_[count_++] = TPoint{x1, y1};
  }
  // Draws the points still waiting.
  void Flush() {
    if (count_ > 1)
      batch_.Polyline(std::span<const TPoint>(points_.data(), count_));
    count_ = 0;
  }

private:
  TPenBatch& batch_;
  // A level-300 tendril has at most 151 lines.
  std::array<TPoint, 256> points_{};
  std::size_t count_ = 0;
};

} // namespace

void DrawAllTendrils() {
  // One batch for the frame's tendrils: they darken the picture line over line, and the batch
  // skips what it has inked already. The fill and the sprite before it are not its business.
  TPenBatch batch(BackBuffer->Canvas(), tendrilInk);
  TPenBatchSink sink(batch);
  WalkAllTendrils(sink);
  sink.Flush();
}

void DrawScene() {
  BackBuffer->Fill(PixelWhite);
  Sprite->DrawOn(*BackBuffer, kSpriteLeft, kSpriteTop);
  DrawAllTendrils();
}

void SinkLevel() {
  if (DarkLevel > kMinLevel && Random(3) == 0)
    --DarkLevel;
}

namespace {

// Whether `count` bytes are all zero: compared against a block of zeros, so the library's
// vectorised memcmp does the scan.
bool AllZero(const std::uint8_t* bytes, std::size_t count) {
  static constexpr std::uint8_t kZeros[4096] = {};
  while (count > 0) {
    const std::size_t chunk = std::min(count, sizeof(kZeros));
    if (std::memcmp(bytes, kZeros, chunk) != 0)
      return false;
    bytes += chunk;
    count -= chunk;
  }
  return true;
}

} // namespace

bool IsWorldDark() {
  // Row by row, as the table gives them; a normal frame fails in its first row.
  for (std::int32_t y = 0; y < BackBuffer->FRows.Length(); ++y) {
    const TPixelRow row = BackBuffer->FRows[y];
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(row.Data());
    if (!AllZero(bytes, static_cast<std::size_t>(row.Width()) * sizeof(TPixel)))
      return false;
  }
  return true;
}

TWorldShade WorldShade() {
  return IsWorldDark() ? TWorldShade::AllBlack : TWorldShade::NotAllBlack;
}

TClickOutcome SceneClick(TWorldShade shade) {
  // The end test comes first, so a click on a black scene never raises the level.
  if (shade == TWorldShade::AllBlack)
    return TClickOutcome::GameOver;
  if (DarkLevel < kMaxLevel)
    ++DarkLevel;
  return TClickOutcome::GameGoesOn;
}
