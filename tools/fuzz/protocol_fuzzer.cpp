// Feeds arbitrary messages to the packet decoder. Besides the sanitizers' own checks it requires
// that a message either decodes or carries an error text, and that every decoded packet survives
// encode -> decode unchanged (with a stable encoding).
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "quorvantile/shared/protocol.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "protocol fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvantile::shared;
  const DecodeResult result = decodePacket(std::span(data, size));
  if (!result.packet) {
    if (result.error.empty()) fail("decoding failed without an error text");
    return 0;
  }
  if (!result.error.empty()) fail("decoded packet with an error text");
  const Packet& packet = *result.packet;
  if (packet.header.type != packetTypeForPayload(packet.payload)) fail("header type disagrees with payload");
  // Exercises the summary on arbitrary contents; its text is not checked.
  if (packetSummary(packet).empty()) fail("empty summary");

  std::vector<std::uint8_t> bytes;
  try {
    bytes = encodePacket(packet);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "protocol fuzzer: encoding a decoded packet threw: %s\n", error.what());
    std::abort();
  }
  // Only the unused high bits of the input flags may differ from the original message.
  if (bytes.size() != size) fail("re-encoded packet has a different size");
  const DecodeResult again = decodePacket(bytes);
  if (!again.packet) fail("re-encoded packet does not decode");
  if (!(*again.packet == packet)) fail("decode -> encode -> decode changed the packet");
  if (encodePacket(*again.packet) != bytes) fail("encoding is not stable");
  return 0;
}
