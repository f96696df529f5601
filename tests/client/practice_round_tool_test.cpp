// The client's practice round and arena_replay --versus are one implementation: the same scripted inputs,
// typed into the running application by both players and fed to the tool as a script, give the same two
// state hashes after every step.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "common/temp_directory.h"

namespace quorvantile {
namespace {

// One step of the script: both players hold and press the same things.
struct ScriptStep {
  int move_x = 0;
  int move_y = 0;
  bool fire = false;
  bool focus = false;
  bool garbage = false;
  std::array<bool, 3> abilities{};
};

// Player one's and player two's default keys for each part of a step.
struct KeyPair {
  SDL_Scancode one;
  SDL_Scancode two;
};
constexpr KeyPair kLeft{SDL_SCANCODE_LEFT, SDL_SCANCODE_A};
constexpr KeyPair kRight{SDL_SCANCODE_RIGHT, SDL_SCANCODE_D};
constexpr KeyPair kUp{SDL_SCANCODE_UP, SDL_SCANCODE_W};
constexpr KeyPair kDown{SDL_SCANCODE_DOWN, SDL_SCANCODE_S};
constexpr KeyPair kFire{SDL_SCANCODE_Z, SDL_SCANCODE_LCTRL};
// Right shift is both players' second focus key.
constexpr KeyPair kFocus{SDL_SCANCODE_RSHIFT, SDL_SCANCODE_RSHIFT};
constexpr KeyPair kGarbage{SDL_SCANCODE_F, SDL_SCANCODE_G};
constexpr KeyPair kAbilities[3] = {
    {SDL_SCANCODE_X, SDL_SCANCODE_Q}, {SDL_SCANCODE_C, SDL_SCANCODE_E}, {SDL_SCANCODE_V, SDL_SCANCODE_R}};

// A busy, repeatable session: sweeps, fire bursts, focus, an ability now and then and two garbage
// presses a cooldown apart, so attacks cross between the arenas.
std::vector<ScriptStep> scriptedSession(int steps) {
  std::vector<ScriptStep> script(static_cast<std::size_t>(steps));
  std::uint32_t state = 12345;
  const auto draw = [&state](std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 16) % bound;
  };
  for (int i = 0; i < steps; ++i) {
    ScriptStep& step = script[static_cast<std::size_t>(i)];
    const ScriptStep previous = i > 0 ? script[static_cast<std::size_t>(i - 1)] : ScriptStep{};
    if (i % 12 == 0) {
      step.move_x = static_cast<int>(draw(3)) - 1;
      step.move_y = static_cast<int>(draw(3)) - 1;
    } else {
      step.move_x = previous.move_x;
      step.move_y = previous.move_y;
    }
    step.fire = (i / 20) % 3 != 2;
    step.focus = (i / 45) % 4 == 1;
    // A press needs its key up in the step before.
    step.garbage = i == 10 || i == 330;
    const std::uint32_t ability = draw(40);
    if (ability < 3 && !previous.abilities[ability]) {
      step.abilities[ability] = true;
    }
  }
  return script;
}

std::string scriptText(const std::vector<ScriptStep>& script) {
  std::string text;
  for (const ScriptStep& step : script) {
    std::string flags;
    flags += step.fire ? "f" : "";
    flags += step.focus ? "s" : "";
    flags += step.garbage ? "g" : "";
    for (int slot = 0; slot < 3; ++slot) {
      flags += step.abilities[static_cast<std::size_t>(slot)] ? std::to_string(slot + 1) : "";
    }
    text += "1 " + std::to_string(step.move_x) + " " + std::to_string(step.move_y) + " " +
            (flags.empty() ? "-" : flags) + "\n";
  }
  return text;
}

// Player two's automatic garbage (from the debug settings file) makes the two arenas differ: player two
// attacks whenever it can, player one only at its two presses.
class PracticeRoundToolTest : public testing_support::RunningClientAppTest {
 protected:
  void SetUp() override {
    testing_support::writeWholeFile(config_home_.file("debug_settings.cfg"), "auto_p2_garbage = on\n");
    RunningClientAppTest::SetUp();
  }

  void setKey(const KeyPair& keys, bool down, std::vector<SDL_Scancode>& held) {
    for (SDL_Scancode key : {keys.one, keys.two}) {
      const bool is_held = std::find(held.begin(), held.end(), key) != held.end();
      if (down && !is_held) {
        platform_test::pushKey(key, true);
        held.push_back(key);
      } else if (!down && is_held) {
        platform_test::pushKey(key, false);
        held.erase(std::find(held.begin(), held.end(), key));
      }
    }
  }

  // Holds exactly the keys of `step` for both players (releasing last step's presses first).
  void holdStep(const ScriptStep& step, std::vector<SDL_Scancode>& held) {
    setKey(kLeft, step.move_x < 0, held);
    setKey(kRight, step.move_x > 0, held);
    setKey(kUp, step.move_y < 0, held);
    setKey(kDown, step.move_y > 0, held);
    setKey(kFire, step.fire, held);
    setKey(kFocus, step.focus, held);
    setKey(kGarbage, step.garbage, held);
    for (int slot = 0; slot < 3; ++slot) {
      setKey(kAbilities[slot], step.abilities[static_cast<std::size_t>(slot)], held);
    }
  }
};

TEST_F(PracticeRoundToolTest, TheApplicationsPracticeRoundAndArenaReplayVersusHashAlikeEveryStep) {
  tap(SDL_SCANCODE_Z);  // "continue" on the title starts a practice round
  frame();
  ASSERT_TRUE(app_->liveGameInitialized());
  ASSERT_TRUE(app_->debugAutoGarbageEnabled());
  ASSERT_EQ(app_->liveGame().simulationFrame(), 0u);

  const std::vector<ScriptStep> script = scriptedSession(400);
  std::vector<std::string> app_lines;
  std::vector<SDL_Scancode> held;
  for (const ScriptStep& step : script) {
    holdStep(step, held);
    // The window takes the key events in at the end of a frame that steps nothing; the next frame,
    // one fixed step long, sees them and runs exactly one step.
    app_->setFrameTimeOverride(0.0f);
    frame();
    app_->setFrameTimeOverride(1.0f / 60.0f);
    const std::uint64_t before = app_->liveGame().simulationFrame();
    frame();
    ASSERT_EQ(app_->liveGame().simulationFrame(), before + 1);
    app_lines.push_back(std::to_string(before) + " " + std::to_string(app_->liveGame().deterministicStateHash()) + " " +
                        std::to_string(app_->secondLiveGame().deterministicStateHash()));
  }
  // The arenas went different ways, so a swap of the two or a garbage sent the wrong way would show.
  EXPECT_NE(app_->liveGame().deterministicStateHash(), app_->secondLiveGame().deterministicStateHash());

  testing_support::TempDirectory work;
  const std::filesystem::path script_path = work.path() / "session.txt";
  std::ofstream(script_path) << scriptText(script);
  const std::string command = std::string(QV_ARENA_REPLAY_PROGRAM) + " --versus --auto-garbage --seed " +
                              std::to_string(app_->liveGameSeed()) + " " + script_path.string();
  FILE* tool = popen(command.c_str(), "r");
  ASSERT_NE(tool, nullptr);
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, tool)) > 0;) {
    output.append(buffer, n);
  }
  ASSERT_EQ(pclose(tool), 0) << command;

  std::istringstream lines(output);
  std::vector<std::string> tool_lines;
  for (std::string line; std::getline(lines, line);) {
    tool_lines.push_back(line);
  }
  ASSERT_EQ(tool_lines.size(), app_lines.size());
  for (std::size_t i = 0; i < app_lines.size(); ++i) {
    ASSERT_EQ(tool_lines[i], app_lines[i]) << "first difference at step " << i;
  }
}

}  // namespace
}  // namespace quorvantile
