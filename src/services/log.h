#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvantile {

enum class LogLevel : std::int32_t {
  Trace = 0,
  Debug = 1,
  Info = 2,
  Warning = 3,
  Error = 4,
};

std::string_view logLevelName(LogLevel level);

struct LogRecord {
  LogLevel level = LogLevel::Info;
  std::string channel;
  std::string message;
};

// "[level][channel] message", or "[level] message" when the channel is empty.
std::string formatLogLine(const LogRecord& record);

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(const LogRecord& record) = 0;
};

class Logger {
 public:
  void addSink(std::shared_ptr<LogSink> sink);
  void log(LogLevel level, std::string_view channel, std::string_view message) const;

 private:
  std::vector<std::shared_ptr<LogSink>> sinks_;
};

// Info and below go to standard output, Warning and above to standard error; every line is flushed.
class StdoutLogSink : public LogSink {
 public:
  explicit StdoutLogSink(LogLevel minimum_level);
  void write(const LogRecord& record) override;

 private:
  LogLevel minimum_level_;
};

struct ConsoleLine {
  enum class Kind : std::int32_t {
    Log = 0,
    Echo = 1
  };
  Kind kind = Kind::Log;
  LogLevel level = LogLevel::Info;
  std::string text;
};

inline constexpr std::size_t kConsoleMaxBufferLines = 256;
// A longer buffered line keeps its start and ends in "...": far more than any panel shows, so an echoed
// megabyte does not stay behind to slow every later opening of the console.
inline constexpr std::size_t kConsoleMaxLineLength = 512;

// Keeps the newest lines for the in-game console: logged records at or above its minimum level,
// and echo lines written directly by the console or the application whatever their level.
class ConsoleBufferSink : public LogSink {
 public:
  explicit ConsoleBufferSink(LogLevel minimum_level);
  void write(const LogRecord& record) override;

  void appendEcho(std::string text, LogLevel level);
  void setMinimumLevel(LogLevel level);
  LogLevel minimumLevel() const;
  const std::deque<ConsoleLine>& lines() const;
  void clear();

 private:
  void append(ConsoleLine line);

  LogLevel minimum_level_;
  std::deque<ConsoleLine> lines_;
};

}  // namespace quorvantile
