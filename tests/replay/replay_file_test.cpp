/*
 * Tests the binary replay format and its file handling: encodeReplay and decodeReplay map a
 * ReplayDocument to a fixed little-endian layout of a 40-byte header, 8 bytes per input event and
 * an 8-byte footer. saveReplayToFile writes a temporary file and renames it over the target,
 * creating missing parent folders and removing every folder it made when it fails, so a failed
 * save leaves the earlier file and tree as they were. loadReplayFromFile refuses files that are
 * not regular or are over the size limit, reads the header before the events, and reports each
 * failure as a fixed message in its error argument. Several tests depend on Linux: /proc/self/io
 * to count bytes read, sparse files made with resize_file, setrlimit and mkfifo.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/file_permissions_enforced.h"
#include "common/temp_directory.h"
#include "replay/replay_file.h"

namespace quorvantile::replay {
namespace {

using testing_support::readWholeFile;
using testing_support::TempDirectory;

// Writes exactly these bytes, embedded zeros included, replacing any earlier contents, so a test
// can craft files the encoder never writes.
void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every multi-byte field gets distinct bytes and the two events differ in every field, so a field
// at the wrong offset or in the wrong byte order shows in the layout test.
ReplayDocument sampleDocument() {
  ReplayDocument document;
  document.session.fixed_fps = 60;
  document.session.random_seed = 0x0102030405060708ull;
  document.session.initial_rank = 0x11223344;
  document.session.enemy_pattern_preset = pattern::Preset::OrbitSplit;
  document.session.equipped_primary_shot = PlayerPrimaryShotKind::Wide;
  document.session.equipped_player_abilities = {PlayerAbilityKind::Gap, PlayerAbilityKind::GarbageAttack,
                                                PlayerAbilityKind::None};
  document.total_frames = 0xA0B0C0D0;
  document.input_events = {{0x00000005, ReplayInputId::Left, true}, {0x01020304, ReplayInputId::Ability3, false}};
  document.final_state_hash = 0xFEDCBA9876543210ull;
  return document;
}

TEST(ReplayFile, EncodesEveryFieldLittleEndianAtItsOffset) {
  // The length 64 is given because the literal holds zero bytes: 40 bytes of header up to and
  // including the event count, 8 per event (a 4-byte frame, the input byte, the pressed byte and
  // two zero bytes) and an 8-byte footer.
  const std::string expected(
      "QVRPL\x00\x01\x00"                  // magic
      "\x02\x00"                           // schema
      "\x3C\x00\x00\x00"                   // fixed_fps 60
      "\x08\x07\x06\x05\x04\x03\x02\x01"   // seed
      "\x44\x33\x22\x11"                   // rank
      "\x02"                               // preset orbit_split
      "\x02"                               // wide shot
      "\x03\x05\x00"                       // abilities
      "\x00"                               // reserved
      "\xD0\xC0\xB0\xA0"                   // total frames
      "\x02\x00\x00\x00"                   // event count
      "\x05\x00\x00\x00\x00\x01\x00\x00"   // Left pressed at 5
      "\x04\x03\x02\x01\x08\x00\x00\x00"   // Ability3 released
      "\x10\x32\x54\x76\x98\xBA\xDC\xFE",  // final hash
      64);
  EXPECT_EQ(encodeReplay(sampleDocument()), expected);
}

TEST(ReplayFile, SchemaWrittenIsAlwaysTwo) {
  ReplayDocument document;
  document.session.schema_version = 7;
  const std::string bytes = encodeReplay(document);
  // Bytes 8 and 9 hold the schema; the document's own schema_version is ignored when encoding.
  EXPECT_EQ(bytes.substr(8, 2), std::string("\x02\x00", 2));
}

TEST(ReplayFile, EmptyReplayIsFortyEightBytesAndLoadsWithoutEvents) {
  TempDirectory dir;
  const auto path = dir.path() / "empty.qvr";
  ReplayDocument empty;
  empty.final_state_hash = 99;
  std::string error;
  ASSERT_TRUE(saveReplayToFile(path, empty, error)) << error;
  // With no events only the 40-byte header and the 8-byte footer are written: 40 + 8 = 48.
  EXPECT_EQ(std::filesystem::file_size(path), 48u);

  ReplayDocument loaded;
  // A stale event is put in first to show that a load replaces the event list instead of appending
  // to it.
  loaded.input_events.push_back({});
  ASSERT_TRUE(loadReplayFromFile(path, loaded, error)) << error;
  EXPECT_TRUE(loaded.input_events.empty());
  EXPECT_EQ(loaded.final_state_hash, 99u);
  EXPECT_EQ(loaded.session.random_seed, 1u);
}

TEST(ReplayFile, SaveAndLoadRoundTripThroughMissingDirectories) {
  TempDirectory dir;
  const auto path = dir.path() / "a" / "b" / "run.qvr";
  const ReplayDocument document = sampleDocument();
  std::string error;
  ASSERT_TRUE(saveReplayToFile(path, document, error)) << error;

  ReplayDocument loaded;
  ASSERT_TRUE(loadReplayFromFile(path, loaded, error)) << error;
  EXPECT_EQ(loaded.session.random_seed, document.session.random_seed);
  EXPECT_EQ(loaded.session.initial_rank, document.session.initial_rank);
  EXPECT_EQ(loaded.session.enemy_pattern_preset, document.session.enemy_pattern_preset);
  EXPECT_EQ(loaded.session.equipped_primary_shot, document.session.equipped_primary_shot);
  EXPECT_EQ(loaded.session.equipped_player_abilities, document.session.equipped_player_abilities);
  EXPECT_EQ(loaded.total_frames, document.total_frames);
  EXPECT_EQ(loaded.input_events, document.input_events);
  EXPECT_EQ(loaded.final_state_hash, document.final_state_hash);
}

TEST(ReplayFile, SaveFailuresReportTheirTextAndKeepThePreviousFile) {
  TempDirectory dir;
  // A parent that is a regular file cannot be created as a directory.
  writeBytes(dir.path() / "plain", "x");
  std::string error;
  // Only that some text is given is checked, since the message comes from the system.
  EXPECT_FALSE(saveReplayToFile(dir.path() / "plain" / "run.qvr", sampleDocument(), error));
  EXPECT_FALSE(error.empty());

  // A directory in the target's place: the temporary file is written, the rename over it fails.
  std::filesystem::create_directory(dir.path() / "taken");
  writeBytes(dir.path() / "taken" / "inside", "keep");
  EXPECT_FALSE(saveReplayToFile(dir.path() / "taken", sampleDocument(), error));
  EXPECT_EQ(error, "failed to write replay file");
  // The folder in the target's place and its contents are untouched by the failed rename.
  EXPECT_EQ(readWholeFile(dir.path() / "taken" / "inside"), "keep");
  // Its temporary file went again.
  EXPECT_EQ(testing_support::namesIn(dir.path()), (std::vector<std::string>{"plain", "taken"}));

  // A previous replay survives a later save that cannot open its temporary file.
  const auto previous = dir.path() / "locked" / "run.qvr";
  ASSERT_TRUE(saveReplayToFile(previous, sampleDocument(), error)) << error;
  // With the folder read-only no temporary file can be opened next to the target, so the save
  // fails before touching it.
  testing_support::makeFolderReadOnly(previous.parent_path());
  {
    testing_support::FilePermissionsEnforced enforced;
    EXPECT_FALSE(saveReplayToFile(previous, ReplayDocument{}, error));
  }
  EXPECT_EQ(error, "failed to open replay file for writing");
  // The file still holds the first save's bytes, not the empty document the failed save was given.
  EXPECT_EQ(readWholeFile(previous), encodeReplay(sampleDocument()));
}

// Every path under a folder, relative to it, sorted.
std::vector<std::string> treeOf(const std::filesystem::path& folder) {
  // Sorted so two snapshots compare equal whatever order the directory iterator visits entries in.
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    paths.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(ReplayFile, ASaveThatFailsLeavesNoDirectoryItCreated) {
  struct Case {
    const char* what;
    // Relative to a fresh folder holding "kept/r2.rpl/inside", the file "plain" and the empty folder "empty".
    std::string path;
    const char* error;  // null: the system's message for a directory that cannot be created
  };
  // Each case makes the save create folders before it fails: small and kept/small/deeper on the
  // way to a target taken by a folder, new before a file name too long to open, and fresh before
  // plain/inner, which cannot be made since plain is a file. After every failure the tree must
  // equal the snapshot, so each folder the save made is gone while kept, plain and empty stay.
  const Case cases[] = {
      {"a folder stepped out of, the target taken by a folder", "small/../kept/r2.rpl", "failed to write replay file"},
      {"two new folders inside one that stays", "kept/small/deeper/../../r2.rpl", "failed to write replay file"},
      {"a name too long for a file", "new/" + std::string(300, 'x') + ".qvr", "failed to open replay file for writing"},
      // A user's empty folder is theirs: the save did not create it, so it stays though nothing is in it.
      {"a name too long for a file in an empty folder", "empty/" + std::string(300, 'x') + ".qvr",
       "failed to open replay file for writing"},
      {"a folder made before one that cannot be", "fresh/../plain/inner/r2.rpl", nullptr},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    std::filesystem::create_directories(dir.path() / "kept" / "r2.rpl");
    writeBytes(dir.path() / "kept" / "r2.rpl" / "inside", "keep");
    writeBytes(dir.path() / "plain", "x");
    std::filesystem::create_directory(dir.path() / "empty");
    const std::vector<std::string> before = treeOf(dir.path());
    std::string error;
    EXPECT_FALSE(saveReplayToFile(dir.path() / c.path, sampleDocument(), error)) << c.what;
    if (c.error != nullptr) {
      EXPECT_EQ(error, c.error) << c.what;
    } else {
      EXPECT_FALSE(error.empty()) << c.what;
    }
    EXPECT_EQ(treeOf(dir.path()), before) << c.what;
  }
}

struct LoadCase {
  const char* what;
  std::string bytes;
  const char* error;
};

// Returns a changed copy, leaving the good encoding intact for the other cases.
std::string withByte(std::string bytes, std::size_t offset, char value) {
  bytes[offset] = value;
  return bytes;
}

TEST(ReplayFile, EveryLoadErrorFromACraftedFile) {
  const std::string good = encodeReplay(sampleDocument());  // 64 bytes, events at 40 and 48, footer at 56
  // The cuts trace the read order and its grouping: 8 bytes of magic, a 2-byte schema that must
  // read 2 as a little-endian value (so 2 in byte 9 makes 0x0202 and fails), fps, seed and rank
  // read as one group up to byte 26, then preset, shot, the three loadout bytes, the reserved byte
  // with total frames (31–35), the count at 36, events at 40 and 48, and the footer at 56.
  const LoadCase cases[] = {
      {"empty file", "", "failed to read replay header"},
      {"seven bytes", good.substr(0, 7), "failed to read replay header"},
      {"7th magic byte", withByte(good, 6, '\x02'), "invalid replay magic"},
      {"1st magic byte", withByte(good, 0, 'q'), "invalid replay magic"},
      {"no schema", good.substr(0, 9), "failed to read replay schema"},
      {"schema 1", withByte(good, 8, '\x01'), "unsupported replay schema version"},
      {"schema 3", withByte(good, 8, '\x03'), "unsupported replay schema version"},
      {"schema 2 in the high byte", withByte(good, 9, '\x02'), "unsupported replay schema version"},
      {"cut in fps", good.substr(0, 12), "failed to read replay session fields"},
      {"cut in seed", good.substr(0, 21), "failed to read replay session fields"},
      {"cut in rank", good.substr(0, 25), "failed to read replay session fields"},
      {"no preset", good.substr(0, 26), "failed to read replay pattern preset"},
      {"no shot", good.substr(0, 27), "failed to read replay primary shot"},
      {"two abilities", good.substr(0, 30), "failed to read replay loadout"},
      {"no reserved byte", good.substr(0, 31), "failed to read replay header payload"},
      {"cut in total frames", good.substr(0, 35), "failed to read replay header payload"},
      {"cut in event count", good.substr(0, 38), "failed to read replay event count"},
      {"no events", good.substr(0, 40), "failed to read replay input event"},
      {"cut inside the first event", good.substr(0, 45), "failed to read replay input event"},
      {"cut inside the second event", good.substr(0, 55), "failed to read replay input event"},
      {"no footer", good.substr(0, 56), "failed to read replay footer"},
      {"cut inside the footer", good.substr(0, 63), "failed to read replay footer"},
  };
  TempDirectory dir;
  for (const LoadCase& c : cases) {
    const auto path = dir.path() / "case.qvr";
    writeBytes(path, c.bytes);
    ReplayDocument document;
    std::string error;
    EXPECT_FALSE(loadReplayFromFile(path, document, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }

  ReplayDocument document;
  std::string error;
  // A file that is not there fails at the open, before any header is read.
  EXPECT_FALSE(loadReplayFromFile(dir.path() / "missing.qvr", document, error));
  EXPECT_EQ(error, "failed to open replay file");
}

TEST(ReplayFile, LoadAcceptsWhatTheFormatLeavesUnchecked) {
  std::string bytes = encodeReplay(sampleDocument());
  // The offsets follow the layout above: 31 is the reserved byte, 44 the first event's pressed
  // byte, 26 the preset.
  bytes[31] = '\x7F';         // reserved header byte
  bytes[44] = '\x05';         // pressed: any non-zero byte
  bytes[26] = '\xEE';         // preset out of range: stored as is
  bytes += "trailing bytes";  // after the footer
  ReplayDocument document;
  std::string error;
  ASSERT_TRUE(decodeReplay(bytes, document, error)) << error;
  // Any non-zero pressed byte reads as true, and the text after the footer leaves the hash read
  // from offset 56 intact.
  EXPECT_TRUE(document.input_events[0].pressed);
  EXPECT_EQ(static_cast<int>(document.session.enemy_pattern_preset), 0xEE);
  EXPECT_EQ(document.final_state_hash, 0xFEDCBA9876543210ull);
}

TEST(ReplayFile, ACountFarLargerThanTheFileReservesNoMoreThanTheFileHolds) {
  for (std::uint32_t count : {kMaxReplayEvents, 0x00100000u, 4u}) {
    std::string bytes = encodeReplay(sampleDocument());
    // Offset 36 is the event count.
    std::memcpy(bytes.data() + 36, &count, sizeof(count));  // little-endian host
    ReplayDocument document;
    std::string error;
    // Even kMaxReplayEvents, which passes the count limit, fails here: the bytes run out before
    // the fourth event, just as for a count of 4.
    EXPECT_FALSE(decodeReplay(bytes, document, error)) << count;
    EXPECT_EQ(error, "failed to read replay input event") << count;
    // 24 bytes follow the count: room for three events at most.
    EXPECT_LE(document.input_events.capacity(), 3u) << count;
  }
}

// The bytes this process has read so far, as the kernel counts them.
std::uint64_t bytesReadByThisProcess() {
  // Reads the key-value pairs of Linux's per-process I/O counters; rchar counts bytes returned by
  // read calls whether or not they came from the disk, so reading through holes still shows.
  // Returns 0 if the key is absent.
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") {
      return value;
    }
  }
  return 0;
}

// A replay of no events whose header claims `count`, made `size` bytes long by holes after its footer
// (nothing of them is on the disk).
std::filesystem::path sparseReplay(const std::filesystem::path& path, std::uint32_t count, std::uint64_t size) {
  // Starts from the 48-byte encoding of an empty document and patches the count at offset 36, so
  // the file claims events it does not hold.
  std::string bytes = encodeReplay(ReplayDocument{});
  std::memcpy(bytes.data() + 36, &count, sizeof(count));  // little-endian host
  writeBytes(path, bytes);
  std::filesystem::resize_file(path, size);
  return path;
}

constexpr const char* kTooManyEvents =
    "replay file is too long: a replay holds at most 13824000 input events (4 hours of play)";
constexpr const char* kTooLarge =
    "replay file is too long: a replay file holds at most 110592048 bytes (4 hours of play)";

TEST(ReplayFile, AReplayLongerThanTheLongestIsRefusedBeforeItsEventsAreRead) {
  // The limit is 4 × 60 × 60 × 60 × 16 = 13824000 events and the largest file 48 + 8 × 13824000 =
  // 110592048 bytes, the numbers the messages quote.
  EXPECT_EQ(kMaxReplayEvents, 4u * 60 * 60 * 60 * 16);
  EXPECT_EQ(kMaxReplayFileSize, 48u + 8u * kMaxReplayEvents);
  TempDirectory dir;
  struct Case {
    const char* what;
    std::uint32_t count;
    std::uint64_t size;
    const char* error;  // empty: loads
  };
  // A count above the limit is refused from the header alone and a file over the size limit from
  // its size, both before any event is read; the longest count in a 48-byte file passes both
  // checks and fails at the first event, and a file of exactly the maximum size with count 0 loads
  // with its tail left unread.
  const Case cases[] = {
      {"a count one past the longest", kMaxReplayEvents + 1, 48, kTooManyEvents},
      {"a count of 2^32 - 1", 0xFFFFFFFFu, 48, kTooManyEvents},
      {"the longest count in a file too short for it", kMaxReplayEvents, 48, "failed to read replay input event"},
      {"a file one byte past the longest", 0, kMaxReplayFileSize + 1, kTooLarge},
      {"a 3 GiB file claiming the longest count", kMaxReplayEvents, 3ull << 30, kTooLarge},
      {"a file as long as the longest", 0, kMaxReplayFileSize, ""},
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = sparseReplay(dir.path() / "long.qvr", c.count, c.size);
    ReplayDocument document;
    std::string error;
    const std::uint64_t before = bytesReadByThisProcess();
    // An empty expected error means the load must succeed.
    EXPECT_EQ(loadReplayFromFile(path, document, error), *c.error == '\0') << c.what;
    // Less than 1 MiB read shows that no case read through its holes, the accepted 110 MB file
    // included.
    EXPECT_LT(bytesReadByThisProcess() - before, 1u << 20) << c.what << ": bytes read";
    EXPECT_EQ(error, c.error) << c.what;
    if (std::string_view(c.error).starts_with("replay file is too long")) {
      EXPECT_EQ(document.input_events.capacity(), 0u) << c.what;
    }
  }
  // The bytes alone give the same answer for the count.
  const std::string too_many = readWholeFile(sparseReplay(dir.path() / "count.qvr", kMaxReplayEvents + 1, 48));
  ReplayDocument document;
  std::string error;
  // decodeReplay has no file size to go on, yet refuses the count by itself with the same message.
  EXPECT_FALSE(decodeReplay(too_many, document, error));
  EXPECT_EQ(error, kTooManyEvents);
}

#if !defined(__SANITIZE_ADDRESS__)
// Loads the replay with 48 MB of address space left to this process and ends it: status 0 when the load
// failed with the memory error, else 1. An exception that escaped the load would abort it instead.
[[noreturn]] void loadWithLittleMemoryLeft(const std::filesystem::path& path) {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  // The first field of statm is the process's total virtual size in pages; the limit leaves 48 MiB
  // beyond it, far less than the longest replay's events take.
  const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{48} << 20);
  const rlimit address_space{limit, limit};
  setrlimit(RLIMIT_AS, &address_space);
  ReplayDocument document;
  std::string error;
  const bool loaded = loadReplayFromFile(path, document, error);
  std::fprintf(stderr, "loaded=%d error=%s\n", loaded ? 1 : 0, error.c_str());
  // _Exit ends the child at once, without destructors or atexit handlers, and the printed line is
  // what EXPECT_EXIT matches on stderr.
  std::_Exit(!loaded && error == "not enough memory to load replay file" ? 0 : 1);
}
#endif

TEST(ReplayFile, MemoryTheSystemCannotGiveFailsTheLoadNotTheProgram) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator ends the program when the memory is not there";
#else
  TempDirectory dir;
  // The longest replay a load accepts: its events (zero bytes, valid) take about 220 MB to load.
  const std::filesystem::path path = sparseReplay(dir.path() / "longest.qvr", kMaxReplayEvents, kMaxReplayFileSize);
  // EXPECT_EXIT runs the load in a child process, so the address-space limit never reaches the
  // test process.
  EXPECT_EXIT(loadWithLittleMemoryLeft(path), testing::ExitedWithCode(0),
              "loaded=0 error=not enough memory to load replay file");
#endif
}

TEST(ReplayFile, ALoadRefusesWhatIsNoRegularFileWithoutWaitingOnIt) {
  TempDirectory dir;
  const std::filesystem::path pipe = dir.path() / "pipe.qvr";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "folder.qvr");
  // A FIFO with no writer would block an open for reading, /dev/zero never ends, and a folder
  // cannot be read as a file; each must be refused by its file type.
  for (const std::filesystem::path& path : {pipe, std::filesystem::path("/dev/zero"), dir.path() / "folder.qvr"}) {
    // The load runs on another thread so a block shows as a timeout instead of hanging the test.
    auto load = std::async(std::launch::async, [&path] {
      ReplayDocument document;
      std::string error;
      const bool loaded = loadReplayFromFile(path, document, error);
      return std::pair{loaded, error};
    });
    // A generous bound that only a load blocked on the path reaches; it is then let go with a writer.
    if (load.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << path << ": the load waits on it";
      // Opening the FIFO for writing without blocking lets a reader stuck in its open return;
      // where this open fails it is ignored.
      const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) {
        close(writer);
      }
    }
    const auto [loaded, error] = load.get();
    EXPECT_FALSE(loaded) << path;
    EXPECT_EQ(error, "replay file is not a regular file") << path;
  }
}

TEST(ReplayFile, ALoadReadsTheHeaderFirstAndNoFurtherThanItsEventCountReaches) {
  TempDirectory dir;
  constexpr std::uintmax_t kLargeFile = 64u << 20;
  // A large file that is no replay, and a replay followed by a large tail (holes: nothing on the disk).
  const std::filesystem::path not_a_replay = dir.path() / "large.bin";
  // Only the first 10 bytes are data; resize_file fills the rest to 64 MiB with holes.
  writeBytes(not_a_replay, "NOTAREPLAY");
  std::filesystem::resize_file(not_a_replay, kLargeFile);
  const std::filesystem::path with_tail = dir.path() / "tail.qvr";
  writeBytes(with_tail, encodeReplay(sampleDocument()));
  std::filesystem::resize_file(with_tail, kLargeFile);

  struct Case {
    std::filesystem::path path;
    bool loads;
    const char* error;
  };
  for (const Case& c : {Case{not_a_replay, false, "invalid replay magic"}, Case{with_tail, true, ""}}) {
    ReplayDocument document;
    std::string error;
    const std::uint64_t before = bytesReadByThisProcess();
    EXPECT_EQ(loadReplayFromFile(c.path, document, error), c.loads) << c.path;
    const std::uint64_t read = bytesReadByThisProcess() - before;
    EXPECT_EQ(error, c.error) << c.path;
    // Under 1 MiB read out of 64 MiB shows the magic is checked from the header before reading on,
    // and that a valid replay stops after its footer.
    EXPECT_LT(read, 1u << 20) << c.path << ": bytes read";
  }
  ReplayDocument document;
  std::string error;
  ASSERT_TRUE(loadReplayFromFile(with_tail, document, error)) << error;
  EXPECT_EQ(document.input_events, sampleDocument().input_events);
  EXPECT_EQ(document.final_state_hash, sampleDocument().final_state_hash);
}

}  // namespace
}  // namespace quorvantile::replay
