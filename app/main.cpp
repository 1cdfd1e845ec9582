// Vellora: the desktop picture show.
#include <cstdio>

int main() {
  std::fprintf(stderr, "Vellora: the show is not assembled yet.\n");
  return 0;
}
