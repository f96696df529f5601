#include "net/websocket_frame_kinds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvantile::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One server frame: FIN flag, opcode, optional masking key, payload of `size` bytes.
Bytes frame(bool fin, std::uint8_t opcode, std::size_t size, bool masked = false) {
  Bytes bytes{static_cast<std::uint8_t>((fin ? 0x80 : 0x00) | opcode)};
  const std::uint8_t mask_bit = masked ? 0x80 : 0x00;
  if (size < 126) {
    bytes.push_back(static_cast<std::uint8_t>(mask_bit | size));
  } else if (size <= 0xFFFF) {
    bytes.push_back(mask_bit | 126);
    bytes.push_back(static_cast<std::uint8_t>(size >> 8));
    bytes.push_back(static_cast<std::uint8_t>(size));
  } else {
    bytes.push_back(mask_bit | 127);
    for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(size >> shift));
  }
  if (masked) {
    // Pushed one by one: GCC 12 at -O3 warns falsely (-Warray-bounds) about inserting the list.
    for (const std::uint8_t key : {0x81, 0x82, 0x01, 0x02}) bytes.push_back(key);
  }
  // Payload bytes that look like frame headers, so that a scanner out of step would rewrite them.
  bytes.insert(bytes.end(), size, static_cast<std::uint8_t>(0x81));
  return bytes;
}

struct Stream {
  Bytes received;
  Bytes expected;  // after the text opcodes became binary
  std::vector<bool> was_text;
};

Stream sampleStream() {
  const std::string response =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: upgrade\r\n"
      "Sec-WebSocket-Accept: x\r\n\r\n";
  Stream stream;
  stream.received.assign(response.begin(), response.end());
  stream.expected = stream.received;
  struct Part {
    Bytes bytes;
    bool text_opcode;
  };
  const std::vector<Part> parts{
      {frame(true, 0x1, 5), true},       {frame(true, 0x2, 0), false},
      {frame(true, 0x1, 300), true},     {frame(true, 0x9, 3), false},     // ping
      {frame(false, 0x1, 10), true},     {frame(false, 0x0, 130), false},  // fragmented text
      {frame(true, 0x0, 2), false},      {frame(true, 0x2, 70000), false},
      {frame(true, 0x1, 4, true), true}, {frame(true, 0x8, 2), false},  // close
  };
  for (const Part& part : parts) {
    stream.received.insert(stream.received.end(), part.bytes.begin(), part.bytes.end());
    Bytes rewritten = part.bytes;
    if (part.text_opcode) rewritten[0] = static_cast<std::uint8_t>((rewritten[0] & 0xF0) | 0x2);
    stream.expected.insert(stream.expected.end(), rewritten.begin(), rewritten.end());
  }
  stream.was_text = {true, false, true, true, false, true};
  return stream;
}

TEST(IncomingFrameKindsTest, RewritesTextFramesWhateverTheReadSizes) {
  const Stream stream = sampleStream();
  for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{125},
                            std::size_t{4096}, stream.received.size()}) {
    IncomingFrameKinds kinds;
    Bytes bytes = stream.received;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
      kinds.scan(std::span(bytes.data() + at, std::min(chunk, bytes.size() - at)));
    }
    EXPECT_EQ(bytes, stream.expected) << chunk;
    for (bool text : stream.was_text) EXPECT_EQ(kinds.takeMessageWasText(), text) << chunk;
    EXPECT_FALSE(kinds.takeMessageWasText()) << chunk;
  }
}

TEST(IncomingFrameKindsTest, LeavesTheHandshakeResponseAlone) {
  // A header line holding "\r\n\r" without the final "\n" does not end the response early.
  const std::string response = "HTTP/1.1 101 OK\r\nX: \r\n\r\r\nY: \x81\r\n\r\n";
  Bytes bytes(response.begin(), response.end());
  const Bytes frame_bytes = frame(true, 0x1, 1);
  bytes.insert(bytes.end(), frame_bytes.begin(), frame_bytes.end());
  IncomingFrameKinds kinds;
  kinds.scan(bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + response.size()), response);
  EXPECT_EQ(bytes[response.size()], 0x82);
  EXPECT_TRUE(kinds.takeMessageWasText());
}

}  // namespace
}  // namespace quorvantile::net
