#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvantile {

std::filesystem::path profileFilePath();

// What a save writes: the nickname on one line.
std::string formatProfile(std::string_view nickname);

// The player's nickname, kept in "profile.txt" in the user configuration directory.
// No length limit applies here; the network session enforces the protocol's name limit when it sends.
class ClientProfile {
 public:
  const std::string& nickname() const;
  // Stores the name trimmed of surrounding white space; an empty result is refused.
  bool setNickname(const std::string& name);

  // A missing or unreadable file is no error: load always succeeds and keeps the name on a blank line.
  bool load(std::string& error);
  bool save(std::string& error) const;

 private:
  std::string nickname_;
};

}  // namespace quorvantile
