/*
 * Holds a fixed table of SDL game-controller mapping lines, each reachable by up to three aliases,
 * and resolves a typed name to one of them. builtInMappingPreset normalises the name with
 * normalizedName, then walks the table in order and returns the mapping of the first preset that
 * has a matching alias.
 */
#include "gamepad_mapping_presets.h"

#include <array>
#include <string>

#include "text_rules.h"

namespace quorvantile {
namespace {

// Aliases are compared with the normalised name, so each must be stored already lower-cased,
// without spaces, hyphens or underscores, or it can never match.
struct MappingPreset {
  std::array<std::string_view, 3> aliases;  // already normalised; unused slots are empty
  std::string_view mapping;
};

// Each mapping string is returned as it stands, so its text must be exactly what SDL accepts.
const std::array<MappingPreset, 6> kPresets = {{
    {{"2in1", "2in1usbjoystick"},
     "030000008f0e00000300000009010000,2In1 USB Joystick,a:b2,b:b1,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,"
     "dpup:h0.1,leftshoulder:b4,leftstick:b10,lefttrigger:b6,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,"
     "righttrigger:b7,rightx:a2,righty:a3,start:b9,x:b3,y:b0,platform:Mac OS X,"},
    {{"innexsnes", "innexsnescontrollerusb", "innex"},
     "030026a0921200006653000003020000,INNEX SNES Controller USB,a:b0,b:b1,back:b10,dpdown:h0.4,dpleft:h0.8,"
     "dpright:h0.2,dpup:h0.1,leftshoulder:b6,rightshoulder:b7,start:b11,x:b3,y:b4,platform:Mac OS X,"},
    {{"greenasia", "greenasiausbjoystick"},
     "030000008f0e00000300000007010000,GreenAsia Inc. USB Joystick,a:b2,b:b3,back:b8,dpdown:h0.4,dpleft:h0.8,"
     "dpright:h0.2,dpup:h0.1,leftshoulder:b4,lefttrigger:b5,leftx:a0,lefty:a1,rightshoulder:b6,righttrigger:b7,"
     "rightx:a3,righty:a2,start:b9,x:b0,y:b1,platform:Mac OS X,"},
    {{"twinusb", "twinusbjoystick"},
     "03000000100800000100000000000000,Twin USB Joystick,a:b4,b:b2,back:b16,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,"
     "dpup:h0.1,leftshoulder:b12,leftstick:b20,lefttrigger:b8,leftx:a0,lefty:a2,rightshoulder:b14,rightstick:b22,"
     "righttrigger:b10,rightx:a6,righty:a4,start:b18,x:b6,y:b0,platform:Mac OS X,"},
    {{"retrolinksnes", "retrolink"},
     "03000000790000001100000006010000,Retrolink SNES Controller,a:b2,b:b1,back:b8,dpdown:+a4,dpleft:-a3,"
     "dpright:+a3,dpup:-a4,leftshoulder:b4,rightshoulder:b5,start:b9,x:b3,y:b0,platform:Mac OS X,"},
    {{"ibuffalosnes", "ibuffalousb2axis8buttongamepad", "ibuffalo"},
     "03000000830500006020000000000000,iBuffalo USB 2-axis 8-button Gamepad,a:b1,b:b0,back:b6,leftshoulder:b4,"
     "leftx:a0,lefty:a1,rightshoulder:b5,start:b7,x:b3,y:b2,platform:Mac OS X,"},
}};

}  // namespace

std::optional<std::string_view> builtInMappingPreset(std::string_view name) {
  const std::string wanted = normalizedName(name);
  for (const MappingPreset& preset : kPresets) {
    for (std::string_view alias : preset.aliases) {
      // Empty slots are skipped, so a name that normalises to an empty string finds no preset
      // instead of matching a preset that has fewer than three aliases.
      if (!alias.empty() && alias == wanted) {
        return preset.mapping;
      }
    }
  }
  // An unknown name gives nullopt rather than an empty mapping.
  return std::nullopt;
}

}  // namespace quorvantile
