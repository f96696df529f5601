// A second program that quits the way the client does, right after saying goodbye to its server:
//   quit_probe <port>
// connects a session to the WebSocket server on 127.0.0.1:<port>, waits for the link to open, ends
// the session (a DisconnectNotice, then the close frame), prints "stopped" and returns from main, so
// that what the process runs at exit runs as in the client. Exits with 0, or 2 when the link never
// opened.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "net/client_session.h"
#include "net/native_websocket_transport.h"

namespace {

using quorvantile::net::ClientSession;

// Polls the session until its transport reports the link open, for at most `timeout`.
bool waitForOpenLink(ClientSession& session, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    session.poll(5);
    for (const quorvantile::net::SessionEvent& event : session.drainEvents()) {
      if (event.text == "transport opened") return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quit_probe <port>\n");
    return 2;
  }
  {
    ClientSession session(std::make_unique<quorvantile::net::NativeWebSocketTransport>());
    std::string error;
    if (!session.connect("127.0.0.1", std::atoi(argv[1]), "/", "quitter", error)) {
      std::fprintf(stderr, "connect: %s\n", error.c_str());
      return 2;
    }
    if (!waitForOpenLink(session, std::chrono::seconds(20))) {
      std::fprintf(stderr, "the link never opened\n");
      return 2;
    }
    // As the client's shutdown: the goodbye, one more poll, and the session goes.
    session.disconnect("client shutdown");
    session.poll(0);
  }
  std::printf("stopped\n");
  std::fflush(stdout);
  return 0;
}
