#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvantile::net {

// Text from the server with every control character (C0, DEL, and the UTF-8 form of C1) replaced by
// '?', so that what the server sends cannot steer a terminal or break a console line.
std::string withoutControlCharacters(std::string_view text);

// At most `max_bytes` bytes of `text`, cut before a UTF-8 sequence that would not fit whole.
std::string truncatedUtf8(std::string_view text, std::size_t max_bytes);

}  // namespace quorvantile::net
