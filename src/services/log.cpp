/*
 * Sends each log record from a Logger to every sink it holds, and each sink filters by its own
 * minimum level. One sink prints formatted lines to the standard streams; the other keeps a
 * bounded tail of lines for the in-game console, plus echo lines that skip the filter.
 */
#include "log.h"

#include <cstdio>
#include <utility>

namespace quorvantile {

std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Trace:
      return "trace";
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warn";
    case LogLevel::Error:
      return "error";
  }
  // Reached only for a value outside the enumeration, since every named level returns above.
  return "unknown";
}

std::string formatLogLine(const LogRecord& record) {
  std::string line;
  const std::string_view level_name = logLevelName(record.level);
  // The 5 counts the two bracket pairs and the space; an empty channel just leaves spare capacity.
  line.reserve(level_name.size() + record.channel.size() + record.message.size() + 5);
  line.append("[").append(level_name).append("]");
  if (!record.channel.empty()) {
    line.append("[").append(record.channel).append("]");
  }
  line.append(" ").append(record.message);
  return line;
}

void Logger::addSink(std::shared_ptr<LogSink> sink) {
  if (sink) {
    sinks_.push_back(std::move(sink));
  }
}

void Logger::log(LogLevel level, std::string_view channel, std::string_view message) const {
  // With no sinks the record is never built, so a message costs no string copies.
  if (sinks_.empty()) {
    return;
  }
  // Built once and passed by reference to every sink, in the order they were added.
  const LogRecord record{level, std::string(channel), std::string(message)};
  for (const auto& sink : sinks_) {
    sink->write(record);
  }
}

StdoutLogSink::StdoutLogSink(LogLevel minimum_level) : minimum_level_(minimum_level) {}

void StdoutLogSink::write(const LogRecord& record) {
  if (record.level < minimum_level_) {
    return;
  }
  std::FILE* stream = record.level < LogLevel::Warning ? stdout : stderr;
  const std::string line = formatLogLine(record);
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

ConsoleBufferSink::ConsoleBufferSink(LogLevel minimum_level) : minimum_level_(minimum_level) {}

void ConsoleBufferSink::write(const LogRecord& record) {
  if (record.level < minimum_level_) {
    return;
  }
  append(ConsoleLine{ConsoleLine::Kind::Log, record.level, formatLogLine(record)});
}

void ConsoleBufferSink::appendEcho(std::string text, LogLevel level) {
  append(ConsoleLine{ConsoleLine::Kind::Echo, level, std::move(text)});
}

void ConsoleBufferSink::setMinimumLevel(LogLevel level) { minimum_level_ = level; }

LogLevel ConsoleBufferSink::minimumLevel() const { return minimum_level_; }

const std::deque<ConsoleLine>& ConsoleBufferSink::lines() const { return lines_; }

void ConsoleBufferSink::clear() { lines_.clear(); }

void ConsoleBufferSink::append(ConsoleLine line) {
  if (line.text.size() > kConsoleMaxLineLength) {
    // A 600-character line keeps its first 509 characters plus "...", 512 in all.
    line.text.resize(kConsoleMaxLineLength - 3);
    line.text += "...";
  }
  lines_.push_back(std::move(line));
  // The oldest lines drop first, so after an append the deque never holds more than 256 lines.
  while (lines_.size() > kConsoleMaxBufferLines) {
    lines_.pop_front();
  }
}

}  // namespace quorvantile
