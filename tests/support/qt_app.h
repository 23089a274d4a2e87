#pragma once
// The Qt application of a GUI test program, made once before the first test and
// deleted at exit. Fonts are pinned by the layer's own font mapping; the platform is
// offscreen (set by the test registration).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/vcl/vcl_forms.h"

namespace vessaro_test {

class Qt_App_Environment : public ::testing::Environment {
public:
  void SetUp() override {
    // GUI tests never need a display, whoever starts them.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "vessaro_test";
    static char* argv[] = {name, nullptr};
    vcl::start_application(argc, argv);
  }
  void TearDown() override { vcl::stop_application(); }
};

// Registered by including this header in one file of a test program.
inline ::testing::Environment* const qt_app_environment =
    ::testing::AddGlobalTestEnvironment(new Qt_App_Environment);

}  // namespace vessaro_test
