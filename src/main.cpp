/*
 * Prints to stderr that the client cannot run yet, then exits with 1.
 */
#include <cstdio>

int main() {
  std::fputs("quorvantile: the client is not yet runnable; this build contains its libraries and tests only.\n",
             stderr);
  return 1;
}
