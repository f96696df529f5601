#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvantile {

std::filesystem::path profileFilePath();

// What a save writes: the nickname on one line.
std::string formatProfile(std::string_view nickname);

// True when a (trimmed) nickname fits the name the protocol carries; otherwise false with the error
// "nickname must be at most <limit> bytes".
bool nicknameFitsProtocol(std::string_view nickname, std::string& error);

// The player's nickname, kept in "profile.txt" in the user configuration directory.
// Setting the name applies no length limit; the nick command and the load refuse a name the protocol
// cannot carry, so no connect fails on it.
class ClientProfile {
 public:
  const std::string& nickname() const;
  // Stores the name trimmed of surrounding white space; an empty result is refused.
  bool setNickname(const std::string& name);

  // A missing file is no error, and a blank first line keeps the name. A name longer than the protocol
  // carries is refused: the load fails with the error of nicknameFitsProtocol and keeps the name.
  bool load(std::string& error);
  bool save(std::string& error) const;

 private:
  std::string nickname_;
};

}  // namespace quorvantile
