/*
 * Keeps the player's nickname in profile.txt using the shared settings-file helpers. On load, the
 * first line is checked against the protocol's byte limit after trimming, and only then passed to
 * setNickname. Save writes the stored name back as one line.
 */
#include "client_profile.h"

#include <fstream>

#include "file_replace.h"
#include "quorvantile/shared/protocol.h"
#include "settings_file.h"
#include "text_rules.h"
#include "user_paths.h"

namespace quorvantile {
std::filesystem::path profileFilePath() { return configFilePath("profile.txt"); }

std::string formatProfile(std::string_view nickname) { return std::string(nickname) + "\n"; }

// Clears error first, so a passing check leaves it empty. The limit is measured in bytes, not in
// characters.
bool nicknameFitsProtocol(std::string_view nickname, std::string& error) {
  error.clear();
  if (nickname.size() > shared::kMaxNameBytes) {
    error = "nickname must be at most " + std::to_string(shared::kMaxNameBytes) + " bytes";
    return false;
  }
  return true;
}

const std::string& ClientProfile::nickname() const { return nickname_; }

// A name that is empty after trimming is refused, and the current name stays.
bool ClientProfile::setNickname(const std::string& name) {
  std::string candidate = trimmed(name);
  if (candidate.empty()) {
    return false;
  }
  nickname_ = std::move(candidate);
  return true;
}

bool ClientProfile::load(std::string& error) {
  std::optional<std::ifstream> in = openSettingsFile(profileFilePath(), "profile", error);
  if (!in) {
    // When no stream is returned and no error is set, the missing file counts as success.
    return error.empty();
  }
  std::string first_line;
  // An empty file keeps the current name.
  if (!std::getline(*in, first_line)) {
    return true;
  }
  // The check uses the trimmed text, so surrounding white space does not count toward the limit.
  if (!nicknameFitsProtocol(trimmedView(first_line), error)) {
    return false;
  }
  // A blank line is refused here, so the current name is kept.
  setNickname(first_line);
  return true;
}

bool ClientProfile::save(std::string& error) const {
  return replaceSettingsFile(profileFilePath(), formatProfile(nickname_), "profile", error);
}

}  // namespace quorvantile
