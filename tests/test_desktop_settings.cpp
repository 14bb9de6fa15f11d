// The desktop's settings as start-up reads them: the scale each source asks for, the loop, and
// the complaints about values that cannot be used, in one format and in the player's language.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "DesktopSettings.h"
#include "Language.h"

namespace {

using TText = std::optional<std::string>;

TSettingSources Sources(TText scale, TText gdk, TText dpi, TText lowPower = std::nullopt) {
  TSettingSources sources;
  sources.Scale = std::move(scale);
  sources.DesktopScale = std::move(gdk);
  sources.System.FontDpi = std::move(dpi);
  sources.LowPower = std::move(lowPower);
  return sources;
}

// No variable set; what the window system says, as given.
TSettingSources SystemOnly(TSystemSettings system, TText gdk = std::nullopt) {
  TSettingSources sources;
  sources.DesktopScale = std::move(gdk);
  sources.System = std::move(system);
  return sources;
}

} // namespace

TEST(DesktopSettingsTest, EachSourceAsksForItsScale) {
  const auto none = std::nullopt;
  const struct {
    const char* what;
    TSettingSources sources;
    std::optional<std::int32_t> fixed;
    std::int32_t desktop;
  } cases[] = {
      {"nothing set", Sources(none, none, none), none, 1},
      {"GDK_SCALE 2", Sources(none, "2", none), none, 2},
      {"GDK_SCALE wins over Xft.dpi", Sources(none, "3", "96"), none, 3},
      {"GDK_SCALE 2.5 is not whole: Xft.dpi decides", Sources(none, "2.5", "192"), none, 2},
      {"GDK_SCALE 2.5, no Xft.dpi", Sources(none, "2.5", none), none, 1},
      {"GDK_SCALE 0", Sources(none, "0", none), none, 1},
      {"GDK_SCALE abc", Sources(none, "abc", "288"), none, 3},
      {"GDK_SCALE 8 is cut to 4", Sources(none, "8", none), none, 4},
      {"Xft.dpi 96", Sources(none, none, "96"), none, 1},
      {"Xft.dpi 144 rounds down", Sources(none, none, "144"), none, 1},
      {"Xft.dpi 192", Sources(none, none, "192"), none, 2},
      {"Xft.dpi 200", Sources(none, none, "200"), none, 2},
      {"Xft.dpi 192.5", Sources(none, none, "192.5"), none, 2},
      {"Xft.dpi read as X programs read it: its leading number", Sources(none, none, "192x"), none,
       2},
      {"Xft.dpi 400 is cut to 4", Sources(none, none, "400"), none, 4},
      {"Xft.dpi 72", Sources(none, none, "72"), none, 1},
      {"Xft.dpi not a number", Sources(none, none, "high"), none, 1},
      {"Xft.dpi empty", Sources(none, none, ""), none, 1},
      {"Xft.dpi infinite", Sources(none, none, "inf"), none, 1},
      {"PORUMINA_SCALE fixes 3 over GDK_SCALE", Sources("3", "2", "96"), 3, 2},
      {"PORUMINA_SCALE fixes 1 over Xft.dpi", Sources("1", none, "384"), 1, 4},
      // A page's device pixel ratio and Windows' system DPI, each as what it is.
      {"device pixel ratio 2", SystemOnly({.DevicePixelRatio = 2.0}), none, 2},
      {"device pixel ratio 2.75 rounds down", SystemOnly({.DevicePixelRatio = 2.75}), none, 2},
      {"device pixel ratio 0.5", SystemOnly({.DevicePixelRatio = 0.5}), none, 1},
      {"device pixel ratio 6 is cut to 4", SystemOnly({.DevicePixelRatio = 6.0}), none, 4},
      {"device pixel ratio not a number", SystemOnly({.DevicePixelRatio = std::nan("")}), none, 1},
      {"GDK_SCALE wins over the device pixel ratio", SystemOnly({.DevicePixelRatio = 3.0}, "2"),
       none, 2},
      // A page asks for the largest factor; its window's fitting lowers it to what its viewport
      // takes, whatever the ratio.
      {"the largest that fits", SystemOnly({.DevicePixelRatio = 1.0, .LargestThatFits = true}),
       none, 4},
      {"GDK_SCALE wins over the largest that fits", SystemOnly({.LargestThatFits = true}, "2"),
       none, 2},
      {"system DPI 192", SystemOnly({.SystemDpi = 192}), none, 2},
      {"system DPI 144 rounds down", SystemOnly({.SystemDpi = 144}), none, 1},
      {"system DPI 480 is cut to 4", SystemOnly({.SystemDpi = 480}), none, 4},
      {"system DPI 0", SystemOnly({.SystemDpi = 0}), none, 1},
  };
  for (const auto& c : cases) {
    const TDesktopSettings settings = ReadDesktopSettings(c.sources);
    EXPECT_EQ(settings.Scale.Fixed, c.fixed) << c.what;
    EXPECT_EQ(settings.Scale.Desktop, c.desktop) << c.what;
    EXPECT_TRUE(settings.Complaints.empty()) << c.what << ": " << settings.Complaints[0];
  }
}

TEST(DesktopSettingsTest, OnlyOneTurnsTheLowPowerLoopOn) {
  const struct {
    TText value;
    TLoopMode mode;
    bool complains;
  } cases[] = {
      {std::nullopt, TLoopMode::Busy, false}, {"", TLoopMode::Busy, false},
      {"0", TLoopMode::Busy, false},          {"1", TLoopMode::LowPower, false},
      {"yes", TLoopMode::Busy, true},         {"true", TLoopMode::Busy, true},
      {"2", TLoopMode::Busy, true},           {"01", TLoopMode::Busy, true},
      {" 1", TLoopMode::Busy, true},          {"1 ", TLoopMode::Busy, true},
  };
  for (const auto& c : cases) {
    const std::string shown = c.value.value_or("(unset)");
    const TDesktopSettings settings =
        ReadDesktopSettings(Sources(std::nullopt, std::nullopt, std::nullopt, c.value));
    EXPECT_EQ(settings.LoopMode, c.mode) << shown;
    EXPECT_EQ(settings.Complaints.size(), c.complains ? 1u : 0u) << shown;
  }
}

// A system that wants the quiet loop (a page) gets it unless the variable says otherwise.
TEST(DesktopSettingsTest, TheSystemsLoopHoldsUnlessTheVariableSaysOtherwise) {
  const struct {
    TText value;
    TLoopMode mode;
  } cases[] = {
      {std::nullopt, TLoopMode::LowPower},
      {"", TLoopMode::LowPower},
      {"1", TLoopMode::LowPower},
      {"0", TLoopMode::Busy},
  };
  for (const auto& c : cases) {
    TSettingSources sources = SystemOnly({.PreferredLoop = TLoopMode::LowPower});
    sources.LowPower = c.value;
    EXPECT_EQ(ReadDesktopSettings(sources).LoopMode, c.mode) << c.value.value_or("(unset)");
  }
}

// Every unusable value is named with its variable, the values it takes and what is used instead,
// in the one format; a bad PORUMINA_SCALE still fixes the scale, at 1.
TEST(DesktopSettingsTest, UnusableValuesComplainInOneFormat) {
  for (const char* bad : {"0", "5", "x", "", " 2", "-1", "2.0", "99999999999"}) {
    const TDesktopSettings settings = ReadDesktopSettings(Sources(bad, "3", "384", bad));
    EXPECT_EQ(settings.Scale.Fixed, 1) << '"' << bad << '"';
    const std::string value = std::string("=\"") + bad + "\" is not a valid value (";
    const std::string scale =
        "porumina: PORUMINA_SCALE" + value + "a whole number from 1 to 4); using scale 1";
    const std::string loop = "porumina: PORUMINA_LOW_POWER" + value +
                             "1: the low-power loop; 0 or empty: the default loop); using the "
                             "default loop";
    // "", and "0" for the loop, are accepted values of PORUMINA_LOW_POWER.
    if (std::string(bad).empty() || std::string(bad) == "0")
      EXPECT_EQ(settings.Complaints, std::vector<std::string>{scale}) << '"' << bad << '"';
    else
      EXPECT_EQ(settings.Complaints, (std::vector<std::string>{scale, loop})) << '"' << bad << '"';
  }
}

TEST(DesktopSettingsTest, ComplaintsSpeakThePlayersLanguage) {
  const TLanguageScope japanese(TLanguage::Japanese);
  const TDesktopSettings settings =
      ReadDesktopSettings(Sources("5", std::nullopt, std::nullopt, "yes"));
  EXPECT_EQ(
      settings.Complaints,
      (std::vector<std::string>{
          "porumina: PORUMINA_SCALE=\"5\" は使えません (1 から 4 までの整数)。倍率 1 で表示します",
          "porumina: PORUMINA_LOW_POWER=\"yes\" は使えません (1: 省電力ループ、0 か空: "
          "既定のループ)。既定のループで動きます"}));
}

// A variable set to the empty text is set: PORUMINA_SCALE= complains, as the manual says.
TEST(DesktopSettingsTest, EnvironmentTellsUnsetFromEmpty) {
  setenv("PORUMINA_SCALE", "", 1);
  setenv("GDK_SCALE", "2", 1);
  unsetenv("PORUMINA_LOW_POWER");
  const TSettingSources sources = EnvironmentSettings({.FontDpi = "192"});
  unsetenv("PORUMINA_SCALE");
  unsetenv("GDK_SCALE");
  EXPECT_EQ(sources.Scale, TText(""));
  EXPECT_EQ(sources.DesktopScale, TText("2"));
  EXPECT_EQ(sources.System.FontDpi, TText("192"));
  EXPECT_EQ(sources.LowPower, std::nullopt);
  EXPECT_EQ(ReadDesktopSettings(sources).Complaints.size(), 1u);
}

// A display change reads the scale again from what the system now says, with the variables as
// start-up found them: the environment is not read again, and the loop and the complaints stay.
TEST(DesktopSettingsTest, ADisplayChangeReadsTheScaleAgainAndNothingElse) {
  TSettingSources start =
      SystemOnly(TSystemSettings{.DevicePixelRatio = 3.0, .PreferredLoop = TLoopMode::LowPower});
  start.LowPower = "sometimes";
  const TDesktopSettings settings = ReadDesktopSettings(start);
  ASSERT_EQ(settings.Scale.Desktop, 3);
  ASSERT_EQ(settings.Complaints.size(), 1U);
  ::setenv(kDesktopScaleVariable, "4", 1);
  const TDesktopSettings zoomed =
      WithDisplayChanged(settings, TSystemSettings{.DevicePixelRatio = 1.5});
  ::unsetenv(kDesktopScaleVariable);
  EXPECT_EQ(zoomed.Scale.Desktop, 1) << "GDK_SCALE set after start-up must not count";
  EXPECT_FALSE(zoomed.Scale.Fixed);
  EXPECT_EQ(zoomed.LoopMode, settings.LoopMode);
  EXPECT_EQ(zoomed.Complaints, settings.Complaints);
  EXPECT_EQ(WithDisplayChanged(zoomed, TSystemSettings{.DevicePixelRatio = 2.0}).Scale.Desktop, 2);

  // A factor fixed by PORUMINA_SCALE, or a desktop's GDK_SCALE read at start-up, holds.
  start.Scale = "2";
  EXPECT_EQ(WithDisplayChanged(ReadDesktopSettings(start), TSystemSettings{.DevicePixelRatio = 4.0})
                .Scale.Fixed,
            2);
  const TDesktopSettings gdk = ReadDesktopSettings(SystemOnly({.DevicePixelRatio = 1.0}, "3"));
  EXPECT_EQ(WithDisplayChanged(gdk, TSystemSettings{.DevicePixelRatio = 2.0}).Scale.Desktop, 3);
}
