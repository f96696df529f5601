// The gamepad mapping commands hand their lines to a real window's pad layer: SDL's game-controller
// subsystem, which the window owns.

#include <gtest/gtest.h>

#include "input_commands_fixture.h"
#include "raylib.h"

namespace quorvantile {
namespace {

TEST_F(InputCommandsTest, MappingCommandsHandTheLinesToTheWindowLayerAndEchoTheWordAsTyped) {
  // The window owns SDL's game-controller subsystem, which takes the mappings, and closes it after.
  InitWindow(320, 240, "gamepad mappings");
  ASSERT_TRUE(IsWindowReady());
  expectReplies({
      {"pad_mapping_preset INNEX_SNES", {true, "loaded preset INNEX_SNES (1 mapping(s))"}},
      {"pad_mapping_preset innex-snes", {true, "loaded preset innex-snes (1 mapping(s))"}},
      {"pad_mapping_preset snes", {false, "unknown mapping preset"}},
      {"pad_mapping_preset",
       {false, "usage: pad_mapping_preset <2in1|innexsnes|greenasia|twinusb|retrolink|ibuffalo>"}},
      {"pad_mapping not-a-mapping", {false, "mapping was not accepted"}},
      {"pad_mapping 03000000aa0000001100000001000000,Pad,a:b0,platform:Linux,", {true, "loaded 1 gamepad mapping(s)"}},
      // A device name with a blank splits the line into more words than the command takes.
      {"pad_mapping 03000000aa0000001100000001000000,My Pad,a:b0,", {false, "usage: pad_mapping <sdl_mapping_string>"}},
  });
  CloseWindow();
}

}  // namespace
}  // namespace quorvantile
