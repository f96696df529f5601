#pragma once

// How a request the networked match queued goes out through the session: one session call per kind.
// The network client and the session fuzzer hand the match's requests on through this one function.

#include <type_traits>
#include <variant>

#include "net/client_session.h"
#include "network_match.h"

namespace quorvantile {

inline void sendMatchRequest(net::ClientSession& session, const MatchRequest& request) {
  std::visit(
      [&session](const auto& payload) {
        using Payload = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<Payload, shared::GarbageAttackRequest>) {
          session.requestGarbageAttack(payload.source_arena_id, payload.client_frame);
        } else if constexpr (std::is_same_v<Payload, shared::ArenaInputFrame>) {
          session.sendArenaInputFrame(payload);
        } else if constexpr (std::is_same_v<Payload, shared::SpectateRequest>) {
          session.requestSpectate(payload.primary_view_arena_id);
        } else {
          session.requestDebugArenaDump(payload.arena_id, payload.frame_index);
        }
      },
      request);
}

}  // namespace quorvantile
