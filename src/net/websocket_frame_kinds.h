#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

namespace quorvantile::net {

// Watches the bytes a WebSocket client receives: first the HTTP handshake response, then the
// server's frames. It turns every text frame into a binary one in place, so that the WebSocket
// layer above delivers text messages without judging their UTF-8, and remembers which messages
// were text. Fed once per read, in order, with exactly the bytes received.
class IncomingFrameKinds {
 public:
  void scan(std::span<std::uint8_t> bytes);
  // Whether the oldest message not yet taken arrived as text; false when none is known.
  bool takeMessageWasText();

 private:
  enum class State {
    HandshakeResponse,
    FrameHeader,
    Payload
  };

  void headerByte(std::uint8_t& byte);

  State state_ = State::HandshakeResponse;
  int blank_line_matched_ = 0;  // bytes of "\r\n\r\n" matched so far
  std::size_t header_position_ = 0;
  std::size_t header_length_ = 2;
  std::size_t length_bytes_ = 0;  // extended payload length bytes of the current header
  std::uint64_t payload_left_ = 0;
  std::deque<bool> message_was_text_;
};

}  // namespace quorvantile::net
