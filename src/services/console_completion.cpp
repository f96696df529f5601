/*
 * Tab completion and the hint line for the console. completionCandidates is the hub: a line
 * without a space is matched against command names, and any later word goes to the completer of
 * the command named by the first token. applyTabCompletion rewrites the last word of input_ from
 * those candidates, and completionHint turns the same candidates into the text the overlay shows
 * beside the title.
 */
#include "console.h"

#include <algorithm>

#include "text_rules.h"

namespace quorvantile {
namespace {

// The word Tab completes: the text after the last space, or the whole text without one.
std::size_t completedWordStart(std::string_view text) {
  // Only a space marks a word boundary here, so "bind mo" gives 5 and "he" gives 0.
  const std::size_t last_space = text.rfind(' ');
  return last_space == std::string_view::npos ? 0 : last_space + 1;
}

}  // namespace

std::vector<std::string> InGameConsole::commandNames() const {
  std::vector<std::string> names;
  names.reserve(commands_.size());
  for (const auto& [name, command] : commands_) {
    names.push_back(name);
  }
  // Sorted because commands_ is an unordered map whose iteration order is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> InGameConsole::matchingCommands(std::string_view prefix) const {
  std::vector<std::string> names;
  for (const auto& [name, command] : commands_) {
    if (std::string_view(name).starts_with(prefix)) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> InGameConsole::completionCandidates(std::string_view text) const {
  // Still typing the command name: an empty text matches every registered command.
  if (text.find(' ') == std::string_view::npos) {
    return matchingCommands(text);
  }
  const std::vector<std::string> tokens = tokenize(text);
  if (tokens.empty()) {
    return {};
  }
  const auto found = commands_.find(tokens.front());
  if (found == commands_.end() || !found->second.completer) {
    return {};
  }
  // A trailing blank means a new word has begun, so the completer gets an empty partial; "bind
  // move" passes "move", while "bind " passes nothing.
  const bool ends_in_blank = isSettingsWhitespace(text.back());
  const std::string_view partial = ends_in_blank ? std::string_view{} : text.substr(completedWordStart(text));
  return found->second.completer(tokens, partial);
}

std::string InGameConsole::sharedPrefix(const std::vector<std::string>& words) {
  if (words.empty()) {
    return {};
  }
  std::string_view prefix = words.front();
  // Each further word can only shorten the prefix, and the loop stops once it is empty; {"clear",
  // "clip"} gives "cl".
  for (std::size_t i = 1; i < words.size() && !prefix.empty(); ++i) {
    const std::string& word = words[i];
    std::size_t length = 0;
    while (length < prefix.size() && length < word.size() && prefix[length] == word[length]) {
      ++length;
    }
    prefix = prefix.substr(0, length);
  }
  return std::string(prefix);
}

std::string InGameConsole::completionHint() const {
  if (input_.empty()) {
    return "visible on errors by default";
  }
  const std::vector<std::string> candidates = completionCandidates(input_);
  if (candidates.empty()) {
    return "no matches";
  }
  if (input_.find(' ') == std::string::npos && candidates.size() == 1) {
    const auto found = commands_.find(candidates.front());
    const std::string description = found == commands_.end() ? std::string() : found->second.description;
    return candidates.front() + " - " + description;
  }
  std::string hint = "matches:";
  for (const std::string& candidate : candidates) {
    hint.append(" ").append(candidate);
  }
  return hint;
}

void InGameConsole::applyTabCompletion() {
  const std::vector<std::string> candidates = completionCandidates(input_);
  if (candidates.empty()) {
    return;
  }
  const std::size_t word_start = completedWordStart(input_);
  const std::size_t word_length = input_.size() - word_start;
  std::string replacement = candidates.size() == 1 ? candidates.front() : sharedPrefix(candidates);
  // With several candidates, a shared prefix no longer than the typed word would add no character,
  // so the line is left alone. After a trailing blank the word length is 0, so a candidate is
  // appended.
  if (candidates.size() > 1 && replacement.size() <= word_length) {
    return;
  }
  input_.replace(word_start, word_length, replacement);
}

}  // namespace quorvantile
