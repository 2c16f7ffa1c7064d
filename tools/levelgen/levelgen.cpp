// levelgen: turns compact level sources into full skeleton files (work in progress).
#include <cstdio>

int main() {
  std::puts("levelgen: nothing to do yet");
  return 0;
}
