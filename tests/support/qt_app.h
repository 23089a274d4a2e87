#pragma once
// The Qt application of a GUI test program, made once before the first test and
// deleted at exit. Fonts are pinned by the layer's own font mapping; the platform is
// offscreen (set by the test registration).
#include <gtest/gtest.h>

#include "platform/vcl/vcl_forms.h"

namespace vessaro_test {

class Qt_App_Environment : public ::testing::Environment {
public:
  void SetUp() override {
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
