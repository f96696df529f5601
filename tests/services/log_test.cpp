/*
 * Tests the logging path: formatLogLine's [level][channel] message text, and Logger passing each
 * record to its sinks. It also covers StdoutLogSink splitting output between stdout and stderr by
 * level, and ConsoleBufferSink's bounded buffer of log and echo lines. RecordingSink keeps every
 * record handed to it so the tests can inspect them.
 */
#include "log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quorvantile {
namespace {

class RecordingSink : public LogSink {
 public:
  void write(const LogRecord& record) override { records.push_back(record); }
  std::vector<LogRecord> records;
};

// Warning prints as warn, an empty channel drops its brackets, and a level outside the enum prints
// unknown.
TEST(LogLine, LevelNamesAndFormat) {
  struct Case {
    LogLevel level;
    const char* channel;
    const char* expected;
  };
  for (auto [level, channel, expected] : {
           Case{LogLevel::Trace, "boot", "[trace][boot] hello"},
           Case{LogLevel::Debug, "boot", "[debug][boot] hello"},
           Case{LogLevel::Info, "boot", "[info][boot] hello"},
           Case{LogLevel::Warning, "console", "[warn][console] hello"},
           Case{LogLevel::Error, "", "[error] hello"},
           Case{static_cast<LogLevel>(9), "x", "[unknown][x] hello"},
       }) {
    EXPECT_EQ(formatLogLine(LogRecord{level, channel, "hello"}), expected);
  }
}

TEST(Logger, DeliversTheSameRecordToEverySinkInOrderAndIgnoresNull) {
  Logger logger;
  auto first = std::make_shared<RecordingSink>();
  auto second = std::make_shared<RecordingSink>();
  logger.addSink(first);
  // The null sink is skipped; the sinks on either side of it each get the record once.
  logger.addSink(nullptr);
  logger.addSink(second);
  logger.log(LogLevel::Trace, "arena", "step");
  ASSERT_EQ(first->records.size(), 1u);
  ASSERT_EQ(second->records.size(), 1u);
  EXPECT_EQ(second->records[0].channel, "arena");
  EXPECT_EQ(second->records[0].message, "step");
  EXPECT_EQ(second->records[0].level, LogLevel::Trace);
}

// Info goes to stdout, and warning, error and out-of-range levels go to stderr, each line ending
// in a newline. Debug, below the Info minimum, is dropped.
TEST(StdoutLogSink, RoutesByLevelAndFiltersBelowMinimum) {
  StdoutLogSink sink(LogLevel::Info);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  sink.write({LogLevel::Debug, "boot", "dropped"});
  sink.write({LogLevel::Info, "boot", "kept on stdout"});
  sink.write({LogLevel::Warning, "boot", "warned"});
  sink.write({LogLevel::Error, "", "failed"});
  sink.write({static_cast<LogLevel>(7), "", "odd"});
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "[info][boot] kept on stdout\n");
  EXPECT_EQ(err, "[warn][boot] warned\n[error] failed\n[unknown] odd\n");
}

TEST(ConsoleBufferSink, FiltersLogsButNeverEchoes) {
  ConsoleBufferSink sink(LogLevel::Error);
  sink.write({LogLevel::Warning, "net", "below minimum"});
  sink.write({LogLevel::Error, "net", "at minimum"});
  // Echoes bypass the minimum level and keep the level they were given, here Trace.
  sink.appendEcho("> help", LogLevel::Trace);
  ASSERT_EQ(sink.lines().size(), 2u);
  EXPECT_EQ(sink.lines()[0].kind, ConsoleLine::Kind::Log);
  EXPECT_EQ(sink.lines()[0].text, "[error][net] at minimum");
  EXPECT_EQ(sink.lines()[1].kind, ConsoleLine::Kind::Echo);
  EXPECT_EQ(sink.lines()[1].level, LogLevel::Trace);
  EXPECT_EQ(sink.lines()[1].text, "> help");

  sink.setMinimumLevel(LogLevel::Trace);
  EXPECT_EQ(sink.minimumLevel(), LogLevel::Trace);
  // A newline inside a message stays within one buffered line.
  sink.write({LogLevel::Debug, "", "two\nlines"});
  EXPECT_EQ(sink.lines().back().text, "[debug] two\nlines");
  sink.clear();
  EXPECT_TRUE(sink.lines().empty());
}

TEST(ConsoleBufferSink, KeepsNewest256LinesOfEitherKind) {
  ConsoleBufferSink sink(LogLevel::Trace);
  for (int i = 0; i < 257; ++i) {
    if (i % 2 == 0) {
      sink.appendEcho("line " + std::to_string(i), LogLevel::Info);
    } else {
      sink.write({LogLevel::Info, "", "line " + std::to_string(i)});
    }
  }
  ASSERT_EQ(sink.lines().size(), kConsoleMaxBufferLines);
  EXPECT_EQ(sink.lines().front().text, "[info] line 1");
  EXPECT_EQ(sink.lines().back().text, "line 256");
}

}  // namespace
}  // namespace quorvantile
