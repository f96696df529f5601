/*
 * Runs the client application; exits 1 when start-up fails, else 0.
 */
#include "client_app.h"

int main() {
  quorvantile::ClientApp app;
  return quorvantile::runClientApp(app);
}
