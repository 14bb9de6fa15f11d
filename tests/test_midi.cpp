// The MIDI handle against a recording fake of the player library: which library calls it makes,
// in what order and with what arguments, and the one-live-handle rule with its beep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeMidi.h"
#include "PlatformFixture.h"
#include "VelkMidi.h"

namespace {

using TCalls = std::vector<std::string>;

class MidiTest : public PlatformFixture {
protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    MidiCalls.clear();
    OnMidiCall = nullptr;
    MidiExists = false;
  }
  void TearDown() override {
    OnMidiCall = nullptr;
    PlatformFixture::TearDown();
  }
};

TEST_F(MidiTest, LiveHandleSelectsTheDeviceThenStopsAndFreesTheLibraryLast) {
  {
    TVelkMidi midi;
    EXPECT_EQ(MidiCalls, TCalls{"SetDevice(-1,0)"});
    // Every Stop reaches the library, also when nothing was ever played.
    midi.Stop();
    midi.Stop();
    EXPECT_EQ(MidiCalls, (TCalls{"SetDevice(-1,0)", "Stop", "Stop"}));
  }
  EXPECT_EQ(MidiCalls, (TCalls{"SetDevice(-1,0)", "Stop", "Stop", "Stop", "Free"}));
  EXPECT_EQ(backend->Beeps, 0);

  // Once freed, the place is free again: a new handle is live and selects the device anew.
  MidiCalls.clear();
  {
    TVelkMidi again;
    EXPECT_EQ(MidiCalls, TCalls{"SetDevice(-1,0)"});
  }
  EXPECT_EQ(MidiCalls, (TCalls{"SetDevice(-1,0)", "Stop", "Free"}));
  EXPECT_EQ(backend->Beeps, 0);
}

TEST_F(MidiTest, SecondHandleOnlyBeepsAndLeavesTheFirstInCharge) {
  {
    TVelkMidi first;
    MidiCalls.clear();
    {
      TVelkMidi second;
      EXPECT_EQ(backend->Beeps, 1);
      EXPECT_TRUE(MidiCalls.empty());
    }
    // Its going away neither stops nor frees the library under the first handle, nor beeps.
    EXPECT_TRUE(MidiCalls.empty());
    EXPECT_EQ(backend->Beeps, 1);
    // The first is still the live one: a third handle is inert too.
    TVelkMidi third;
    EXPECT_EQ(backend->Beeps, 2);
    EXPECT_TRUE(MidiCalls.empty());
  }
  // The first handle still stops and frees the library when it goes.
  EXPECT_EQ(MidiCalls, (TCalls{"Stop", "Free"}));
  MidiCalls.clear();
  TVelkMidi after;
  EXPECT_EQ(MidiCalls, TCalls{"SetDevice(-1,0)"});
}

} // namespace
