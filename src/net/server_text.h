#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvantile::net {

// Text from the server with every control character (C0, DEL and C1) replaced by '?', so that what
// the server sends cannot steer a terminal or break a console line. A byte that is not part of
// well-formed UTF-8 is replaced too: a stray 0x80-0x9F byte is a C1 control to an 8-bit terminal.
std::string withoutControlCharacters(std::string_view text);

// At most `max_bytes` bytes of `text`, cut before a UTF-8 sequence that would not fit whole.
std::string truncatedUtf8(std::string_view text, std::size_t max_bytes);

}  // namespace quorvantile::net
