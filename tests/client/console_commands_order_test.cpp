// Every console command of the application, in the order start-up registers them: the console's own,
// then the binding, gamepad, gameplay and debug commands, then the network commands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_support.h"

namespace quorvantile {
namespace {

using ConsoleCommandsOrderTest = testing_support::RunningClientAppTest;

TEST_F(ConsoleCommandsOrderTest, StartUpRegistersAllFortyFiveCommandsInOrder) {
  const std::vector<std::string> expected = {
      // the console
      "version", "help", "clear",
      // binding
      "bind", "bind_p2", "binds", "binds_p2",
      // gamepad
      "pads", "pad_find_active", "pad_use_active_p2", "pad_status", "pad_mapping", "pad_mapping_preset", "pad_viewer",
      "pad_device_p2", "pad_bind_p2", "pad_axis_p2", "pad_bind_defaults_p2", "bind_defaults", "bind_defaults_p2",
      // gameplay
      "equipment", "equipment_select", "rank", "replay_record", "pattern", "replay_stop", "replay_play",
      "replay_status", "simdump", "background", "fps_cap", "vsync",
      // debug
      "input_display", "debug_auto_garbage", "profiler", "bullet_telegraph",
      // network: profile, session, arena, spectate
      "nick", "connect", "say", "disconnect", "net_status", "arenadump", "debug_desync", "spectate", "add_bot"};
  ASSERT_EQ(expected.size(), 45u);
  EXPECT_EQ(app_->console()->commandsInRegistrationOrder(), expected);
}

}  // namespace
}  // namespace quorvantile
