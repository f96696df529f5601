/*
 * Scans the bytes a client receives, keeping its state across calls so that a handshake response,
 * header or payload may be split between reads. It first waits for the blank line that ends the
 * handshake response, then reads each frame header byte by byte, skipping payloads unread. Text
 * and binary opcodes each queue one flag, and text is rewritten to binary in place; other opcodes
 * queue nothing.
 */
#include "net/websocket_frame_kinds.h"

namespace quorvantile::net {

namespace {

constexpr std::uint8_t kOpcodeMask = 0x0F;
constexpr std::uint8_t kTextOpcode = 0x1;
constexpr std::uint8_t kBinaryOpcode = 0x2;
constexpr char kBlankLine[] = "\r\n\r\n";

}  // namespace

void IncomingFrameKinds::scan(std::span<std::uint8_t> bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    switch (state_) {
      case State::HandshakeResponse: {
        const char c = static_cast<char>(bytes[i++]);
        if (c == kBlankLine[blank_line_matched_]) {
          ++blank_line_matched_;
        } else {
          // On a mismatch, a '\r' can still begin the blank line, so "\r\r\n\r\n" completes at its
          // fifth byte.
          blank_line_matched_ = c == '\r' ? 1 : 0;
        }
        if (blank_line_matched_ == 4) state_ = State::FrameHeader;
        break;
      }
      case State::FrameHeader:
        headerByte(bytes[i++]);
        break;
      case State::Payload: {
        const std::uint64_t available = bytes.size() - i;
        // Takes the smaller of what this read holds and what the payload still needs; the
        // remainder is skipped in later calls.
        const std::uint64_t skipped = available < payload_left_ ? available : payload_left_;
        i += static_cast<std::size_t>(skipped);
        payload_left_ -= skipped;
        if (payload_left_ == 0) state_ = State::FrameHeader;
        break;
      }
    }
  }
}

void IncomingFrameKinds::headerByte(std::uint8_t& byte) {
  const std::size_t position = header_position_++;
  if (position == 0) {
    const std::uint8_t opcode = byte & kOpcodeMask;
    if (opcode == kTextOpcode) {
      // Only the low four bits change, so the FIN and reserved bits stay as received.
      byte = static_cast<std::uint8_t>((byte & ~kOpcodeMask) | kBinaryOpcode);
      message_was_text_.push_back(true);
    } else if (opcode == kBinaryOpcode) {
      message_was_text_.push_back(false);
    }
  } else if (position == 1) {
    const std::uint8_t length7 = byte & 0x7F;
    // For example, a second byte of 0xFE means a mask and a two-byte length, so the header is 2 +
    // 2 + 4 = 8 bytes long.
    length_bytes_ = length7 == 126 ? 2 : length7 == 127 ? 8 : 0;
    const std::size_t mask_bytes = (byte & 0x80) != 0 ? 4 : 0;
    header_length_ = 2 + length_bytes_ + mask_bytes;
    payload_left_ = length_bytes_ == 0 ? length7 : 0;
  } else if (position < 2 + length_bytes_) {
    // The extended payload length, most significant byte first; the masking key follows it.
    payload_left_ = (payload_left_ << 8) | byte;
  }
  if (header_position_ >= header_length_) {
    header_position_ = 0;
    header_length_ = 2;
    // A frame with an empty payload goes straight on to the next header.
    state_ = payload_left_ > 0 ? State::Payload : State::FrameHeader;
  }
}

bool IncomingFrameKinds::takeMessageWasText() {
  if (message_was_text_.empty()) return false;
  const bool was_text = message_was_text_.front();
  message_was_text_.pop_front();
  return was_text;
}

}  // namespace quorvantile::net
