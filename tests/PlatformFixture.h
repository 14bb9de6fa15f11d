// A headless platform for one test: backend, application object, default random source.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Application.h"
#include "DesktopSettings.h"
#include "HeadlessBackend.h"
#include "RandomNumbers.h"

class PlatformFixture : public ::testing::Test {
protected:
  void SetUp() override {
    backend = &InstallHeadlessBackend();
    application = std::make_unique<TApplication>(*backend);
    Application = application.get();
    SetRandomSource(nullptr);
    TMessage leftover;
    while (EventQueue().Take(leftover)) {
    }
  }
  void TearDown() override {
    application.reset();
    Application = nullptr;
    SetRandomSource(nullptr);
    SetBackend(nullptr);
  }

  // Makes the application anew under the settings `sources` give, as start-up reads them.
  void UseSettings(const TSettingSources& sources) {
    application = std::make_unique<TApplication>(*backend, ReadDesktopSettings(sources));
    Application = application.get();
  }

  THeadlessBackend* backend = nullptr;
  std::unique_ptr<TApplication> application;
};
