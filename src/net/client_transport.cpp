/*
 * Checks a connect target before any link starts, refusing an empty host first, then a port
 * outside 1 to 65535.
 */
#include "net/client_transport.h"

namespace quorvantile::net {

ClientTransport::~ClientTransport() = default;

bool checkConnectTarget(const std::string& host, int port, std::string& error) {
  if (host.empty()) {
    error = "host must not be empty";
    return false;
  }
  if (port < 1 || port > 65535) {
    error = "port must be between 1 and 65535";
    return false;
  }
  return true;
}

}  // namespace quorvantile::net
